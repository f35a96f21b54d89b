#include "network/Fingerprint.h"

#include <bit>
#include <string_view>

#include "table/Physics.h"
#include "table/Rack.h"

namespace pool::net {

namespace {

// FNV-1a, 64 bits: small, fixed and the same on every machine.
class Hasher {
  public:
    void Byte(uint8_t b) {
        value_ ^= b;
        value_ *= 0x100000001B3ULL;
    }
    void U64(uint64_t v) {
        for (int shift = 56; shift >= 0; shift -= 8)
            Byte(static_cast<uint8_t>(v >> shift));
    }
    void I64(int64_t v) { U64(static_cast<uint64_t>(v)); }
    void F64(double v) { U64(std::bit_cast<uint64_t>(v)); }
    void Text(std::string_view text) {
        U64(text.size());
        for (char c : text)
            Byte(static_cast<uint8_t>(c));
    }
    uint64_t Value() const { return value_; }

  private:
    uint64_t value_ = 0xCBF29CE484222325ULL;
};

// The golden break's stroke: three fine turns from a rack's 1 degree.
constexpr double kGoldenAngle = 0x1.999999999999ap-1;
constexpr double kFullStrength = 15;

} // namespace

uint64_t PhysicsFingerprint() {
    static const uint64_t fingerprint = [] {
        TableState table = RackedTable();
        const ShotResult result = SimulateShot(table, kGoldenAngle, kFullStrength);
        Hasher h;
        for (int i = 0; i < kBallCount; ++i) {
            h.F64(table.x[i]);
            h.F64(table.y[i]);
            h.I64(table.spriteX[i]);
        }
        h.I64(result.steps);
        for (const Drop& drop : result.drops) {
            h.I64(drop.ball);
            h.I64(drop.step);
            h.I64(static_cast<int>(drop.pocket));
        }
        return h.Value();
    }();
    return fingerprint;
}

uint64_t MatchHash(const ProgressRecord& r) {
    Hasher h;
    h.Text(r.PlayerAName);
    h.Text(r.PlayerBName);
    for (int i = 0; i < kBallCount; ++i) {
        h.I64(r.BallSpriteY[i]);
        h.I64(r.BallSpriteX[i]);
        h.F64(r.BallX[i]);
        h.F64(r.BallY[i]);
        h.F64(r.BallVX[i]);
        h.F64(r.BallVY[i]);
        h.F64(r.BallSpeed[i]);
    }
    for (int k = 0; k < kRoundCount; ++k) {
        h.I64(r.RoundScoresA[k]);
        h.I64(r.RoundScoresB[k]);
    }
    h.I64(r.ScoreA);
    h.I64(r.ScoreB);
    h.I64(r.RoundNo);
    h.Text(r.Shooter);
    h.Byte(r.CueInHand ? 1 : 0);
    h.Byte(r.PottedThisShot ? 1 : 0);
    h.I64(r.PottedCount);
    return h.Value();
}

} // namespace pool::net

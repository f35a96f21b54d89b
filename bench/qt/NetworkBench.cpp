// A stroke on its way to the other machine over 127.0.0.1: from the moment
// the player at the table strikes (the stroke leaves) to the moment the other
// side starts its drawn shot, with both sides' event loops in one process.
// Also the decoding of the two messages every shot carries.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <string>

#include "network/Protocol.h"
#include "network/Session.h"
#include "network/qt/NetworkPeer.h"

namespace pool::net {
namespace {

// A match that only counts: the host is always at the table.
class CountingTable final : public MatchTable {
  public:
    bool MatchToGoOn() override { return true; }
    bool ShotRunning() override { return false; }
    bool ShooterIsA() override { return true; }
    bool MayPlaceCueBall(float, float) override { return false; }
    ProgressRecord Record() override { return record; }
    void Restore(const ProgressRecord& r) override { record = r; }
    void Commit(const ProgressRecord& r) override { record = r; }
    void NewMatch(const std::string& a, const std::string& b) override {
        record.PlayerAName = a;
        record.PlayerBName = b;
        record.RoundNo = 1;
        record.Shooter = "A";
    }
    Aim LocalAim() override { return {}; }
    // Each 0x1.999999999999ap-1 is the double nearest 0.8 (1.6 halved), spelled out bit for bit.
    Stroke LocalStroke() override {
        return Stroke{0, 0, 0x1.999999999999ap-1, 194, 0x1.999999999999ap-1, 0.2, 360};
    }
    void ShowAim(const Aim&) override {}
    void PlaceCueBall(float, float) override {}
    // Takes the time before anything else, so the shot's bookkeeping stays out of the measurement.
    // The shot then ends within the same call: the record changes first, then the session hears of
    // it.
    void PlayStroke(const Stroke&) override {
        started = clock.nsecsElapsed();
        record.BallX[0] += 1;
        if (peer)
            peer->CurrentSession()->ShotEnded();
    }
    void ShowNetworkStatus(const std::string&) override {}
    RackDeck& Deck() override { return deck; }
    RackFrames DrawRackFrames() override { return {}; }

    ProgressRecord record;
    RackDeck deck;
    QElapsedTimer clock;
    // Negative means no stroke yet; a running clock gives 0 or more, so started >= 0 marks the
    // arrival.
    qint64 started = -1;
    NetworkPeer* peer = nullptr;
};

// Runs both sides' events until done() holds or 5 seconds have passed. A timeout is not reported,
// so a caller that must know tests its condition again.
template <typename Done> void Spin(Done done) {
    QElapsedTimer limit;
    limit.start();
    while (!done() && limit.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

void BM_StrokeReachesTheOtherTable(benchmark::State& state) {
    CountingTable hostTable, guestTable;
    NetworkPeer host(hostTable), guest(guestTable);
    guestTable.peer = &guest;
    NetworkPeer::HostOptions options;
    // Port 0 lets the system choose a free port, which the guest then reads from ListeningPort().
    options.port = 0;
    options.code = "246810";
    options.name = "甲";
    options.listenAddress = QHostAddress::LocalHost;
    if (!host.Host(options, nullptr)) {
        state.SkipWithError("cannot listen on 127.0.0.1");
        return;
    }
    guest.Join({QStringLiteral("127.0.0.1"), host.ListeningPort(), "246810", "乙"});
    // The sessions are tested for null first, since this is polled while the connection is still
    // being made. Equal shot numbers keep one side from starting while the other is still a shot
    // behind.
    const auto agreed = [&] {
        return host.CurrentSession() && guest.CurrentSession() && host.CurrentSession()->Agreed() &&
               guest.CurrentSession()->Agreed() &&
               host.CurrentSession()->Shot() == guest.CurrentSession()->Shot();
    };
    Spin(agreed);
    guestTable.clock.start();
    double slowest = 0;
    for (auto _ : state) {
        // Without this reset the previous stroke's time would end the wait at once.
        guestTable.started = -1;
        const qint64 struck = guestTable.clock.nsecsElapsed();
        host.CurrentSession()->LocalStrokeStarting();
        Spin([&] { return guestTable.started >= 0; });
        if (guestTable.started < 0) {
            state.SkipWithError("the stroke did not arrive");
            return;
        }
        // Both times come from the guest table's clock, so they can be subtracted: 85000 ns gives
        // 0.000085 s, shown as 85 microseconds.
        const double seconds = static_cast<double>(guestTable.started - struck) * 1e-9;
        state.SetIterationTime(seconds);
        slowest = std::max(slowest, seconds);
        // The same step PlayStroke makes on the guest's record, so the two stay alike from shot to
        // shot. The wait for agreement that follows is outside the manual time.
        hostTable.record.BallX[0] += 1;
        host.CurrentSession()->ShotEnded();
        Spin(agreed);
    }
    // The slowest stroke of the run, in milliseconds.
    state.counters["slowest_ms"] = slowest * 1e3;
}
BENCHMARK(BM_StrokeReachesTheOtherTable)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_DecodeStrokeAndHash(benchmark::State& state) {
    // DecodeBody gets the message without its frame header, so that is cut off once, before the
    // timed loop.
    const std::string stroke = EncodeFrame(Stroke{1, 2, 10, 100, 10, 3, 323})->substr(kFrameHeaderBytes);
    const std::string hash = EncodeFrame(ShotHash{1, 2, 3})->substr(kFrameHeaderBytes);
    for (auto _ : state) {
        benchmark::DoNotOptimize(DecodeBody(stroke));
        benchmark::DoNotOptimize(DecodeBody(hash));
    }
}
BENCHMARK(BM_DecodeStrokeAndHash);

} // namespace
} // namespace pool::net

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

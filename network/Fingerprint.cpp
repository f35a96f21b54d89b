#include "network/Fingerprint.h"

#include <algorithm>
#include <bit>
#include <string_view>
#include <vector>

#include "rules/GameRules.h"
#include "table/Physics.h"
#include "table/Rack.h"
#include "table/TablePhysics.h"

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

uint64_t GameFingerprint() {
    static const uint64_t fingerprint = [] {
        Hasher h;
        h.U64(PhysicsFingerprint());
        // The real table: the golden break with side and draw.
        TableState table = RackedTable();
        const ShotResult result =
            SimulateShotOn(TableKind::Real, table, kGoldenAngle, kFullStrength, CueTip{0.25, -0.3});
        for (int i = 0; i < kBallCount; ++i) {
            h.F64(table.x[i]);
            h.F64(table.y[i]);
            h.I64(table.spriteX[i]);
        }
        h.I64(result.steps);
        h.I64(result.firstContact);
        h.Byte(result.cushionAfterContact ? 1 : 0);
        for (const Drop& drop : result.drops) {
            h.I64(drop.ball);
            h.I64(drop.step);
            h.I64(static_cast<int>(drop.pocket));
        }
        h.U64(RulesFingerprint(GameRulesProbe()));
        return h.Value();
    }();
    return fingerprint;
}

namespace {

void HashTurn(Hasher& h, const TurnState& turn) {
    const RackRules& r = turn.rules;
    for (const int64_t v :
         {static_cast<int64_t>(turn.game), static_cast<int64_t>(turn.shooterA),
          static_cast<int64_t>(r.RaceTo), static_cast<int64_t>(r.RacksA), static_cast<int64_t>(r.RacksB),
          static_cast<int64_t>(r.RackNo), static_cast<int64_t>(r.Seed), static_cast<int64_t>(r.BreakShot),
          static_cast<int64_t>(r.BrokeA), static_cast<int64_t>(r.GroupA), static_cast<int64_t>(r.FoulsA),
          static_cast<int64_t>(r.FoulsB), static_cast<int64_t>(r.InHand), static_cast<int64_t>(r.Push),
          static_cast<int64_t>(r.MatchOver)})
        h.I64(v);
}

void HashBalls(Hasher& h, const TableState& table) {
    for (int i = 0; i < kBallCount; ++i) {
        h.F64(table.x[i]);
        h.F64(table.y[i]);
    }
}

void HashOutcome(Hasher& h, const ShotOutcome& o) {
    h.Byte(static_cast<uint8_t>(o.foul));
    h.Byte(static_cast<uint8_t>(o.rackEnd));
    h.Byte(static_cast<uint8_t>(o.ballInHand));
    h.Byte(static_cast<uint8_t>(o.groupAssigned));
    h.U64(o.legalPots);
    h.U64((o.shooterStays ? 1u : 0u) | (o.shooterWinsRack ? 2u : 0u) | (o.pushOutOffered ? 4u : 0u) |
          (o.chooseAfterPushOut ? 8u : 0u) | (o.breakShot ? 16u : 0u) | (o.pushOut ? 32u : 0u) |
          (o.matchOver ? 64u : 0u));
    h.I64(o.foulsInRow);
    h.I64(static_cast<int64_t>(o.respotted.size()));
    for (const int ball : o.respotted)
        h.I64(ball);
}

// The turns the rules are asked about in `game`: from a fresh match of a race
// to 3, the break and the shots after it, groups open and taken, the fouls in
// a row of the player at the table, each step of the push-out, and the race
// as it starts and one rack from its end for either player; each with either
// player at the table.
std::vector<TurnState> SampleTurns(const RulesProbe& rules, GameKind game) {
    TurnState fresh;
    TableState table;
    rules.startMatch(fresh, table, game, 3, 20240601u);
    const bool eight = game == GameKind::EightBall, nine = game == GameKind::NineBall;
    std::vector<TurnState> turns;
    for (const bool breakShot : {true, false})
        for (const BallGroup group : {BallGroup::Open, BallGroup::Solids, BallGroup::Stripes})
            for (const int fouls : {0, 1, 2})
                for (const PushOut push :
                     {PushOut::None, PushOut::Available, PushOut::Declared, PushOut::Choosing})
                    for (const int race : {0, 1, 2})
                        for (const bool shooterA : {true, false}) {
                            if ((!eight || breakShot) && group != BallGroup::Open)
                                continue;
                            if ((!nine || breakShot) && push != PushOut::None)
                                continue;
                            if (game == GameKind::Points && (fouls != 0 || race != 0 || breakShot))
                                continue;
                            TurnState turn = fresh;
                            RackRules& r = turn.rules;
                            turn.shooterA = shooterA;
                            r.BreakShot = breakShot;
                            r.InHand = breakShot ? r.InHand : BallInHand::None;
                            r.GroupA = group;
                            (shooterA ? r.FoulsA : r.FoulsB) = static_cast<int8_t>(fouls);
                            r.Push = push;
                            if (race != 0) {
                                // 2 : 1 or 1 : 2 in a race to 3, the fourth rack.
                                r.RacksA = static_cast<int16_t>(race == 1 ? 2 : 1);
                                r.RacksB = static_cast<int16_t>(race == 1 ? 1 : 2);
                                r.RackNo = 4;
                                r.BrokeA = false;
                            }
                            turns.push_back(turn);
                        }
    return turns;
}

// The tables the strokes are judged on in `game`, by the balls on them.
std::vector<BallSet> SampleTables(GameKind game) {
    const auto range = [](int from, int to) {
        BallSet set = BallBit(0);
        for (int ball = from; ball <= to; ++ball)
            set |= BallBit(ball);
        return set;
    };
    switch (game) {
    case GameKind::EightBall:
        return {range(1, 15), range(8, 15), range(1, 8), range(8, 8),
                static_cast<BallSet>(range(1, 7) | range(9, 12))};
    case GameKind::NineBall:
        return {range(1, 9), range(4, 9), range(9, 9)};
    case GameKind::Points:
        break;
    }
    return {range(1, 15), range(12, 12)};
}

// The strokes: every kind of first contact, with and without a cushion after
// it, and drops of every kind (none, the cue ball, a solid, a stripe, the 8,
// the 9 and some together).
std::vector<ShotFacts> SampleStrokes() {
    std::vector<ShotFacts> strokes;
    const std::vector<std::vector<int>> drops = {{},      {0},     {1},    {3},    {8},    {9},       {12},
                                                 {3, 12}, {12, 3}, {8, 0}, {9, 0}, {1, 9}, {4, 8, 12}};
    for (const int first : {0, 1, 3, 4, 8, 9, 12})
        for (const bool cushion : {false, true})
            for (const std::vector<int>& dropped : drops) {
                ShotFacts facts;
                facts.firstContact = first;
                facts.cushionAfterContact = cushion;
                facts.drops = dropped;
                strokes.push_back(facts);
            }
    return strokes;
}

} // namespace

RulesProbe GameRulesProbe() {
    RulesProbe rules;
    rules.legalFirst = [](const TurnState& turn, BallSet onTable) {
        return RulesOf(turn.game).LegalFirstBalls(turn, onTable);
    };
    rules.judge = [](const TurnState& turn, BallSet onTable, const ShotFacts& facts) {
        return RulesOf(turn.game).Judge(turn, onTable, facts);
    };
    rules.apply = [](TurnState& turn, TableState& table, const ShotOutcome& o) {
        ApplyOutcome(turn, table, o);
    };
    rules.chooseAfterPushOut = [](TurnState& turn, bool shoot) { ChooseAfterPushOut(turn, shoot); };
    rules.nextRack = [](TurnState& turn, TableState& table) { StartNextRack(turn, table); };
    rules.startMatch = [](TurnState& turn, TableState& table, GameKind game, int raceTo, uint32_t seed) {
        StartMatchRules(turn, table, game, raceTo, seed);
    };
    rules.placement = CheckPlacementOn;
    return rules;
}

uint64_t RulesFingerprint(const RulesProbe& rules) {
    Hasher h;
    const std::vector<ShotFacts> strokes = SampleStrokes();
    for (const GameKind game : {GameKind::Points, GameKind::EightBall, GameKind::NineBall}) {
        // Two racks and a new match.
        for (int rack = 1; rack <= 2; ++rack)
            HashBalls(h, RulesOf(game).Rack(20240601u, rack));
        TurnState fresh;
        TableState racked;
        rules.startMatch(fresh, racked, game, 3, 20240601u);
        HashTurn(h, fresh);
        HashBalls(h, racked);

        // The judgement of every stroke on every table from every turn, and
        // what follows it.
        for (const TurnState& turn : SampleTurns(rules, game))
            for (const BallSet onTable : SampleTables(game)) {
                TableState table = racked;
                for (int ball = 0; ball < kBallCount; ++ball)
                    if (!HasBall(onTable, ball))
                        table.x[ball] = table.y[ball] = 10000;
                h.U64(rules.legalFirst(turn, onTable));
                for (const ShotFacts& facts : strokes) {
                    const bool possible = HasBall(onTable, facts.firstContact) &&
                                          std::all_of(facts.drops.begin(), facts.drops.end(),
                                                      [onTable](int ball) { return HasBall(onTable, ball); });
                    if (!possible)
                        continue;
                    const ShotOutcome o = rules.judge(turn, onTable, facts);
                    HashOutcome(h, o);
                    TurnState after = turn;
                    TableState played = table;
                    for (const int ball : facts.drops)
                        played.x[ball] = played.y[ball] = 10000;
                    rules.apply(after, played, o);
                    HashTurn(h, after);
                    for (const int ball : o.respotted) {
                        h.F64(played.x[ball]);
                        h.F64(played.y[ball]);
                    }
                    if (after.rules.Push == PushOut::Choosing)
                        for (const bool shoot : {true, false}) {
                            TurnState chosen = after;
                            rules.chooseAfterPushOut(chosen, shoot);
                            HashTurn(h, chosen);
                        }
                    if (o.rackEnd != RackEnd::None && !o.matchOver) {
                        TurnState next = after;
                        TableState nextTable = played;
                        rules.nextRack(next, nextTable);
                        HashTurn(h, next);
                        HashBalls(h, nextTable);
                    }
                }
            }

        // Ball in hand: where it may go on a fresh rack, however it is in hand.
        for (const BallInHand inHand : {BallInHand::None, BallInHand::Anywhere, BallInHand::BehindHeadString})
            for (int y = 20; y <= 410; y += 15)
                for (int x = 20; x <= 740; x += 15)
                    h.Byte(static_cast<uint8_t>(
                        rules.placement(game, inHand, racked, static_cast<float>(x), static_cast<float>(y))));
    }
    return h.Value();
}

uint64_t MatchHash(const ProgressRecord& record, const MatchRulesRecord& m) {
    Hasher h;
    h.U64(MatchHash(record));
    const RackRules& r = m.rules;
    for (const int64_t v :
         {static_cast<int64_t>(m.table), static_cast<int64_t>(m.game), static_cast<int64_t>(r.RaceTo),
          static_cast<int64_t>(r.RacksA), static_cast<int64_t>(r.RacksB), static_cast<int64_t>(r.RackNo),
          static_cast<int64_t>(r.Seed), static_cast<int64_t>(r.BreakShot), static_cast<int64_t>(r.BrokeA),
          static_cast<int64_t>(r.GroupA), static_cast<int64_t>(r.FoulsA), static_cast<int64_t>(r.FoulsB),
          static_cast<int64_t>(r.InHand), static_cast<int64_t>(r.Push), static_cast<int64_t>(r.MatchOver)})
        h.I64(v);
    return h.Value();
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

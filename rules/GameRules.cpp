#include "rules/GameRules.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/Desk.h"
#include "table/Rack.h"

namespace pool {

namespace {

// Where a ball of a rack that does not use all fifteen waits, off the table.
constexpr double kOffTable = 10000;

// The places of a rack: a ball's top-left corner, x as in the table's own
// rack, y as an offset from half the table's height.
struct RackPlace {
    double x;
    float yOffset;
};

constexpr double kRow1 = 500, kRow2 = 522.51666, kRow3 = 545.0333, kRow4 = 567.5499, kRow5 = 590.0666;

// The triangle, front to back; [4] is its middle, [10] and [14] its back corners.
constexpr std::array<RackPlace, 15> kTriangle = {{
    {kRow1, -13},
    {kRow2, -26},
    {kRow2, 0},
    {kRow3, -13 - 26},
    {kRow3, -13},
    {kRow3, -13 + 26},
    {kRow4, -52},
    {kRow4, -26},
    {kRow4, 0},
    {kRow4, 26},
    {kRow5, -13 - 52},
    {kRow5, -13 - 26},
    {kRow5, -13},
    {kRow5, -13 + 26},
    {kRow5, -13 + 52},
}};
constexpr int kTriangleMiddle = 4, kTriangleBackLeft = 10, kTriangleBackRight = 14;

// The diamond, front to back; [0] is its front, [4] its middle.
constexpr std::array<RackPlace, 9> kDiamond = {{
    {kRow1, -13},
    {kRow2, -26},
    {kRow2, 0},
    {kRow3, -13 - 26},
    {kRow3, -13},
    {kRow3, -13 + 26},
    {kRow4, -26},
    {kRow4, 0},
    {kRow5, -13},
}};
constexpr int kDiamondMiddle = 4;

void PlaceBall(TableState& table, int ball, const RackPlace& place) {
    const float halfHeight = static_cast<float>(kTableHeight) / 2;
    table.x[ball] = place.x;
    table.y[ball] = static_cast<double>(halfHeight + place.yOffset);
}

// A rack with only the cue ball on the table, where a rack starts it.
TableState EmptyRack() {
    TableState table = RackedTable();
    for (int i = 1; i < kBallCount; ++i) {
        table.x[i] = kOffTable;
        table.y[i] = kOffTable;
    }
    return table;
}

// The racks' own random numbers: the same on every machine for a seed and a
// rack, so two tables of a network match and a replay rack alike.
class RackShuffle {
  public:
    RackShuffle(uint32_t seed, int rackNo)
        : state_((static_cast<uint64_t>(seed) << 20) ^ static_cast<uint64_t>(rackNo) ^
                 0x9E3779B97F4A7C15ULL) {}
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
    void Shuffle(int* balls, int count) {
        for (int i = count; i > 1; --i)
            std::swap(balls[i - 1], balls[Below(i)]);
    }

  private:
    uint64_t state_;
};

bool Dropped(const ShotFacts& facts, int ball) {
    return std::find(facts.drops.begin(), facts.drops.end(), ball) != facts.drops.end();
}

BallSet ObjectDrops(const ShotFacts& facts) {
    BallSet set = 0;
    for (int ball : facts.drops)
        if (ball != 0)
            set |= BallBit(ball);
    return set;
}

// The fouls every game shares. Without contact rules (a push-out) only the
// cue ball's drop is one.
Foul CommonFoul(BallSet legalFirst, const ShotFacts& facts, bool contactRules) {
    if (Dropped(facts, 0))
        return Foul::CueBallPotted;
    if (!contactRules)
        return Foul::None;
    if (facts.firstContact == 0)
        return Foul::NoBallHit;
    if (!HasBall(legalFirst, facts.firstContact))
        return Foul::WrongBallFirst;
    if (!facts.cushionAfterContact && ObjectDrops(facts) == 0)
        return Foul::NoCushion;
    return Foul::None;
}

int8_t FoulsOf(const TurnState& turn) {
    return turn.shooterA ? turn.rules.FoulsA : turn.rules.FoulsB;
}

bool RaceWon(const TurnState& turn, bool shooterWins) {
    const bool winnerA = shooterWins == turn.shooterA;
    const int racks = (winnerA ? turn.rules.RacksA : turn.rules.RacksB) + 1;
    return racks >= turn.rules.RaceTo;
}

void EndRack(const TurnState& turn, ShotOutcome& o, RackEnd end, bool shooterWins) {
    o.rackEnd = end;
    o.shooterWinsRack = shooterWins;
    o.matchOver = RaceWon(turn, shooterWins);
    o.shooterStays = false;
    o.ballInHand = BallInHand::None;
    o.pushOutOffered = false;
    o.chooseAfterPushOut = false;
}

class PointsGame final : public GameRules {
  public:
    GameKind Kind() const override { return GameKind::Points; }
    BallSet LegalFirstBalls(const TurnState&, BallSet onTable) const override {
        return onTable & kObjectBalls;
    }
    ShotOutcome Judge(const TurnState&, BallSet onTable, const ShotFacts& facts) const override {
        ShotOutcome o;
        const BallSet pots = ObjectDrops(facts);
        o.legalPots = pots;
        if (Dropped(facts, 0)) {
            o.foul = Foul::CueBallPotted;
            o.ballInHand = BallInHand::Anywhere;
        }
        o.shooterStays = pots != 0 && o.foul == Foul::None;
        if ((onTable & kObjectBalls & ~pots) == 0) {
            o.rackEnd = RackEnd::TableCleared;
            o.ballInHand = BallInHand::None;
        }
        return o;
    }
    TableState Rack(uint32_t, int) const override { return RackedTable(); }
};

class EightBall final : public GameRules {
  public:
    GameKind Kind() const override { return GameKind::EightBall; }

    BallSet LegalFirstBalls(const TurnState& turn, BallSet onTable) const override {
        const BallSet objects = onTable & kObjectBalls;
        if (turn.rules.BreakShot)
            return objects;
        const BallGroup group = GroupOf(turn.rules, turn.shooterA);
        const BallSet mine =
            objects & (group == BallGroup::Solids    ? kSolids
                       : group == BallGroup::Stripes ? kStripes
                                                     : static_cast<BallSet>(kSolids | kStripes));
        return mine != 0 ? mine : static_cast<BallSet>(objects & BallBit(8));
    }

    ShotOutcome Judge(const TurnState& turn, BallSet onTable, const ShotFacts& facts) const override {
        ShotOutcome o;
        const RackRules& r = turn.rules;
        o.breakShot = r.BreakShot;
        const BallSet legalFirst = LegalFirstBalls(turn, onTable);
        o.foul = CommonFoul(legalFirst, facts, true);
        const bool foul = o.foul != Foul::None;
        // Eight-ball has no rule on fouls in a row, so it keeps no count of them.
        o.foulsInRow = 0;
        const BallSet pots = ObjectDrops(facts);

        if (HasBall(pots, 8)) {
            if (r.BreakShot) {
                // The 8 on the break goes back to its spot and decides
                // nothing; a breaker who did not foul stays at the table.
                o.respotted.push_back(8);
            } else {
                if (foul)
                    EndRack(turn, o, RackEnd::EightWithFoul, false);
                else if (legalFirst != BallBit(8))
                    EndRack(turn, o, RackEnd::EightEarly, false);
                else
                    EndRack(turn, o, RackEnd::EightPotted, true);
                o.legalPots = foul ? 0 : pots;
                return o;
            }
        }

        BallGroup group = GroupOf(r, turn.shooterA);
        if (!foul && !r.BreakShot && group == BallGroup::Open) {
            // The first solid or stripe to drop on a legal stroke decides.
            for (int ball : facts.drops) {
                const BallGroup of = GroupOfBall(ball);
                if (of != BallGroup::Open) {
                    group = o.groupAssigned = of;
                    break;
                }
            }
        }
        if (!foul) {
            const BallSet counting = r.BreakShot || group == BallGroup::Open
                                         ? static_cast<BallSet>(kSolids | kStripes)
                                     : group == BallGroup::Solids ? kSolids
                                                                  : kStripes;
            o.legalPots = pots & counting;
        }
        o.shooterStays = !foul && (o.legalPots != 0 || (r.BreakShot && HasBall(pots, 8)));
        // After a foul on the break the cue ball goes behind the head string.
        if (foul)
            o.ballInHand = r.BreakShot ? BallInHand::BehindHeadString : BallInHand::Anywhere;
        return o;
    }

    TableState Rack(uint32_t seed, int rackNo) const override {
        TableState table = EmptyRack();
        RackShuffle shuffle(seed, rackNo);
        // A solid and a stripe in the back corners, either way round.
        const int solid = 1 + shuffle.Below(7);
        const int stripe = 9 + shuffle.Below(7);
        const bool solidLeft = shuffle.Below(2) == 0;
        int rest[12] = {};
        int count = 0;
        for (int ball = 1; ball <= 15; ++ball)
            if (ball != 8 && ball != solid && ball != stripe)
                rest[count++] = ball;
        shuffle.Shuffle(rest, count);
        PlaceBall(table, 8, kTriangle[kTriangleMiddle]);
        PlaceBall(table, solidLeft ? solid : stripe, kTriangle[kTriangleBackLeft]);
        PlaceBall(table, solidLeft ? stripe : solid, kTriangle[kTriangleBackRight]);
        int next = 0;
        for (int place = 0; place < 15; ++place)
            if (place != kTriangleMiddle && place != kTriangleBackLeft && place != kTriangleBackRight)
                PlaceBall(table, rest[next++], kTriangle[static_cast<size_t>(place)]);
        return table;
    }
};

class NineBall final : public GameRules {
  public:
    GameKind Kind() const override { return GameKind::NineBall; }

    BallSet LegalFirstBalls(const TurnState& turn, BallSet onTable) const override {
        if (turn.rules.Push == PushOut::Declared)
            return onTable & kObjectBalls;
        const int lowest = LowestBall(onTable);
        return lowest == 0 ? 0 : BallBit(lowest);
    }

    ShotOutcome Judge(const TurnState& turn, BallSet onTable, const ShotFacts& facts) const override {
        ShotOutcome o;
        const RackRules& r = turn.rules;
        o.breakShot = r.BreakShot;
        o.pushOut = r.Push == PushOut::Declared;
        o.foul = CommonFoul(LegalFirstBalls(turn, onTable), facts, !o.pushOut);
        const bool foul = o.foul != Foul::None;
        o.foulsInRow = foul ? FoulsOf(turn) + 1 : o.pushOut ? FoulsOf(turn) : 0;
        const BallSet pots = ObjectDrops(facts);
        const bool nine = HasBall(pots, 9);

        if (foul) {
            if (o.foulsInRow >= 3) {
                EndRack(turn, o, RackEnd::ThreeFouls, false);
                return o;
            }
            if (nine)
                o.respotted.push_back(9);
            // Ball in hand anywhere after every foul, the break's included.
            o.ballInHand = BallInHand::Anywhere;
            o.pushOutOffered = r.BreakShot;
            return o;
        }
        if (o.pushOut) {
            // Balls dropped on a push-out stay down, but for the 9.
            if (nine)
                o.respotted.push_back(9);
            o.chooseAfterPushOut = true;
            return o;
        }
        o.legalPots = pots;
        if (nine) {
            EndRack(turn, o, RackEnd::NinePotted, true);
            return o;
        }
        o.shooterStays = pots != 0;
        o.pushOutOffered = r.BreakShot;
        return o;
    }

    TableState Rack(uint32_t seed, int rackNo) const override {
        TableState table = EmptyRack();
        RackShuffle shuffle(seed, rackNo);
        int rest[7] = {2, 3, 4, 5, 6, 7, 8};
        shuffle.Shuffle(rest, 7);
        PlaceBall(table, 1, kDiamond[0]);
        PlaceBall(table, 9, kDiamond[kDiamondMiddle]);
        int next = 0;
        for (int place = 1; place < 9; ++place)
            if (place != kDiamondMiddle)
                PlaceBall(table, rest[next++], kDiamond[static_cast<size_t>(place)]);
        return table;
    }
};

const PointsGame pointsGame;
const EightBall eightBall;
const NineBall nineBall;

} // namespace

BallSet BallsOnTable(const TableState& table) {
    BallSet set = 0;
    for (int i = 0; i < kBallCount; ++i)
        if (BallIsOnTable(table, i))
            set |= BallBit(i);
    return set;
}

bool BallIsOnTable(const TableState& table, int ball) {
    // A dropped ball is parked thousands of pixels off the table.
    return std::fabs(table.x[ball]) < 2000 && std::fabs(table.y[ball]) < 2000;
}

ShotResult SimulateShotForRules(TableState& table, double angleDegrees, double speed, ShotFacts& facts) {
    facts = ShotFacts{};
    ShotResult result;
    StrikeCueBall(table, angleDegrees, speed);
    ShotEvents step;
    while (AnyBallRolling(table)) {
        step.contacts.clear();
        step.rebounds.clear();
        StepTable(table, result.steps, result.drops, &step);
        // A step meets the cushions before the balls meet each other, so a
        // rebound counts only in the steps after the first contact's.
        if (facts.firstContact != 0 && !facts.cushionAfterContact)
            for (const ShotEvents::Rebound& rebound : step.rebounds)
                if (DrivenIntoCushion(rebound))
                    facts.cushionAfterContact = true;
        if (facts.firstContact == 0)
            for (const ShotEvents::Contact& contact : step.contacts)
                if (contact.ballA == 0) {
                    facts.firstContact = contact.ballB;
                    break;
                }
        ++result.steps;
    }
    for (const Drop& drop : result.drops)
        facts.drops.push_back(drop.ball);
    return result;
}

ShotFacts FactsOfShot(const ShotResult& result, const ShotEvents& events) {
    ShotFacts facts;
    for (const Drop& drop : result.drops)
        facts.drops.push_back(drop.ball);
    int contactStep = 0;
    for (const ShotEvents::Contact& contact : events.contacts)
        if (contact.ballA == 0) {
            facts.firstContact = contact.ballB;
            contactStep = contact.step;
            break;
        }
    if (facts.firstContact != 0)
        for (const ShotEvents::Rebound& rebound : events.rebounds)
            if (rebound.step > contactStep && DrivenIntoCushion(rebound))
                facts.cushionAfterContact = true;
    return facts;
}

const GameRules& RulesOf(GameKind game) {
    switch (game) {
    case GameKind::EightBall:
        return eightBall;
    case GameKind::NineBall:
        return nineBall;
    case GameKind::Points:
        break;
    }
    return pointsGame;
}

BallGroup GroupOfBall(int ball) {
    if (ball >= 1 && ball <= 7)
        return BallGroup::Solids;
    if (ball >= 9 && ball <= 15)
        return BallGroup::Stripes;
    return BallGroup::Open;
}

BallGroup GroupOf(const RackRules& rules, bool playerA) {
    if (playerA || rules.GroupA == BallGroup::Open)
        return rules.GroupA;
    return rules.GroupA == BallGroup::Solids ? BallGroup::Stripes : BallGroup::Solids;
}

int LowestBall(BallSet onTable) {
    for (int ball = 1; ball < kBallCount; ++ball)
        if (HasBall(onTable, ball))
            return ball;
    return 0;
}

void Respot(TableState& table, int ball) {
    constexpr double kDiameter = 2 * kClassicTable.ballRadius;
    auto free = [&](double x) {
        for (int i = 0; i < kBallCount; ++i) {
            if (i == ball || !BallIsOnTable(table, i))
                continue;
            const double dx = table.x[i] - x;
            const double dy = table.y[i] - kFootSpotY;
            if (dx * dx + dy * dy < kDiameter * kDiameter)
                return false;
        }
        return true;
    };
    // Along the long string through the foot spot: toward the foot cushion
    // first, then back toward the head.
    double x = kFootSpotX;
    while (x <= kClassicTable.cushionRight && !free(x))
        x += 1;
    if (x > kClassicTable.cushionRight) {
        x = kFootSpotX;
        while (x >= kClassicTable.cushionLeft && !free(x))
            x -= 1;
    }
    table.x[ball] = x;
    table.y[ball] = kFootSpotY;
    table.vx[ball] = table.vy[ball] = table.speed[ball] = 0;
    table.atRest[ball] = true;
}

void ApplyOutcome(TurnState& turn, TableState& table, const ShotOutcome& o) {
    for (int ball : o.respotted)
        Respot(table, ball);
    if (turn.game == GameKind::Points) {
        if (!o.shooterStays)
            turn.shooterA = !turn.shooterA;
        return;
    }
    RackRules& r = turn.rules;
    (turn.shooterA ? r.FoulsA : r.FoulsB) = static_cast<int8_t>(o.foulsInRow);
    if (o.groupAssigned != BallGroup::Open)
        r.GroupA = turn.shooterA                          ? o.groupAssigned
                   : o.groupAssigned == BallGroup::Solids ? BallGroup::Stripes
                                                          : BallGroup::Solids;
    r.BreakShot = false;
    if (o.rackEnd != RackEnd::None) {
        const bool winnerA = o.shooterWinsRack == turn.shooterA;
        ++(winnerA ? r.RacksA : r.RacksB);
        r.MatchOver = o.matchOver;
        r.InHand = BallInHand::None;
        r.Push = PushOut::None;
        return;
    }
    r.Push = o.chooseAfterPushOut ? PushOut::Choosing : o.pushOutOffered ? PushOut::Available : PushOut::None;
    r.InHand = o.ballInHand;
    if (!o.shooterStays)
        turn.shooterA = !turn.shooterA;
}

ShotOutcome PlayRules(TurnState& turn, BallSet onTableBefore, TableState& after, const ShotFacts& facts) {
    const ShotOutcome outcome = RulesOf(turn.game).Judge(turn, onTableBefore, facts);
    ApplyOutcome(turn, after, outcome);
    return outcome;
}

void ChooseAfterPushOut(TurnState& turn, bool shoot) {
    if (turn.rules.Push != PushOut::Choosing)
        return;
    turn.rules.Push = PushOut::None;
    if (!shoot)
        turn.shooterA = !turn.shooterA;
}

void StartNextRack(TurnState& turn, TableState& table) {
    RackRules& r = turn.rules;
    r.RackNo = static_cast<int16_t>(r.RackNo + 1);
    r.BrokeA = !r.BrokeA;
    r.BreakShot = true;
    r.GroupA = BallGroup::Open;
    r.FoulsA = r.FoulsB = 0;
    r.InHand = turn.game == GameKind::Points ? BallInHand::None : BallInHand::BehindHeadString;
    r.Push = PushOut::None;
    turn.shooterA = r.BrokeA;
    table = RulesOf(turn.game).Rack(r.Seed, r.RackNo);
}

void StartMatchRules(TurnState& turn, TableState& table, GameKind game, int raceTo, uint32_t seed) {
    turn = TurnState{};
    turn.game = game;
    turn.rules.RaceTo = static_cast<int16_t>(std::clamp(raceTo, 1, kMaxRaceTo));
    turn.rules.Seed = seed;
    // StartNextRack counts on from "rack 0, broken by B".
    turn.rules.RackNo = 0;
    turn.rules.BrokeA = false;
    StartNextRack(turn, table);
    if (game == GameKind::Points)
        turn.rules = RackRules{};
}

TurnState TurnOf(const GameState& state) {
    TurnState turn;
    turn.game = state.Game;
    turn.rules = state.Rules;
    turn.shooterA = state.Shooter != "B";
    return turn;
}

void SetTurn(GameState& state, const TurnState& turn) {
    state.Game = turn.game;
    state.Rules = turn.rules;
    state.Shooter = turn.shooterA ? "A" : "B";
}

namespace {

// The match's table after the rules moved balls: positions and rest only;
// the rotation frames stay as they are.
void WriteTable(const TableState& table, GameState& state) {
    TableToGame(table, state);
    state.CueInHand = !BallIsOnTable(table, 0);
}

} // namespace

ShotOutcome PlayRules(GameState& state, BallSet onTableBefore, const ShotFacts& facts) {
    TurnState turn = TurnOf(state);
    TableState table = TableFromGame(state);
    const ShotOutcome outcome = PlayRules(turn, onTableBefore, table, facts);
    SetTurn(state, turn);
    WriteTable(table, state);
    return outcome;
}

void ChooseAfterPushOut(GameState& state, bool shoot) {
    TurnState turn = TurnOf(state);
    ChooseAfterPushOut(turn, shoot);
    SetTurn(state, turn);
}

void StartNextRack(GameState& state) {
    TurnState turn = TurnOf(state);
    TableState table = TableFromGame(state);
    StartNextRack(turn, table);
    SetTurn(state, turn);
    WriteTable(table, state);
}

void StartMatchRules(GameState& state, GameKind game, int raceTo, uint32_t seed) {
    TurnState turn;
    TableState table = TableFromGame(state);
    StartMatchRules(turn, table, game, raceTo, seed);
    SetTurn(state, turn);
    WriteTable(table, state);
}

} // namespace pool

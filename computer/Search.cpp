#include "computer/Search.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <time.h>
#include <vector>

#include "rules/GameRules.h"
#include "rules/Seats.h"
#include "table/TablePhysics.h"
#include "table/TipGrid.h"

namespace pool::computer {

namespace {

constexpr double kDegrees = 180 / 3.14159265358979323846;
constexpr double kDiameter = 26;

// Where a ball's top-left corner is headed when it goes into each pocket.
struct Point {
    double x, y;
};
constexpr std::array<Point, 6> kPocketTargets = {{
    {28, 28},   // top left
    {718, 28},  // top right
    {28, 360},  // bottom left
    {718, 360}, // bottom right
    {373, 22},  // top middle
    {373, 366}, // bottom middle
}};

// The lines the cushions put a ball's corner back on.
constexpr double kCushionLeft = 36, kCushionRight = 710, kCushionTop = 36, kCushionBottom = 352;

bool OnTable(const TableState& t, int i) {
    return std::fabs(t.x[i]) < 5000 && std::fabs(t.y[i]) < 5000;
}

bool OnTable(const TableState& t, int i, BallSet targets) {
    return HasBall(targets, i) && OnTable(t, i);
}

double Distance(Point a, Point b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Distance from p to the segment a-b.
double DistanceToSegment(Point p, Point a, Point b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// No ball but the two named lies in the path of a ball rolling from a to b.
bool PathClear(const TableState& t, Point a, Point b, int skip1, int skip2) {
    for (int j = 0; j < kBallCount; ++j) {
        if (j == skip1 || j == skip2 || !OnTable(t, j))
            continue;
        if (DistanceToSegment({t.x[j], t.y[j]}, a, b) < kDiameter - 0.5)
            return false;
    }
    return true;
}

double DirectionDegrees(Point from, Point to) {
    double angle = std::atan2(-(to.y - from.y), to.x - from.x) * kDegrees;
    if (angle < 0)
        angle += 360;
    return angle;
}

double AngleGap(double a, double b) {
    double d = std::fmod(a - b, 360.0);
    if (d > 180)
        d -= 360;
    if (d <= -180)
        d += 360;
    return d;
}

double TurnOnce(double A, double step, bool clockwise) {
    if (clockwise) {
        A = A - step;
        if (A <= -360)
            A = 0;
    } else {
        A = A + step;
        if (A >= 360)
            A = 0;
    }
    return A;
}

// One pot as geometry sees it: the direction for the cue ball and how hard.
struct PotLine {
    int ball = 0;
    double aimDegrees = 0;
    double cosCut = 0;
    double cueDistance = 0, ballDistance = 0;
    bool clear = false;
};

std::optional<PotLine> GhostBall(const TableState& t, Point cue, int ball, Point pocket) {
    const Point b{t.x[ball], t.y[ball]};
    const double toPocket = Distance(b, pocket);
    if (toPocket < 1)
        return std::nullopt;
    const double ux = (pocket.x - b.x) / toPocket, uy = (pocket.y - b.y) / toPocket;
    const Point ghost{b.x - kDiameter * ux, b.y - kDiameter * uy};
    const double vx = ghost.x - cue.x, vy = ghost.y - cue.y;
    const double toGhost = std::hypot(vx, vy);
    if (toGhost < 1)
        return std::nullopt;
    PotLine line;
    line.ball = ball;
    line.cosCut = (vx * ux + vy * uy) / toGhost;
    line.aimDegrees = DirectionDegrees(cue, ghost);
    line.cueDistance = toGhost;
    line.ballDistance = toPocket;
    line.clear = PathClear(t, cue, ghost, 0, ball) && PathClear(t, b, pocket, 0, ball);
    return line;
}

// The speed a ball needs to roll `distance` pixels and still have `left`:
// friction takes 0.02 a step, so it rolls 25 (s0^2 - s1^2) pixels.
double SpeedToRoll(double distance, double left) {
    return std::sqrt(left * left + distance / 25);
}

// The same on the real table: a struck ball slides first and keeps 5/7 of
// its speed when it starts to roll (what it loses sliding covers some
// distance too, which this leaves as a margin); rolling resistance then takes
// 0.01 g, 0.001115 pixels per frame squared, so it rolls (s0^2 - s1^2) / 0.00223.
double SpeedToRollReal(double distance, double left) {
    return std::sqrt(left * left + distance * 0.00223) * 7 / 5;
}

int PowerForSpeed(double speed) {
    const int power = static_cast<int>(std::lround(speed / 15 * 194 / 2)) * 2;
    return std::clamp(power, kMinPower, kMaxPower);
}

int ObjectBallsOnTable(const TableState& t) {
    int n = 0;
    for (int i = 1; i < kBallCount; ++i)
        n += OnTable(t, i) ? 1 : 0;
    return n;
}

struct Candidate {
    AimPlan plan;
    int power = kMinPower;
    double angle = 0;
    double score = -1e9;
    int pots = 0;
    bool foul = false;
    CueTip tip{};
    // Tried again with small errors (Refine), and the share of those trials
    // that still potted.
    bool refined = false;
    double robust = 0;
    // How hard the stroke is for a person's hand: 1 for a short straight
    // pot, more for long and thin ones (see Difficulty).
    double difficulty = 1;
};

// How much harder than a short straight pot a stroke is to strike true: a
// person's small error in aim grows with the distance the balls travel and
// with the thinness of the cut.
double Difficulty(double travel, double cosCut) {
    return (0.5 + travel / 500) * (1 + 1.5 * (1 - std::clamp(cosCut, 0.0, 1.0)));
}

struct LevelSettings {
    int spread;                  // fine steps either side of a ghost-ball aim
    int expandLines;             // pot lines searched with the whole spread
    std::vector<double> factors; // strengths, as multiples of the speed a pot needs
    int robustTop;               // best candidates tried again with small errors
    bool positionPlay;           // values the table left behind
    bool kicks;                  // pots off one cushion
    int placements;              // ball-in-hand places searched in full
    long stepBudget;             // simulated steps one decision may spend
    // The error added to the chosen stroke, as a person's hand adds it: the
    // spread of the aim in degrees and of the strength as a share, both for a
    // short straight pot when `scaled` and growing with the stroke's
    // difficulty. A stroke chosen to pot often misses with the meter one
    // step off, so 高级's strength slips are rare: about one stroke in ten.
    double angleError;
    double powerError;
    bool scaled;
    // On the real table the hand errs with the tip too, in steps of the tip
    // grid (up and down; side, which also pushes the cue ball off its line,
    // half as much).
    double tipError = 0;
};

LevelSettings ClassicSettingsOf(Level level) {
    switch (level) {
    case Level::Beginner:
        return {1, 4, {1.4}, 0, false, false, 1, 100'000, 1.3, 0.18, false};
    case Level::Intermediate:
        return {3, 8, {1.15, 1.7}, 4, true, false, 1, 200'000, 0.25, 0.07, false};
    case Level::Advanced:
        return {6, 16, {0.95, 1.2, 1.6, 2.3}, 10, true, true, 2, 400'000, 0.09, 0.001, true};
    case Level::Master:
    default:
        return {6, 16, {0.95, 1.2, 1.6, 2.3}, 10, true, true, 2, 400'000, 0, 0, false};
    }
}

// The real table forgives a stroke's small error more than the classic one:
// its balls meet and drop as real ones do, and position with the tip leaves
// easier pots. The levels keep their distance there with a larger error of
// aim and an error of the tip.
LevelSettings SettingsOf(Level level, TableKind table) {
    LevelSettings settings = ClassicSettingsOf(level);
    if (table != TableKind::Real)
        return settings;
    constexpr double kAngleScale[kComputerLevels] = {1.5, 2.2, 1.4, 0};
    constexpr double kTipError[kComputerLevels] = {2, 1.5, 1, 0};
    settings.angleError *= kAngleScale[static_cast<int>(level)];
    settings.tipError = kTipError[static_cast<int>(level)];
    return settings;
}

// What one step of the physics costs on this table, in hundredths of a step
// of a table without overlapping balls: every overlapping pair (balls potted
// to the same parking place, balls frozen together) is sorted and resolved in
// every step, the sort in time that grows with the square of their number.
constexpr long kPlainStepCost = 100;
long StepCost(const TableState& t) {
    long pairs = 0;
    for (int a = 0; a < kBallCount; ++a)
        for (int b = a + 1; b < kBallCount; ++b) {
            const double dx = t.x[a] - t.x[b], dy = t.y[a] - t.y[b];
            pairs += dx * dx + dy * dy < kDiameter * kDiameter ? 1 : 0;
        }
    return kPlainStepCost + pairs * pairs * kPlainStepCost / 450;
}

// What a decision may spend: simulated steps (weighted by their cost), which cost the same on every
// machine and keep a decision independent of the machine's load; and, as a
// safety net for a slow machine, the thread's processor time. A search that
// has spent its budget plays the best stroke it has found so far.
class Budget {
  public:
    Budget(long steps, double cpuMs, const std::atomic<bool>* cancel)
        : steps_(steps), cpuMs_(cpuMs), cancel_(cancel) {}

    void Spend(long steps) { spent_ += steps; }
    // A stage of the search that may use up to `share` of the budget goes on.
    bool Allows(double share) const {
        if (cancel_ && cancel_->load(std::memory_order_relaxed))
            return false;
        if (static_cast<double>(spent_) >= share * static_cast<double>(steps_))
            return false;
        return ThreadCpuMilliseconds() - startMs_ < share * cpuMs_;
    }
    bool Cancelled() const { return cancel_ && cancel_->load(std::memory_order_relaxed); }
    // The first `share` of this budget, on the same clock.
    Budget Slice(double share) const {
        Budget slice(static_cast<long>(share * static_cast<double>(steps_)), share * cpuMs_, cancel_);
        slice.startMs_ = startMs_;
        return slice;
    }

  private:
    long steps_;
    double cpuMs_;
    long spent_ = 0;
    const std::atomic<bool>* cancel_;
    double startMs_ = ThreadCpuMilliseconds();
};

// The tips the search strikes with: the centre on the classic table (which
// has no tip); on the real table follow and draw as well, for position, where
// the level plays position.
std::vector<CueTip> TipsOf(TableKind kind, Level level) {
    if (kind != TableKind::Real || level == Level::Beginner)
        return {CueTip{}};
    if (level == Level::Intermediate)
        return {CueTip{}, GridTip(0, 6)};
    return {CueTip{}, GridTip(0, 6), GridTip(0, -8)};
}

// What one event of the real table costs, in hundredths of a step of the
// classic table: an event moves every ball and plans again the ball and the
// pairs it touched (measured on a rack's break and on single pots).
constexpr long kRealEventCost = 900;

// The search for one stroke from one place of the cue ball. Its stages, each
// allowed up to a share of the budget, run from the most promising strokes to
// the least:
//   1. every direct pot line on its ghost-ball aim,
//   2. the best of them again with a spread of aims (and, on the real table,
//      of tips),
//   3. pots off one cushion, when no direct stroke potted,
//   4. hits on every ball the rules allow first, soft to hard: safeties, and
//      the break, when nothing potted (or, in eight-ball and nine-ball, when
//      the pot found is one a miss of the hand would spoil),
//   5. the best few again with small errors, to prefer strokes that forgive.
// Every stroke tried goes through Evaluate: one shot of the table's physics on
// a copy, and what the game's rules make of it. A push-out search tries only
// stage 4, with no rule on the first ball.
class Searcher {
  public:
    Searcher(const SearchInput& input, const LevelSettings& settings, Level level, Budget& budget,
             bool pushOut = false)
        : input_(input), start_(input.table), aim_(input.aimAngle), settings_(settings), budget_(budget),
          stepCost_(StepCost(input.table)), kind_(input.tableKind), turn_(input.turn),
          rules_(RulesOf(input.turn.game)), tips_(TipsOf(input.tableKind, level)), pushOut_(pushOut) {
        if (pushOut_)
            turn_.rules.Push = PushOut::Declared;
        onTable_ = BallsOnTable(start_);
        targets_ = rules_.LegalFirstBalls(turn_, onTable_);
    }

    Candidate Best() {
        if (pushOut_) {
            TryFullHits();
        } else {
            TryBreak();
            TryDirectPots();
            if (!FoundCleanPot())
                TryCushionFirstPots();
            if (!FoundCleanPot())
                TryFullHits();
            Refine();
            if (turn_.game != GameKind::Points && !safetiesTried_ && !FoundSurePot())
                TryFullHits();
        }
        Candidate chosen;
        for (const Candidate& c : best_)
            if (Value(c) > Value(chosen))
                chosen = c;
        if (chosen.score <= -1e9) {
            // Nothing tried (cancelled at once): a soft stroke along the aim.
            chosen.plan = {};
            chosen.power = 40;
            chosen.angle = StrokeAngleAfter(input_, chosen.plan);
        }
        return chosen;
    }
    int tried() const { return tried_; }
    long steps() const { return steps_; }

  private:
    static constexpr double kDirectShare = 0.45, kWidenShare = 0.65, kCushionShare = 0.8, kFullHitShare = 0.9,
                            kRefineShare = 1.0;

    // A candidate as the choice weighs it: in eight-ball and nine-ball a pot
    // that a small error of the hand spoils more often than not is worth no
    // more than a safety that leaves the opponent little.
    double Value(const Candidate& c) const {
        if (turn_.game == GameKind::Points || c.score <= -1e9 || c.pots == 0 || c.foul || !c.refined)
            return c.score;
        return c.robust >= 0.5 ? c.score : std::min(c.score, -150.0 + 300 * c.robust);
    }

    // The stroke on a copy of the table, by the table's physics.
    ShotResult Simulate(TableState& table, double angle, int power, CueTip tip) {
        ShotResult result;
        long work = 0;
        if (kind_ == TableKind::Real) {
            result = SimulateShotOn(kind_, table, angle, SpeedOfPower(power), tip);
            work = static_cast<long>(result.events) * kRealEventCost / kPlainStepCost;
        } else {
            result = SimulateShotOn(kind_, table, angle, SpeedOfPower(power), CueTip{});
            work = static_cast<long>(result.steps) * stepCost_ / kPlainStepCost;
        }
        budget_.Spend(work);
        steps_ += work;
        ++tried_;
        return result;
    }

    // How easy the next shot is for whoever plays it after `turn`, at the
    // balls the rules let him strike first.
    double EaseAfter(const TableState& t, const TurnState& turn) const {
        const BallSet onTable = BallsOnTable(t);
        return NextShotEase(t, RulesOf(turn.game).LegalFirstBalls(turn, onTable));
    }

    // The points game: object balls down are the shooter's, the cue ball
    // down is a foul.
    void ScorePoints(const ShotResult& result, const TableState& t, Candidate& c) const {
        for (const Drop& d : result.drops) {
            if (d.ball == 0)
                c.foul = true;
            else
                ++c.pots;
        }
        if (c.foul) {
            c.score = -1000 + c.pots;
        } else if (c.pots > 0) {
            const bool cleared = ObjectBallsOnTable(t) == 0;
            c.score = 1000 + 150 * (c.pots - 1) + (cleared ? 600 : 0);
            if (settings_.positionPlay && !cleared)
                c.score += 450 * NextShotEase(t);
        } else {
            // A safety: the less the opponent is left, the better.
            c.score = -400 * NextShotEase(t);
        }
    }

    // Eight-ball and nine-ball: the game's own judgement. A rack won is worth
    // most and a rack lost least; a foul gives the opponent ball in hand; a
    // legal pot keeps the table, worth more the easier the next legal pot; a
    // miss (or a push-out) is worth what it leaves the opponent.
    void ScoreRules(const ShotResult& result, TableState& t, Candidate& c) const {
        ShotFacts facts;
        for (const Drop& d : result.drops)
            facts.drops.push_back(d.ball);
        facts.firstContact = std::max(0, result.firstContact);
        facts.cushionAfterContact = result.cushionAfterContact;
        const ShotOutcome o = rules_.Judge(turn_, onTable_, facts);
        c.pots = std::popcount(static_cast<unsigned>(o.legalPots));
        if (o.rackEnd != RackEnd::None) {
            c.foul = !o.shooterWinsRack;
            c.pots = std::max(c.pots, o.shooterWinsRack ? 1 : 0);
            c.score = o.shooterWinsRack ? 5000 : -5000;
            return;
        }
        if (o.foul != Foul::None) {
            c.foul = true;
            c.score = -1000 - 150 * o.foulsInRow;
            return;
        }
        TurnState after = turn_;
        ApplyOutcome(after, t, o);
        if (o.shooterStays) {
            c.score = 1000 + 150 * (c.pots - 1);
            if (settings_.positionPlay)
                c.score += 450 * EaseAfter(t, after);
        } else {
            c.pots = 0;
            c.score = -400 * EaseAfter(t, after);
        }
    }

    Candidate Evaluate(AimPlan plan, int power, double difficulty, CueTip tip) {
        Candidate c;
        c.plan = plan;
        c.power = power;
        c.tip = tip;
        c.angle = StrokeAngleAfter(input_, plan);
        c.difficulty = difficulty;
        TableState t = start_;
        const ShotResult result = Simulate(t, c.angle, power, tip);
        if (turn_.game == GameKind::Points)
            ScorePoints(result, t, c);
        else
            ScoreRules(result, t, c);
        return c;
    }

    bool FoundCleanPot() const {
        return std::any_of(best_.begin(), best_.end(),
                           [](const Candidate& c) { return c.pots > 0 && !c.foul; });
    }
    // A clean pot that survives the hand's small errors (or was not put to
    // the test because the level makes none).
    bool FoundSurePot() const {
        return std::any_of(best_.begin(), best_.end(), [this](const Candidate& c) {
            return c.pots > 0 && !c.foul && (!c.refined || c.robust >= 0.5 || settings_.angleError == 0);
        });
    }

    void Keep(const Candidate& c) {
        constexpr size_t kKept = 24;
        if (best_.size() < kKept) {
            best_.push_back(c);
            return;
        }
        auto worst = std::min_element(best_.begin(), best_.end(), [](const Candidate& a, const Candidate& b) {
            return a.score < b.score;
        });
        if (c.score > worst->score)
            *worst = c;
    }

    // Tries the aim toward `targetDegrees` and its neighbours `from` to `to`
    // fine steps away with each tip while the stage's share lasts; returns
    // the best score among them.
    double TryAim(double targetDegrees, int from, int to, const std::vector<int>& powers,
                  const std::vector<CueTip>& tips, double difficulty, double share) {
        const AimPlan base = PlanToward(aim_, targetDegrees);
        double best = -1e9;
        for (int offset = from; offset <= to; ++offset) {
            AimPlan plan = base;
            plan.fineSteps += offset;
            for (int power : powers)
                for (const CueTip& tip : tips) {
                    if (!budget_.Allows(share))
                        return best;
                    const Candidate c = Evaluate(plan, power, difficulty, tip);
                    best = std::max(best, c.score);
                    Keep(c);
                }
        }
        return best;
    }

    double RollSpeed(double distance, double left) const {
        return kind_ == TableKind::Real ? SpeedToRollReal(distance, left) : SpeedToRoll(distance, left);
    }

    std::vector<int> PowersFor(double cueDistance, double ballDistance, double cosCut) {
        // On the classic table the struck ball leaves with 0.8 of the cue
        // ball's speed; on the real one with nearly all of the part along the
        // line of centres.
        const bool real = kind_ == TableKind::Real;
        const double share = real ? 0.975 : 0.8;
        const double objectSpeed = RollSpeed(ballDistance, real ? 0.3 : 0.8);
        const double atContact = objectSpeed / share / std::max(0.35, cosCut);
        const double needed = RollSpeed(cueDistance, atContact * (real ? 5.0 / 7 : 1));
        std::vector<int> powers;
        // On the real table position asks for more pace than the pot: to
        // draw the cue ball back over a distance, or run it through.
        std::vector<double> factors = settings_.factors;
        if (real && settings_.positionPlay) {
            factors.push_back(3.5);
            factors.push_back(5);
        }
        for (double f : factors) {
            const int p = PowerForSpeed(needed * f);
            if (std::find(powers.begin(), powers.end(), p) == powers.end())
                powers.push_back(p);
        }
        return powers;
    }

    static const std::vector<CueTip>& CentreOnly() {
        static const std::vector<CueTip> centre = {CueTip{}};
        return centre;
    }

    // Stages 1 and 2. The lines go in order of what geometry promises (clear,
    // straight, short), so a budget that runs out leaves only the worst untried.
    void TryDirectPots() {
        const Point cue{start_.x[0], start_.y[0]};
        struct Line {
            PotLine line;
            std::vector<int> powers;
            double promise;
        };
        std::vector<Line> lines;
        for (int ball = 1; ball < kBallCount; ++ball) {
            if (!OnTable(start_, ball, targets_))
                continue;
            for (const Point& pocket : kPocketTargets) {
                const std::optional<PotLine> line = GhostBall(start_, cue, ball, pocket);
                if (!line || line->cosCut < 0.12)
                    continue;
                const double promise = (line->clear ? 1 : 0) +
                                       line->cosCut / Difficulty(line->cueDistance + line->ballDistance, 1);
                lines.push_back(
                    {*line, PowersFor(line->cueDistance, line->ballDistance, line->cosCut), promise});
            }
        }
        std::stable_sort(lines.begin(), lines.end(),
                         [](const Line& a, const Line& b) { return a.promise > b.promise; });
        for (Line& l : lines) {
            const double score =
                TryAim(l.line.aimDegrees, 0, 0, l.powers, CentreOnly(), DifficultyOf(l.line), kDirectShare);
            l.promise = score + (l.line.clear ? 600 * l.line.cosCut : 0);
        }
        std::stable_sort(lines.begin(), lines.end(),
                         [](const Line& a, const Line& b) { return a.promise > b.promise; });
        const size_t widen = std::min(lines.size(), static_cast<size_t>(settings_.expandLines));
        for (size_t k = 0; k < widen; ++k) {
            const Line& l = lines[k];
            const int spread = l.line.clear ? settings_.spread : std::min(1, settings_.spread);
            if (tips_.size() > 1)
                TryAim(l.line.aimDegrees, 0, 0, l.powers, SideTips(), DifficultyOf(l.line), kWidenShare);
            TryAim(l.line.aimDegrees, -spread, -1, l.powers, tips_, DifficultyOf(l.line), kWidenShare);
            TryAim(l.line.aimDegrees, 1, spread, l.powers, tips_, DifficultyOf(l.line), kWidenShare);
        }
    }

    // The tips other than the centre, for the ghost-ball aim itself.
    std::vector<CueTip> SideTips() const { return {tips_.begin() + 1, tips_.end()}; }

    static double DifficultyOf(const PotLine& line) {
        return Difficulty(line.cueDistance + line.ballDistance, line.cosCut);
    }

    // On the real table a stroke into a rack costs many events (balls pushing
    // balls), so a search there might spend its budget on soft strokes into
    // the pack before it reaches the break: the hard full hits on the nearest
    // balls of a rack go first.
    void TryBreak() {
        if (kind_ != TableKind::Real)
            return;
        int touching = 0;
        for (int a = 1; a < kBallCount; ++a)
            for (int b = a + 1; b < kBallCount; ++b)
                if (OnTable(start_, a) && OnTable(start_, b) &&
                    Distance({start_.x[a], start_.y[a]}, {start_.x[b], start_.y[b]}) < kDiameter + 1)
                    ++touching;
        if (touching < 12)
            return;
        const Point cue{start_.x[0], start_.y[0]};
        std::vector<std::pair<double, int>> nearest;
        for (int ball = 1; ball < kBallCount; ++ball)
            if (OnTable(start_, ball, targets_))
                nearest.push_back({Distance(cue, {start_.x[ball], start_.y[ball]}), ball});
        std::sort(nearest.begin(), nearest.end());
        const std::vector<int> powers = {kMaxPower, kMaxPower * 3 / 4 / 2 * 2};
        for (size_t k = 0; k < std::min<size_t>(nearest.size(), 2); ++k) {
            const int ball = nearest[k].second;
            TryAim(DirectionDegrees(cue, {start_.x[ball], start_.y[ball]}), 0, 0, powers, CentreOnly(),
                   Difficulty(nearest[k].first, 1), kDirectShare);
        }
    }

    // Stage 3: pots off one cushion, aimed at the ghost ball's mirror image in
    // the cushion's line. A direct line that looks clear may still fail on the
    // table (a cue ball frozen to a cushion), so they are tried whenever no
    // direct stroke potted.
    void TryCushionFirstPots() {
        if (!settings_.kicks)
            return;
        const Point cue{start_.x[0], start_.y[0]};
        struct Kick {
            double aim;
            std::vector<int> powers;
            double difficulty;
            double score;
        };
        std::vector<Kick> kicks;
        for (int ball = 1; ball < kBallCount; ++ball) {
            if (!OnTable(start_, ball, targets_))
                continue;
            const Point b{start_.x[ball], start_.y[ball]};
            for (const Point& pocket : kPocketTargets) {
                const double d = Distance(b, pocket);
                if (d < 1)
                    continue;
                const Point ghost{b.x - kDiameter * (pocket.x - b.x) / d,
                                  b.y - kDiameter * (pocket.y - b.y) / d};
                const Point mirrors[4] = {{2 * kCushionLeft - ghost.x, ghost.y},
                                          {2 * kCushionRight - ghost.x, ghost.y},
                                          {ghost.x, 2 * kCushionTop - ghost.y},
                                          {ghost.x, 2 * kCushionBottom - ghost.y}};
                for (const Point& m : mirrors) {
                    const double travel = Distance(cue, m);
                    kicks.push_back({DirectionDegrees(cue, m), PowersFor(travel * 1.3, d, 0.7),
                                     Difficulty(travel + d, 0.5), 0});
                }
            }
        }
        for (Kick& k : kicks)
            k.score = TryAim(k.aim, 0, 0, k.powers, CentreOnly(), k.difficulty, kCushionShare);
        std::stable_sort(kicks.begin(), kicks.end(),
                         [](const Kick& a, const Kick& b) { return a.score > b.score; });
        for (size_t k = 0; k < std::min<size_t>(kicks.size(), 8); ++k) {
            TryAim(kicks[k].aim, -2, -1, kicks[k].powers, CentreOnly(), kicks[k].difficulty, kCushionShare);
            TryAim(kicks[k].aim, 1, 2, kicks[k].powers, CentreOnly(), kicks[k].difficulty, kCushionShare);
        }
    }

    // Stage 4: hits on every ball the cue ball may meet first, soft to hard:
    // safeties, and the break. In the points game full hits; in eight-ball
    // and nine-ball thinner ones too, at strengths that carry a ball to a
    // cushion, since a safety must.
    void TryFullHits() {
        safetiesTried_ = true;
        const Point cue{start_.x[0], start_.y[0]};
        const bool points = turn_.game == GameKind::Points;
        for (int ball = 1; ball < kBallCount; ++ball) {
            if (!OnTable(start_, ball, targets_))
                continue;
            const Point b{start_.x[ball], start_.y[ball]};
            const double d = Distance(cue, b);
            if (d < 1)
                continue;
            const double full = DirectionDegrees(cue, b);
            if (points) {
                const std::vector<int> powers = {PowerForSpeed(RollSpeed(d, 1.2)),
                                                 PowerForSpeed(RollSpeed(d, 3)), kMaxPower};
                TryAim(full, 0, 0, powers, CentreOnly(), Difficulty(d, 1), kFullHitShare);
                continue;
            }
            const bool real = kind_ == TableKind::Real;
            std::vector<int> powers;
            for (double beyond : {120.0, 300.0, 600.0}) {
                const int p = PowerForSpeed(RollSpeed(d + beyond, real ? 0.2 : 0.5));
                if (std::find(powers.begin(), powers.end(), p) == powers.end())
                    powers.push_back(p);
            }
            if (turn_.rules.BreakShot)
                powers.push_back(kMaxPower);
            // Full, half-ball either side, and thin either side.
            const double half = std::asin(std::min(1.0, 13 / d)) * kDegrees;
            const double thin = std::asin(std::min(1.0, 22 / d)) * kDegrees;
            const std::vector<CueTip>& tips = real ? tips_ : CentreOnly();
            for (double off : {0.0, half, -half, thin, -thin})
                TryAim(full + off, 0, 0, powers, tips, Difficulty(d, std::cos(off / kDegrees)),
                       kFullHitShare);
            if (!PathClear(start_, cue, b, 0, ball))
                KickAt(cue, b);
        }
    }

    // A ball the cue ball cannot reach straight: off one cushion at it, aimed
    // at its mirror image in each cushion's line, at strengths that carry on
    // to a cushion after the contact.
    void KickAt(Point cue, Point b) {
        const Point mirrors[4] = {{2 * kCushionLeft - b.x, b.y},
                                  {2 * kCushionRight - b.x, b.y},
                                  {b.x, 2 * kCushionTop - b.y},
                                  {b.x, 2 * kCushionBottom - b.y}};
        for (const Point& m : mirrors) {
            const double travel = Distance(cue, m);
            std::vector<int> powers;
            for (double beyond : {150.0, 400.0}) {
                const int p = PowerForSpeed(RollSpeed(travel * 1.3 + beyond, 0.5));
                if (std::find(powers.begin(), powers.end(), p) == powers.end())
                    powers.push_back(p);
            }
            TryAim(DirectionDegrees(cue, m), -1, 1, powers, CentreOnly(), Difficulty(travel, 0.5),
                   kFullHitShare);
        }
    }

    // Stage 5: the best few again with a little error in aim and strength: a
    // shot that still pots when it is not struck perfectly is worth more.
    void Refine() {
        if (settings_.robustTop <= 0 || best_.empty())
            return;
        std::sort(best_.begin(), best_.end(),
                  [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
        const size_t top = std::min<size_t>(best_.size(), static_cast<size_t>(settings_.robustTop));
        constexpr int kTrials[6][2] = {{-1, 0}, {1, 0}, {0, -6}, {0, 6}, {-2, 0}, {2, 0}};
        for (size_t k = 0; k < top; ++k) {
            Candidate& c = best_[k];
            if (c.pots == 0 || c.foul)
                continue;
            int potted = 0, fouls = 0, trials = 0;
            for (const auto& trial : kTrials) {
                if (!budget_.Allows(kRefineShare))
                    break;
                AimPlan plan = c.plan;
                plan.fineSteps += trial[0];
                const int power = std::clamp(c.power + trial[1], kMinPower, kMaxPower);
                const Candidate t = Evaluate(plan, power, c.difficulty, c.tip);
                potted += (t.pots > 0 && !t.foul) ? 1 : 0;
                fouls += t.foul ? 1 : 0;
                ++trials;
            }
            // Judged only when all its trials ran: a half-tried stroke is not
            // better or worse than the others for it.
            if (trials < 6)
                break;
            c.score += 500.0 * potted / 6 - 300.0 * fouls / 6;
            c.refined = true;
            c.robust = potted / 6.0;
        }
    }

    SearchInput input_;
    TableState start_;
    double aim_;
    LevelSettings settings_;
    Budget& budget_;
    std::vector<Candidate> best_;
    int tried_ = 0;
    long steps_ = 0;
    long stepCost_;
    TableKind kind_;
    TurnState turn_;
    const GameRules& rules_;
    std::vector<CueTip> tips_;
    bool pushOut_;
    BallSet onTable_ = 0;
    BallSet targets_ = 0; // the balls the cue ball may meet first
    bool safetiesTried_ = false;
};

// Places on the cloth that the rules allow (centres no further right than
// `maxX`), scored by the next pot they offer.
// In eight-ball and nine-ball (`rules`), where the balls the cue ball may
// meet first are often out of any pot's reach (a full rack after a foul on
// the break), places without a pot in sight are ranked by a clear, short,
// straight line to such a ball instead of by their order on the grid.
std::vector<Point> PlacementsByEase(const TableState& table, int count, double maxX, BallSet targets,
                                    bool rules) {
    std::vector<std::pair<double, Point>> places;
    for (int y = 40; y <= 348; y += 14) {
        for (int x = 40; x <= 700; x += 15) {
            const float cx = static_cast<float>(x + 13), cy = static_cast<float>(y + 13);
            if (cx > maxX || !PlacementAllowed(table, cx, cy))
                continue;
            TableState t = table;
            t.x[0] = x;
            t.y[0] = y;
            double ease = NextShotEase(t, targets);
            if (rules && ease == 0) {
                const Point cue{t.x[0], t.y[0]};
                for (int ball = 1; ball < kBallCount; ++ball) {
                    if (!OnTable(t, ball, targets))
                        continue;
                    const Point b{t.x[ball], t.y[ball]};
                    if (PathClear(t, cue, b, 0, ball))
                        ease = std::max(ease, 0.001 / (1 + Distance(cue, b) / 100));
                }
            }
            places.push_back({ease, Point{cx, cy}});
        }
    }
    std::stable_sort(places.begin(), places.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<Point> chosen;
    for (const auto& [ease, place] : places) {
        if (static_cast<int>(chosen.size()) >= count)
            break;
        chosen.push_back(place);
    }
    return chosen;
}

} // namespace

std::optional<Level> LevelOfName(std::string_view playerName) {
    const std::optional<int> level = ComputerLevelOfName(playerName);
    return level ? std::optional<Level>(static_cast<Level>(*level)) : std::nullopt;
}

std::optional<Level> LevelFromText(std::string_view levelName) {
    for (int k = 0; k < kComputerLevels; ++k)
        if (levelName == kComputerLevelNames[k])
            return static_cast<Level>(k);
    return std::nullopt;
}

double AimAfter(double aimAngle, AimPlan plan) {
    double A = aimAngle;
    for (int k = 0; k < std::abs(plan.coarseSteps); ++k)
        A = TurnOnce(A, 3.0, plan.coarseSteps < 0);
    for (int k = 0; k < std::abs(plan.fineSteps); ++k)
        A = TurnOnce(A, 0.2, plan.fineSteps < 0);
    return A;
}

double StrokeAngleOf(double aimAngle) {
    return aimAngle >= 0 ? aimAngle : aimAngle + 360;
}

double StrokeAngleAfter(const SearchInput& input, AimPlan plan) {
    if (plan.coarseSteps == 0 && plan.fineSteps == 0 && input.strokeAngle)
        return *input.strokeAngle;
    return StrokeAngleOf(AimAfter(input.aimAngle, plan));
}

AimPlan PlanToward(double aimAngle, double targetDegrees) {
    const double now = StrokeAngleOf(aimAngle);
    const double gap = AngleGap(targetDegrees, now);
    AimPlan plan;
    plan.coarseSteps = static_cast<int>(std::lround(gap / 3));
    plan.fineSteps = static_cast<int>(std::lround((gap - 3.0 * plan.coarseSteps) / 0.2));
    // A turn through a full circle snaps the aim to 0: mend what that costs
    // with more fine steps.
    for (int round = 0; round < 3; ++round) {
        const double off = AngleGap(targetDegrees, StrokeAngleOf(AimAfter(aimAngle, plan)));
        if (std::fabs(off) <= 0.1 + 1e-9)
            break;
        plan.fineSteps += static_cast<int>(std::lround(off / 0.2));
    }
    return plan;
}

double SpeedOfPower(int power) {
    return static_cast<double>(power) / 194 * 15;
}

bool PlacementAllowed(const TableState& table, float x, float y) {
    if (!(38 < x && x < 708 && 38 < y && y < 402))
        return false;
    for (int i = 1; i < kBallCount; ++i) {
        const double dx = x - table.x[i];
        const double dy = y - table.y[i];
        if (std::sqrt(dx * dx + dy * dy) < 45)
            return false;
    }
    return true;
}

double NextShotEase(const TableState& t, BallSet targets) {
    if (!OnTable(t, 0))
        return 0;
    const Point cue{t.x[0], t.y[0]};
    double best = 0;
    for (int ball = 1; ball < kBallCount; ++ball) {
        if (!OnTable(t, ball, targets))
            continue;
        for (const Point& pocket : kPocketTargets) {
            const std::optional<PotLine> line = GhostBall(t, cue, ball, pocket);
            if (!line || !line->clear || line->cosCut < 0.3)
                continue;
            const double ease =
                line->cosCut * line->cosCut / (1 + (line->cueDistance + 1.5 * line->ballDistance) / 700);
            best = std::max(best, ease);
        }
    }
    return best;
}

Decision Decide(const SearchInput& input, Level level, uint64_t seed, const std::atomic<bool>* cancel) {
    const LevelSettings settings = SettingsOf(level, input.tableKind);
    Budget budget(settings.stepBudget, input.cpuLimitMs, cancel);
    Decision decision;
    SearchInput in = input;
    Candidate chosen;
    // Eight-ball and nine-ball break from behind the head string: the
    // computer breaks from where the rack puts the cue ball.
    const bool breakInHand = input.cueInHand && input.turn.game != GameKind::Points &&
                             input.turn.rules.BreakShot && OnTable(input.table, 0);
    if (breakInHand) {
        decision.place = true;
        decision.placeX = static_cast<float>(input.table.x[0] + 13);
        decision.placeY = static_cast<float>(input.table.y[0] + 13);
        Searcher searcher(in, settings, level, budget);
        chosen = searcher.Best();
        decision.shotsTried += searcher.tried();
        decision.stepsSimulated += searcher.steps();
    } else if (input.cueInHand) {
        const double maxX = input.behindHeadString ? kHeadStringX : std::numeric_limits<double>::infinity();
        const BallSet targets =
            RulesOf(input.turn.game).LegalFirstBalls(input.turn, BallsOnTable(input.table));
        std::vector<Point> places = PlacementsByEase(input.table, settings.placements, maxX, targets,
                                                     input.turn.game != GameKind::Points);
        if (places.empty()) {
            // A crowded table: any place the rules allow, on a fine grid.
            for (int y = 40; y <= 390 && places.empty(); y += 2)
                for (int x = 40; x <= 695 && x <= maxX && places.empty(); x += 2)
                    if (PlacementAllowed(input.table, static_cast<float>(x), static_cast<float>(y)))
                        places.push_back({static_cast<double>(x), static_cast<double>(y)});
        }
        // Each place gets an equal share of what is left.
        for (size_t k = 0; k < places.size(); ++k) {
            const Point& place = places[k];
            SearchInput trial = input;
            trial.table.x[0] = static_cast<double>(static_cast<float>(place.x)) - 13;
            trial.table.y[0] = static_cast<double>(static_cast<float>(place.y)) - 13;
            Budget slice = budget.Slice(static_cast<double>(k + 1) / static_cast<double>(places.size()));
            slice.Spend(decision.stepsSimulated);
            Searcher searcher(trial, settings, level, slice);
            const Candidate c = searcher.Best();
            decision.shotsTried += searcher.tried();
            decision.stepsSimulated += searcher.steps();
            if (!decision.place || c.score > chosen.score) {
                chosen = c;
                decision.place = true;
                decision.placeX = static_cast<float>(place.x);
                decision.placeY = static_cast<float>(place.y);
                in = trial;
            }
        }
    }
    if (!decision.place) {
        // Nine-ball after the break: the search keeps a share of its budget
        // for a push-out, played when no pot is worth more.
        const bool pushOutOpen =
            input.turn.game == GameKind::NineBall && input.turn.rules.Push == PushOut::Available;
        Budget first = pushOutOpen ? budget.Slice(0.7) : budget;
        Searcher searcher(in, settings, level, pushOutOpen ? first : budget);
        chosen = searcher.Best();
        decision.shotsTried += searcher.tried();
        decision.stepsSimulated += searcher.steps();
        if (pushOutOpen && (chosen.pots == 0 || chosen.foul)) {
            budget.Spend(decision.stepsSimulated);
            Searcher pushing(in, settings, level, budget, true);
            const Candidate push = pushing.Best();
            decision.shotsTried += pushing.tried();
            decision.stepsSimulated += pushing.steps();
            if (push.score > -1e9 && push.score > chosen.score) {
                chosen = push;
                decision.pushOut = true;
            }
        }
    }
    decision.aim = chosen.plan;
    decision.power = chosen.power;
    decision.tip = chosen.tip;
    decision.expectedPots = chosen.pots;
    decision.expectedFoul = chosen.foul;
    decision.safety = !decision.pushOut && !input.turn.rules.BreakShot && chosen.pots == 0 && !chosen.foul &&
                      chosen.score > -1e9 && input.turn.game != GameKind::Points;

    // A lower level strikes a little off, as a person does; at 高级 the more
    // the longer and thinner the stroke.
    if (settings.angleError > 0 || settings.powerError > 0) {
        std::mt19937_64 random(seed);
        std::normal_distribution<double> normal(0, 1);
        const double scale = settings.scaled ? chosen.difficulty : 1;
        const double angleOff = std::clamp(normal(random), -2.5, 2.5) * settings.angleError * scale;
        const double powerOff = std::clamp(normal(random), -2.5, 2.5) * settings.powerError * scale;
        if (settings.scaled) {
            // A fraction of a key's step or of the meter's: the nearer step,
            // by chance in proportion.
            std::uniform_real_distribution<double> chance(0, 1);
            const auto nearStep = [&](double steps) {
                const double whole = std::floor(steps);
                return static_cast<int>(whole) + (chance(random) < steps - whole ? 1 : 0);
            };
            decision.aim.fineSteps += nearStep(angleOff / 0.2);
            decision.power = std::clamp(decision.power + 2 * nearStep(decision.power * powerOff / 2),
                                        kMinPower, kMaxPower);
        } else {
            decision.aim.fineSteps += static_cast<int>(std::lround(angleOff / 0.2));
            decision.power = std::clamp(
                static_cast<int>(std::lround(decision.power * (1 + powerOff) / 2)) * 2, kMinPower, kMaxPower);
        }
        if (settings.tipError > 0) {
            const double heightOff = std::clamp(normal(random), -2.5, 2.5) * settings.tipError;
            const double sideOff = std::clamp(normal(random), -2.5, 2.5) * settings.tipError / 2;
            decision.tip = QuantizeTip(
                {decision.tip.side + sideOff * kTipStep, decision.tip.height + heightOff * kTipStep});
        }
    }
    decision.strokeAngle = StrokeAngleAfter(in, decision.aim);
    return decision;
}

bool ShootAfterPushOut(const SearchInput& input, Level level, const std::atomic<bool>* cancel) {
    const LevelSettings settings = SettingsOf(level, input.tableKind);
    Budget budget(settings.stepBudget / 2, input.cpuLimitMs / 2, cancel);
    SearchInput in = input;
    in.turn.rules.Push = PushOut::None;
    Searcher searcher(in, settings, level, budget);
    const Candidate best = searcher.Best();
    // A clean pot is taken; without one the player who pushed out has to
    // play from where he left the balls.
    return best.pots > 0 && !best.foul;
}

double ThreadCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000 + static_cast<double>(now.tv_nsec) / 1e6;
}

} // namespace pool::computer

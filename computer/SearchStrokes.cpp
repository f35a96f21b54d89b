// The strokes the search considers, stage by stage: pots on the ghost-ball
// lines and around them, the break on the real table, pots off one cushion,
// the sweep of every direction, hits on every ball the cue ball may meet
// first (safeties, and push-outs), and kicks at a ball it cannot reach
// straight.
#include <algorithm>

#include "computer/Searcher.h"

namespace pool::computer::search {

Searcher::Searcher(const SearchInput& input, const LevelSettings& settings, Level level, Budget& budget,
                   bool pushOut)
    : input_(input), start_(input.table), aim_(input.aimAngle), settings_(settings), budget_(budget),
      spending_(&budget_), stepCost_(StepCost(input.table)), kind_(input.tableKind), turn_(input.turn),
      rules_(RulesOf(input.turn.game)), tips_(TipsOf(input.tableKind, level)), pushOut_(pushOut) {
    if (pushOut_)
        turn_.rules.Push = PushOut::Declared;
    onTable_ = BallsOnTable(start_);
    targets_ = rules_.LegalFirstBalls(turn_, onTable_);
}

Candidate Searcher::Best() {
    if (pushOut_) {
        TryFullHits();
    } else {
        TryBreak();
        TryDirectPots();
        if (!FoundCleanPot())
            TryCushionFirstPots();
        if (!FoundCleanPot())
            TrySweep();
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

// Tries the aim toward `targetDegrees` and its neighbours `from` to `to`
// fine steps away with each tip while the stage's share lasts; returns
// the best score among them.
double Searcher::TryAim(double targetDegrees, int from, int to, const std::vector<int>& powers,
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

double Searcher::RollSpeed(double distance, double left) const {
    return kind_ == TableKind::Real ? SpeedToRollReal(distance, left) : SpeedToRoll(distance, left);
}

std::vector<int> Searcher::PowersFor(double cueDistance, double ballDistance, double cosCut) {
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

const std::vector<CueTip>& Searcher::CentreOnly() {
    static const std::vector<CueTip> centre = {CueTip{}};
    return centre;
}

// Stages 1 and 2. The lines go in order of what geometry promises (clear,
// straight, short), so a budget that runs out leaves only the worst untried.
void Searcher::TryDirectPots() {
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
            const double promise =
                (line->clear ? 1 : 0) + line->cosCut / Difficulty(line->cueDistance + line->ballDistance, 1);
            lines.push_back({*line, PowersFor(line->cueDistance, line->ballDistance, line->cosCut), promise});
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
std::vector<CueTip> Searcher::SideTips() const {
    return {tips_.begin() + 1, tips_.end()};
}

double Searcher::DifficultyOf(const PotLine& line) {
    return Difficulty(line.cueDistance + line.ballDistance, line.cosCut);
}

// A rack still stands: a dozen pairs of object balls or more touch.
bool Searcher::RackOnTable() const {
    int touching = 0;
    for (int a = 1; a < kBallCount; ++a)
        for (int b = a + 1; b < kBallCount; ++b)
            if (OnTable(start_, a) && OnTable(start_, b) &&
                Distance({start_.x[a], start_.y[a]}, {start_.x[b], start_.y[b]}) < kDiameter + 1)
                ++touching;
    return touching >= 12;
}

// On the real table a stroke into a rack costs many events (balls pushing
// balls), so a search there might spend its budget on soft strokes into
// the pack before it reaches the break: the hard full hits on the nearest
// balls of a rack go first.
void Searcher::TryBreak() {
    if (kind_ != TableKind::Real || !RackOnTable())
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
void Searcher::TryCushionFirstPots() {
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
            const Point ghost{b.x - kDiameter * (pocket.x - b.x) / d, b.y - kDiameter * (pocket.y - b.y) / d};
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

// Stage 4: every direction of the circle. A cue ball or an object ball
// frozen to a cushion leaves it slowed and turned, so a pot may lie where no
// line of geometry points. The circle goes from the stroke's direction on the
// table, anticlockwise as the keys turn, in passes from coarse to fine: every
// fifth fine step of the keys (a degree apart) first, then the steps between
// them; each pass at a few strengths, the middle one first. The sweep stops
// after a pass that found a clean pot, or when its allowance runs out; the
// budget of the stages after it stays as it was. Not on the break: a stroke
// into a rack pots by chance, not where a direction was missed.
void Searcher::TrySweep() {
    if (!settings_.sweep || RackOnTable())
        return;
    constexpr int kFineSteps = 1800; // the circle, in fine steps of 0.2 degree
    constexpr int kPassOffsets[] = {0, 2, 4, 1, 3};
    constexpr int kPowers[] = {kMaxPower * 3 / 5 / 2 * 2, kMaxPower / 3 / 2 * 2, kMaxPower * 17 / 20 / 2 * 2};
    // A stroke found only this way is as hard for the hand as a long, thin pot.
    const double difficulty = Difficulty(600, 0.5);
    const double from = StrokeAngleOf(aim_);
    Budget allowance = budget_.Beside(kSweepShare);
    spending_ = &allowance;
    for (int offset : kPassOffsets) {
        for (int power : kPowers)
            for (int step = offset; step < kFineSteps && allowance.Allows(1.0); step += 5)
                Keep(Evaluate(PlanToward(aim_, from + 0.2 * step), power, difficulty, CueTip{}));
        if (FoundCleanPot() || !allowance.Allows(1.0))
            break;
    }
    spending_ = &budget_;
}

// Stage 5: hits on every ball the cue ball may meet first, soft to hard:
// safeties, and the break. In the points game full hits; in eight-ball
// and nine-ball thinner ones too, at strengths that carry a ball to a
// cushion, since a safety must.
void Searcher::TryFullHits() {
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
            const std::vector<int> powers = {PowerForSpeed(RollSpeed(d, 1.2)), PowerForSpeed(RollSpeed(d, 3)),
                                             kMaxPower};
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
            TryAim(full + off, 0, 0, powers, tips, Difficulty(d, std::cos(off / kDegrees)), kFullHitShare);
        if (!PathClear(start_, cue, b, 0, ball))
            KickAt(cue, b);
    }
}

// A ball the cue ball cannot reach straight: off one cushion at it, aimed
// at its mirror image in each cushion's line, at strengths that carry on
// to a cushion after the contact.
void Searcher::KickAt(Point cue, Point b) {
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
        TryAim(DirectionDegrees(cue, m), -1, 1, powers, CentreOnly(), Difficulty(travel, 0.5), kFullHitShare);
    }
}

} // namespace pool::computer::search

// How the search judges a stroke: the table's physics plays it on a copy,
// the game's rules say what it earned, the position it leaves is valued by
// the next pot in sight, and the best strokes are tried again with the small
// errors of a hand, so that one that forgives them is preferred.
#include <algorithm>
#include <bit>

#include "computer/Searcher.h"
#include "table/TablePhysics.h"

namespace pool::computer {

namespace search {

// A candidate as the choice weighs it: in eight-ball and nine-ball a pot
// that a small error of the hand spoils more often than not is worth no
// more than a safety that leaves the opponent little.
double Searcher::Value(const Candidate& c) const {
    if (turn_.game == GameKind::Points || c.score <= -1e9 || c.pots == 0 || c.foul || !c.refined)
        return c.score;
    return c.robust >= 0.5 ? c.score : std::min(c.score, -150.0 + 300 * c.robust);
}

// The stroke on a copy of the table, by the table's physics.
ShotResult Searcher::Simulate(TableState& table, double angle, int power, CueTip tip) {
    ShotResult result;
    long work = 0;
    if (kind_ == TableKind::Real) {
        result = SimulateShotOn(kind_, table, angle, SpeedOfPower(power), tip);
        work = static_cast<long>(result.events) * kRealEventCost / kPlainStepCost;
    } else {
        result = SimulateShotOn(kind_, table, angle, SpeedOfPower(power), CueTip{});
        work = static_cast<long>(result.steps) * stepCost_ / kPlainStepCost;
    }
    spending_->Spend(work);
    steps_ += work;
    ++tried_;
    return result;
}

// How easy the next shot is for whoever plays it after `turn`, at the
// balls the rules let him strike first.
double Searcher::EaseAfter(const TableState& t, const TurnState& turn) const {
    const BallSet onTable = BallsOnTable(t);
    return NextShotEase(t, RulesOf(turn.game).LegalFirstBalls(turn, onTable));
}

// The points game: object balls down are the shooter's, the cue ball
// down is a foul.
void Searcher::ScorePoints(const ShotResult& result, const TableState& t, Candidate& c) const {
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
void Searcher::ScoreRules(const ShotResult& result, TableState& t, Candidate& c) const {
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

Candidate Searcher::Evaluate(AimPlan plan, int power, double difficulty, CueTip tip) {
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

bool Searcher::FoundCleanPot() const {
    return std::any_of(best_.begin(), best_.end(), [](const Candidate& c) { return c.pots > 0 && !c.foul; });
}

// A clean pot that survives the hand's small errors (or was not put to
// the test because the level makes none).
bool Searcher::FoundSurePot() const {
    return std::any_of(best_.begin(), best_.end(), [this](const Candidate& c) {
        return c.pots > 0 && !c.foul && (!c.refined || c.robust >= 0.5 || settings_.angleError == 0);
    });
}

void Searcher::Keep(const Candidate& c) {
    constexpr size_t kKept = 24;
    if (best_.size() < kKept) {
        best_.push_back(c);
        return;
    }
    auto worst = std::min_element(best_.begin(), best_.end(),
                                  [](const Candidate& a, const Candidate& b) { return a.score < b.score; });
    if (c.score > worst->score)
        *worst = c;
}

// Stage 6: the best few again with a little error in aim and strength: a
// shot that still pots when it is not struck perfectly is worth more.
void Searcher::Refine() {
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

} // namespace search

using namespace search;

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

} // namespace pool::computer

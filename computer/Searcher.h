#pragma once
// The search for one stroke from one place of the cue ball. Its stages, each
// allowed up to a share of the budget, run from the most promising strokes to
// the least:
//   1. every direct pot line on its ghost-ball aim,
//   2. the best of them again with a spread of aims (and, on the real table,
//      of tips),
//   3. pots off one cushion, when no direct stroke potted,
//   4. every direction of the circle, finely, at a few strengths, when still
//      nothing potted (on an allowance of its own, beside the budget),
//   5. hits on every ball the rules allow first, soft to hard: safeties, and
//      the break, when nothing potted (or, in eight-ball and nine-ball, when
//      the pot found is one a miss of the hand would spoil),
//   6. the best few again with small errors, to prefer strokes that forgive.
// Every stroke tried goes through Evaluate: one shot of the table's physics on
// a copy, and what the game's rules make of it. A push-out search tries only
// stage 5, with no rule on the first ball.
//
// The strokes it considers are in SearchStrokes.cpp, how it judges one in
// SearchJudging.cpp.

#include <vector>

#include "computer/Search.h"
#include "computer/SearchBudget.h"
#include "computer/SearchGeometry.h"
#include "computer/SearchLevels.h"
#include "rules/GameRules.h"
#include "table/CueTip.h"
#include "table/Physics.h"

namespace pool::computer::search {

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

class Searcher {
  public:
    Searcher(const SearchInput& input, const LevelSettings& settings, Level level, Budget& budget,
             bool pushOut = false);

    Candidate Best();
    int tried() const { return tried_; }
    long steps() const { return steps_; }

  private:
    static constexpr double kDirectShare = 0.45, kWidenShare = 0.65, kCushionShare = 0.8, kFullHitShare = 0.9,
                            kRefineShare = 1.0;
    // The sweep's allowance, as a share of the budget, beside it.
    static constexpr double kSweepShare = 0.5;

    // How a stroke is judged (SearchJudging.cpp).
    double Value(const Candidate& c) const;
    ShotResult Simulate(TableState& table, double angle, int power, CueTip tip);
    double EaseAfter(const TableState& t, const TurnState& turn) const;
    void ScorePoints(const ShotResult& result, const TableState& t, Candidate& c) const;
    void ScoreRules(const ShotResult& result, TableState& t, Candidate& c) const;
    Candidate Evaluate(AimPlan plan, int power, double difficulty, CueTip tip);
    bool FoundCleanPot() const;
    bool FoundSurePot() const;
    void Keep(const Candidate& c);
    void Refine();

    // The strokes it considers (SearchStrokes.cpp).
    double TryAim(double targetDegrees, int from, int to, const std::vector<int>& powers,
                  const std::vector<CueTip>& tips, double difficulty, double share);
    double RollSpeed(double distance, double left) const;
    std::vector<int> PowersFor(double cueDistance, double ballDistance, double cosCut);
    static const std::vector<CueTip>& CentreOnly();
    void TryDirectPots();
    std::vector<CueTip> SideTips() const;
    static double DifficultyOf(const PotLine& line);
    bool RackOnTable() const;
    void TryBreak();
    void TryCushionFirstPots();
    void TrySweep();
    void TryFullHits();
    void KickAt(Point cue, Point b);

    SearchInput input_;
    TableState start_;
    double aim_;
    LevelSettings settings_;
    Budget& budget_;
    Budget* spending_; // what the strokes tried are charged to: the budget, or the sweep's allowance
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

} // namespace pool::computer::search

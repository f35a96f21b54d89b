#include "computer/Search.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "rules/Seats.h"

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
};

struct LevelSettings {
    int spread;                  // fine steps either side of a ghost-ball aim
    int expandLines;             // pot lines searched with the whole spread
    std::vector<double> factors; // strengths, as multiples of the speed a pot needs
    int robustTop;               // best candidates tried again with small errors
    bool positionPlay;           // values the table left behind
    bool kicks;                  // pots off one cushion
    int placements;              // ball-in-hand places searched in full
    double angleError;           // spread of the error added to the stroke, degrees
    double powerError;           // the same for strength, as a share
};

LevelSettings SettingsOf(Level level) {
    switch (level) {
    case Level::Beginner:
        return {1, 4, {1.4}, 0, false, false, 1, 1.3, 0.18};
    case Level::Intermediate:
        return {3, 8, {1.15, 1.7}, 4, true, false, 1, 0.25, 0.07};
    case Level::Expert:
    default:
        return {6, 16, {0.95, 1.2, 1.6, 2.3}, 10, true, true, 2, 0, 0};
    }
}

class Searcher {
  public:
    Searcher(const SearchInput& input, const LevelSettings& settings, const std::atomic<bool>* cancel)
        : start_(input.table), aim_(input.aimAngle), settings_(settings), cancel_(cancel) {}

    Candidate Best() {
        GenerateAndTry();
        if (!best_.empty())
            Refine();
        Candidate chosen;
        for (const Candidate& c : best_)
            if (c.score > chosen.score)
                chosen = c;
        if (chosen.score <= -1e9) {
            // Nothing tried (cancelled at once): a soft stroke toward the nearest ball.
            chosen.plan = {};
            chosen.power = 40;
            chosen.angle = StrokeAngleOf(AimAfter(aim_, chosen.plan));
        }
        return chosen;
    }
    int tried() const { return tried_; }

  private:
    bool Cancelled() const { return cancel_ && cancel_->load(std::memory_order_relaxed); }

    Candidate Evaluate(AimPlan plan, int power) {
        Candidate c;
        c.plan = plan;
        c.power = power;
        c.angle = StrokeAngleOf(AimAfter(aim_, plan));
        TableState t = start_;
        const ShotResult result = SimulateShot(t, c.angle, SpeedOfPower(power));
        ++tried_;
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
        return c;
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
    // fine steps away; returns the best score among them.
    double TryAim(double targetDegrees, int from, int to, const std::vector<int>& powers) {
        const AimPlan base = PlanToward(aim_, targetDegrees);
        double best = -1e9;
        for (int offset = from; offset <= to; ++offset) {
            if (Cancelled())
                return best;
            AimPlan plan = base;
            plan.fineSteps += offset;
            for (int power : powers) {
                const Candidate c = Evaluate(plan, power);
                best = std::max(best, c.score);
                Keep(c);
            }
        }
        return best;
    }
    double TryAim(double targetDegrees, int spread, const std::vector<int>& powers) {
        return TryAim(targetDegrees, -spread, spread, powers);
    }

    std::vector<int> PowersFor(double cueDistance, double ballDistance, double cosCut) {
        // The struck ball leaves with 0.8 of the cue ball's speed.
        const double objectSpeed = SpeedToRoll(ballDistance, 0.8);
        const double atContact = objectSpeed / 0.8 / std::max(0.35, cosCut);
        const double needed = SpeedToRoll(cueDistance, atContact);
        std::vector<int> powers;
        for (double f : settings_.factors) {
            const int p = PowerForSpeed(needed * f);
            if (std::find(powers.begin(), powers.end(), p) == powers.end())
                powers.push_back(p);
        }
        return powers;
    }

    void GenerateAndTry() {
        const Point cue{start_.x[0], start_.y[0]};
        bool anyClearPot = false;
        // First every pot line straight on its ghost-ball aim; then the most
        // promising lines again with the spread of angles around it.
        struct Tried {
            PotLine line;
            std::vector<int> powers;
            double promise;
        };
        std::vector<Tried> lines;
        for (int ball = 1; ball < kBallCount; ++ball) {
            if (!OnTable(start_, ball))
                continue;
            for (const Point& pocket : kPocketTargets) {
                const std::optional<PotLine> line = GhostBall(start_, cue, ball, pocket);
                if (!line || line->cosCut < 0.12)
                    continue;
                anyClearPot = anyClearPot || line->clear;
                const std::vector<int> powers =
                    PowersFor(line->cueDistance, line->ballDistance, line->cosCut);
                const double score = TryAim(line->aimDegrees, 0, powers);
                lines.push_back({*line, powers, score + (line->clear ? 600 * line->cosCut : 0)});
                if (Cancelled())
                    return;
            }
        }
        std::stable_sort(lines.begin(), lines.end(),
                         [](const Tried& a, const Tried& b) { return a.promise > b.promise; });
        const size_t expand = std::min(lines.size(), static_cast<size_t>(settings_.expandLines));
        for (size_t k = 0; k < expand; ++k) {
            const int spread = lines[k].line.clear ? settings_.spread : std::min(1, settings_.spread);
            TryAim(lines[k].line.aimDegrees, -spread, -1, lines[k].powers);
            TryAim(lines[k].line.aimDegrees, 1, spread, lines[k].powers);
            if (Cancelled())
                return;
        }
        // Pots off one cushion: aim at the ghost ball's mirror image.
        if (settings_.kicks && !anyClearPot) {
            struct Kick {
                double aim;
                std::vector<int> powers;
                double score;
            };
            std::vector<Kick> kicks;
            for (int ball = 1; ball < kBallCount; ++ball) {
                if (!OnTable(start_, ball))
                    continue;
                for (const Point& pocket : kPocketTargets) {
                    const std::optional<PotLine> line = GhostBall(start_, cue, ball, pocket);
                    if (!line)
                        continue;
                    const Point b{start_.x[ball], start_.y[ball]};
                    const double d = Distance(b, pocket);
                    const Point ghost{b.x - kDiameter * (pocket.x - b.x) / d,
                                      b.y - kDiameter * (pocket.y - b.y) / d};
                    const Point mirrors[4] = {{2 * kCushionLeft - ghost.x, ghost.y},
                                              {2 * kCushionRight - ghost.x, ghost.y},
                                              {ghost.x, 2 * kCushionTop - ghost.y},
                                              {ghost.x, 2 * kCushionBottom - ghost.y}};
                    for (const Point& m : mirrors) {
                        const double travel = Distance(cue, m);
                        const std::vector<int> powers = PowersFor(travel * 1.3, d, 0.7);
                        const double score = TryAim(DirectionDegrees(cue, m), 0, powers);
                        kicks.push_back({DirectionDegrees(cue, m), powers, score});
                        if (Cancelled())
                            return;
                    }
                }
            }
            std::stable_sort(kicks.begin(), kicks.end(),
                             [](const Kick& a, const Kick& b) { return a.score > b.score; });
            for (size_t k = 0; k < std::min<size_t>(kicks.size(), 8); ++k) {
                TryAim(kicks[k].aim, -2, -1, kicks[k].powers);
                TryAim(kicks[k].aim, 1, 2, kicks[k].powers);
                if (Cancelled())
                    return;
            }
        }
        // Full hits on every ball: safeties, and the break.
        for (int ball = 1; ball < kBallCount; ++ball) {
            if (!OnTable(start_, ball))
                continue;
            const Point b{start_.x[ball], start_.y[ball]};
            const double d = Distance(cue, b);
            std::vector<int> powers = {PowerForSpeed(SpeedToRoll(d, 1.2)), PowerForSpeed(SpeedToRoll(d, 3)),
                                       kMaxPower};
            TryAim(DirectionDegrees(cue, b), 0, powers);
            if (Cancelled())
                return;
        }
    }

    // The best few again with a little error in aim and strength: a shot that
    // still pots when it is not struck perfectly is worth more.
    void Refine() {
        if (settings_.robustTop <= 0)
            return;
        std::sort(best_.begin(), best_.end(),
                  [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
        const size_t top = std::min<size_t>(best_.size(), static_cast<size_t>(settings_.robustTop));
        constexpr int kTrials[6][2] = {{-1, 0}, {1, 0}, {0, -6}, {0, 6}, {-2, 0}, {2, 0}};
        for (size_t k = 0; k < top; ++k) {
            Candidate& c = best_[k];
            if (c.pots == 0 || c.foul)
                continue;
            int potted = 0, fouls = 0;
            for (const auto& trial : kTrials) {
                if (Cancelled())
                    return;
                AimPlan plan = c.plan;
                plan.fineSteps += trial[0];
                const int power = std::clamp(c.power + trial[1], kMinPower, kMaxPower);
                const Candidate t = Evaluate(plan, power);
                potted += (t.pots > 0 && !t.foul) ? 1 : 0;
                fouls += t.foul ? 1 : 0;
            }
            c.score += 500.0 * potted / 6 - 300.0 * fouls / 6;
        }
    }

    TableState start_;
    double aim_;
    LevelSettings settings_;
    const std::atomic<bool>* cancel_;
    std::vector<Candidate> best_;
    int tried_ = 0;
};

// Places on the cloth that the rules allow, scored by the next pot they offer.
std::vector<Point> PlacementsByEase(const TableState& table, int count) {
    std::vector<std::pair<double, Point>> places;
    for (int y = 40; y <= 348; y += 14) {
        for (int x = 40; x <= 700; x += 15) {
            const float cx = static_cast<float>(x + 13), cy = static_cast<float>(y + 13);
            if (!PlacementAllowed(table, cx, cy))
                continue;
            TableState t = table;
            t.x[0] = x;
            t.y[0] = y;
            places.push_back({NextShotEase(t), Point{cx, cy}});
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

double NextShotEase(const TableState& t) {
    if (!OnTable(t, 0))
        return 0;
    const Point cue{t.x[0], t.y[0]};
    double best = 0;
    for (int ball = 1; ball < kBallCount; ++ball) {
        if (!OnTable(t, ball))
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
    const LevelSettings settings = SettingsOf(level);
    Decision decision;
    SearchInput in = input;
    Candidate chosen;
    if (input.cueInHand) {
        std::vector<Point> places = PlacementsByEase(input.table, settings.placements);
        if (places.empty()) {
            // A crowded table: any place the rules allow, on a fine grid.
            for (int y = 40; y <= 390 && places.empty(); y += 2)
                for (int x = 40; x <= 695 && places.empty(); x += 2)
                    if (PlacementAllowed(input.table, static_cast<float>(x), static_cast<float>(y)))
                        places.push_back({static_cast<double>(x), static_cast<double>(y)});
        }
        for (const Point& place : places) {
            SearchInput trial = input;
            trial.table.x[0] = static_cast<double>(static_cast<float>(place.x)) - 13;
            trial.table.y[0] = static_cast<double>(static_cast<float>(place.y)) - 13;
            Searcher searcher(trial, settings, cancel);
            const Candidate c = searcher.Best();
            decision.shotsTried += searcher.tried();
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
        Searcher searcher(in, settings, cancel);
        chosen = searcher.Best();
        decision.shotsTried += searcher.tried();
    }
    decision.aim = chosen.plan;
    decision.power = chosen.power;
    decision.expectedPots = chosen.pots;
    decision.expectedFoul = chosen.foul;

    // A lower level strikes a little off, as a person does.
    if (settings.angleError > 0 || settings.powerError > 0) {
        std::mt19937_64 random(seed);
        std::normal_distribution<double> normal(0, 1);
        const double angleOff = std::clamp(normal(random), -2.5, 2.5) * settings.angleError;
        const double powerOff = std::clamp(normal(random), -2.5, 2.5) * settings.powerError;
        decision.aim.fineSteps += static_cast<int>(std::lround(angleOff / 0.2));
        decision.power = std::clamp(static_cast<int>(std::lround(decision.power * (1 + powerOff) / 2)) * 2,
                                    kMinPower, kMaxPower);
    }
    decision.strokeAngle = StrokeAngleOf(AimAfter(in.aimAngle, decision.aim));
    return decision;
}

} // namespace pool::computer

#pragma once
// The real table: balls that slide, roll and spin. Every ball has a position,
// a velocity and an angular velocity in three dimensions; between events each
// ball moves in closed form (sliding: constant friction against the slip of
// its contact point; rolling: a small rolling resistance; z-spin: a constant
// decay), and the simulation jumps from one event to the next: a ball meeting
// a ball, a cushion or a pocket, the end of sliding, a stop. No fixed time
// step: a break costs a few hundred events, not tens of thousands of steps.
//
// Lengths are pixels (a ball is 26 pixels, 57.15 mm across) and time is
// counted in frames of the classic table (1/200 s), so speeds are pixels per
// frame as on the classic table and frame boundaries fall on whole numbers.
// Positions here are ball centres; the table state keeps top-left corners.
//
// Deterministic to the bit: only +, -, *, / and sqrt in the motion (the stroke
// turns its angle with sin and cos as the classic table does), no contraction
// into fused multiply-adds, candidates scanned in a fixed order with equal
// times going to the lower ball numbers.

#include <array>
#include <vector>

#include "table/CueTip.h"
#include "table/Physics.h"
#include "table/RealBall.h"
#include "table/RealEvolution.h"
#include "table/RealPrediction.h"

namespace pool::real {

class RealShot {
  public:
    // Takes the balls of `table` (parked balls stay off the table), strikes the
    // cue ball at `speed` pixels per frame along `angleDegrees` with the tip at
    // `tip` (clamped to the allowed circle).
    void Strike(const TableState& table, double angleDegrees, double speed, CueTip tip);
    // Places balls without a stroke: the physics tests start from their own
    // velocities and spins. Balls not listed as on the table are pocketed.
    void Start(const std::array<Ball, kBallCount>& balls);

    bool Moving() const;
    double Time() const { return now_; }
    // The time of the next event, or a negative number if none is left.
    double NextEventTime() const;
    // Runs the next event and returns it; false when the balls have stopped.
    bool RunEvent(Event& event);

    // Runs every event up to `time` and moves the clock there.
    void AdvanceTo(double time, std::vector<Event>* events = nullptr);
    // Runs to the end of the shot; returns the time when the last ball stopped.
    double RunToEnd(std::vector<Event>* events = nullptr);

    BallNow At(int i) const;
    const Ball& Piece(int i) const { return balls_[i]; }
    // Positions, velocities, rest flags and rolling frames at the current time
    // into `table`; pocketed balls go to the parking place of their pocket.
    void WriteTable(TableState& table) const;
    int EventCount() const { return eventCount_; }
    // How often a collision left its two balls closer than a hair's gap and
    // they were moved apart along their line of centres, and how often, in a
    // cluster, that pushed a third ball aside.
    int Separations() const { return separations_; }
    int BlockedSeparations() const { return blockedSeparations_; }

  private:
    void PlanBall(int i);
    void PlanPair(int i, int j);
    struct StatesNow {
        std::array<BallNow, kBallCount> at;
        std::array<bool, kBallCount> known{};
        const BallNow& Of(int i, const Ball& b, double now);
    };
    void PlanPairs(int i, int j, StatesNow& states);
    void Replan(int i);
    void Replan(int i, int j);
    void Replan(int i, int j, StatesNow& states);
    void Resolve(Event& event);
    double RoomToMove(int i, int j, double ux, double uy, double wanted, StatesNow& states) const;
    void Separate(int i, int j, StatesNow& states);
    void MoveBy(int i, double dx, double dy);
    void SeparateTouchingAtStart();

    std::array<Ball, kBallCount> balls_{};
    std::array<PocketId, kBallCount> pocketOf_{};
    std::array<bool, kBallCount> offAtStart_{};
    std::array<double, kBallCount> startX_{}, startY_{};
    std::array<int, kBallCount> spriteStart_{};
    double now_ = 0;
    int eventCount_ = 0;
    int separations_ = 0, blockedSeparations_ = 0;
    // The next event of each ball alone (pocket, cushion, slide, stop) and of
    // each pair (collision); a negative time for none.
    std::array<Event, kBallCount> ballNext_{};
    std::array<std::array<double, kBallCount>, kBallCount> pairNext_{};
};

// The path of the cue ball's centre after the first ball it meets, for the
// route line: from the contact to where it stops, meets another ball, or has
// covered `maxLength` pixels, whichever comes first; cushions fold it. Empty
// when the cue ball meets no ball. Table coordinates of centres.
struct PathPoint {
    double x, y;
};
std::vector<PathPoint> CueBallPathAfterContact(const TableState& table, double angleDegrees, double speed,
                                               CueTip tip, double maxLength);

} // namespace pool::real

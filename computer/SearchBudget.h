#pragma once
// What ends the search: a budget of simulated work, the same on every
// machine, with the thread's processor time as a safety net for a slow one,
// and the window's cancel.

#include <atomic>

#include "computer/Search.h"
#include "table/Physics.h"

namespace pool::computer::search {

// What one step of the physics costs on this table, in hundredths of a step
// of a table without overlapping balls: every overlapping pair (balls potted
// to the same parking place, balls frozen together) is sorted and resolved in
// every step, the sort in time that grows with the square of their number.
inline constexpr long kPlainStepCost = 100;
long StepCost(const TableState& t);

// What one event of the real table costs, in hundredths of a step of the
// classic table: an event moves every ball and plans again the ball and the
// pairs it touched (measured on a rack's break and on single pots).
inline constexpr long kRealEventCost = 900;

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
    // An allowance beside this budget, of `share` of its steps, for a stage
    // that runs only when the others found nothing (the sweep of every
    // direction): what it spends is not taken from the stages after it. It
    // keeps this budget's clock and limit of processor time: no decision
    // goes past that limit for it.
    Budget Beside(double share) const {
        Budget beside(static_cast<long>(share * static_cast<double>(steps_)), cpuMs_, cancel_);
        beside.startMs_ = startMs_;
        return beside;
    }

  private:
    long steps_;
    double cpuMs_;
    long spent_ = 0;
    const std::atomic<bool>* cancel_;
    double startMs_ = ThreadCpuMilliseconds();
};

} // namespace pool::computer::search

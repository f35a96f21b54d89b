#pragma once
// Timers: a CTimer raises ThatTime every Interval milliseconds. The running
// timers are filed in a pool of 100 slots; the system timers under them come
// from a backend (Qt timers in the game, a controllable clock in tests).

#include <functional>

namespace pool {

inline constexpr int kTimerSlots = 100;

// The system timers. SetTimer returns a non-zero identifier, or 0 when no
// timer can be made; the backend calls TimerTick(identifier) when one fires.
class TimerBackend {
  public:
    virtual ~TimerBackend() = default;
    virtual unsigned SetTimer(int intervalMs) = 0;
    virtual void KillTimer(unsigned id) = 0;
};

void SetTimerBackend(TimerBackend* backend);
TimerBackend* CurrentTimerBackend();

// Called by the backend: raises ThatTime of the first filed timer with that identifier.
void TimerTick(unsigned id);

class CTimer {
  public:
    CTimer() = default;
    ~CTimer();
    CTimer(const CTimer&) = delete;
    CTimer& operator=(const CTimer&) = delete;

    int Interval() const { return interval_; }
    // 0 or less stops the timer; the value it has changes nothing; another
    // positive value restarts it. Errors 13651 (pool full) and 13652 (no
    // system timer); the timer is stopped after either.
    void SetInterval(int interval);
    unsigned TimerID() const { return timerId_; }

    // Raises ThatTime.
    void PulseTimer();
    std::function<void()> ThatTime;

  private:
    void AddTimer();
    void RemoveTimer();

    int interval_ = 0;
    unsigned timerId_ = 0;
};

// The pool as the timers filed it: slot 1..100, and the largest slot used so far.
CTimer* TimerInSlot(int slot);
int TimerHighWaterMark();

} // namespace pool

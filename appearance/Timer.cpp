#include "appearance/Timer.h"

#include <array>

#include "appearance/AppearanceError.h"

namespace pool {

namespace {

TimerBackend* backend = nullptr;
std::array<CTimer*, kTimerSlots + 1> slots{}; // slot 0 unused
int highWaterMark = 0;

} // namespace

void SetTimerBackend(TimerBackend* timers) {
    backend = timers;
}
TimerBackend* CurrentTimerBackend() {
    return backend;
}

CTimer* TimerInSlot(int slot) {
    return slot >= 1 && slot <= kTimerSlots ? slots[slot] : nullptr;
}
int TimerHighWaterMark() {
    return highWaterMark;
}

void TimerTick(unsigned id) {
    for (int slot = 1; slot <= highWaterMark; ++slot)
        if (slots[slot] != nullptr && slots[slot]->TimerID() == id) {
            slots[slot]->PulseTimer();
            return;
        }
}

CTimer::~CTimer() {
    try {
        SetInterval(0);
    } catch (...) {
        // Stopping never fails; nothing may leave a destructor.
    }
}

void CTimer::SetInterval(int interval) {
    if (interval <= 0) {
        if (timerId_ != 0) {
            interval_ = 0;
            RemoveTimer();
        }
        interval_ = 0;
        return;
    }
    if (interval == interval_ && timerId_ != 0)
        return;
    if (timerId_ != 0)
        RemoveTimer();
    interval_ = interval;
    AddTimer();
}

void CTimer::AddTimer() {
    const unsigned id = backend ? backend->SetTimer(interval_) : 0;
    if (id == 0) {
        interval_ = 0;
        throw AppearanceError(kErrCantCreateTimer);
    }
    for (int slot = 1; slot <= kTimerSlots; ++slot)
        if (slots[slot] == nullptr) {
            timerId_ = id;
            slots[slot] = this;
            if (slot > highWaterMark)
                highWaterMark = slot;
            return;
        }
    // No slot: the system timer would tick for nobody and never be killed.
    backend->KillTimer(id);
    interval_ = 0;
    throw AppearanceError(kErrTooManyTimers);
}

void CTimer::RemoveTimer() {
    for (int slot = 1; slot <= highWaterMark; ++slot)
        if (slots[slot] != nullptr && slots[slot]->TimerID() == timerId_) {
            if (backend)
                backend->KillTimer(timerId_);
            slots[slot] = nullptr;
            break;
        }
    timerId_ = 0;
}

void CTimer::PulseTimer() {
    if (ThatTime)
        ThatTime();
}

} // namespace pool

#include "appearance/Timer.h"

#include <gtest/gtest.h>
#include <memory>

#include "appearance/AppearanceError.h"
#include "appearance/MemDC.h"
#include "tests/appearance/FakeWindowSystem.h"

namespace pool {
namespace {

using testing::FakeClock;

int FiledTimers() {
    int n = 0;
    for (int slot = 1; slot <= kTimerSlots; ++slot)
        n += TimerInSlot(slot) != nullptr;
    return n;
}

TEST(TimerTest, IntervalSemantics) {
    FakeClock clock;
    int ticks = 0;
    CTimer timer;
    timer.ThatTime = [&] { ++ticks; };

    timer.SetInterval(50);
    timer.SetInterval(50);
    EXPECT_EQ(clock.created, 1) << "the same value twice makes one timer";
    EXPECT_EQ(timer.Interval(), 50);
    EXPECT_NE(timer.TimerID(), 0u);
    clock.Advance(120);
    EXPECT_EQ(ticks, 2);

    timer.SetInterval(30); // another value: a new system timer replaces the old
    EXPECT_EQ(clock.created, 2);
    EXPECT_EQ(clock.killed, 1);
    EXPECT_EQ(clock.Running(), 1);
    clock.Advance(90);
    EXPECT_EQ(ticks, 5);

    timer.SetInterval(-5);
    EXPECT_EQ(timer.Interval(), 0);
    EXPECT_EQ(timer.TimerID(), 0u);
    EXPECT_EQ(clock.Running(), 0);
    clock.Advance(500);
    EXPECT_EQ(ticks, 5);
    timer.SetInterval(0); // stopping a stopped timer changes nothing
    EXPECT_EQ(clock.killed, 2);

    {
        CTimer shortLived;
        shortLived.SetInterval(10);
        EXPECT_EQ(clock.Running(), 1);
    }
    EXPECT_EQ(clock.Running(), 0) << "a destroyed timer stops";
    EXPECT_EQ(FiledTimers(), 0);
}

TEST(TimerTest, PoolSlotsAndHighWaterMark) {
    FakeClock clock;
    const int markBefore = TimerHighWaterMark();
    auto a = std::make_unique<CTimer>(), b = std::make_unique<CTimer>(), c = std::make_unique<CTimer>();
    a->SetInterval(10);
    b->SetInterval(10);
    c->SetInterval(10);
    EXPECT_EQ(TimerInSlot(1), a.get());
    EXPECT_EQ(TimerInSlot(3), c.get());
    EXPECT_GE(TimerHighWaterMark(), std::max(markBefore, 3));
    const int mark = TimerHighWaterMark();
    a.reset();
    EXPECT_EQ(TimerInSlot(1), nullptr);
    CTimer d;
    d.SetInterval(20);
    EXPECT_EQ(TimerInSlot(1), &d) << "the first empty slot is used again";
    b.reset();
    c.reset();
    EXPECT_EQ(TimerHighWaterMark(), mark) << "the mark never shrinks";

    // A tick of an identifier that no filed timer has does nothing.
    TimerTick(999999);
}

TEST(TimerTest, AFullPoolAndARefusedSystemTimerAreErrorsThatLeaveNoTimerBehind) {
    FakeClock clock;
    std::vector<std::unique_ptr<CTimer>> timers;
    for (int i = 0; i < kTimerSlots; ++i) {
        timers.push_back(std::make_unique<CTimer>());
        timers.back()->SetInterval(100);
    }
    CTimer extra;
    int code = 0;
    try {
        extra.SetInterval(100);
    } catch (const AppearanceError& e) {
        code = e.Code();
    }
    EXPECT_EQ(code, 13651);
    EXPECT_EQ(extra.Interval(), 0);
    EXPECT_EQ(extra.TimerID(), 0u);
    EXPECT_EQ(clock.Running(), kTimerSlots) << "the system timer of the refused one is killed";
    EXPECT_EQ(TimerHighWaterMark(), kTimerSlots);
    timers.clear();

    clock.refuse = true;
    code = 0;
    try {
        extra.SetInterval(100);
    } catch (const AppearanceError& e) {
        code = e.Code();
    }
    EXPECT_EQ(code, 13652);
    EXPECT_EQ(extra.Interval(), 0);
    EXPECT_EQ(FiledTimers(), 0);
}

TEST(MemDCTest, OnlyGrows) {
    cMemDC dc;
    Surface picture(30, 10, 0xFF123456u);
    dc.CreateFromPicture(picture);
    EXPECT_EQ(dc.Width(), 30);
    EXPECT_EQ(dc.Height(), 10);
    EXPECT_EQ(dc.hdc().Pixel(29, 9), 0x123456u);

    dc.hdc().SetPixel(0, 0, 0xABCDEF);
    dc.SetWidth(20);
    dc.SetHeight(10);
    EXPECT_EQ(dc.hdc().Pixel(0, 0), 0xABCDEFu) << "a size no larger keeps the picture";

    Surface smaller(5, 5, 0xFF010203u);
    dc.CreateFromPicture(smaller);
    EXPECT_EQ(dc.Width(), 30);
    EXPECT_EQ(dc.Height(), 10);
    EXPECT_EQ(dc.hdc().Pixel(4, 4), 0x010203u);
    EXPECT_EQ(dc.hdc().Pixel(20, 5), 0x123456u);

    dc.SetHeight(12); // larger: recreated, content lost
    EXPECT_EQ(dc.Height(), 12);
    EXPECT_EQ(dc.Width(), 30);
    EXPECT_EQ(dc.hdc().Pixel(20, 5), 0u);
}

} // namespace
} // namespace pool

#pragma once
// The rotation frames of the racks of a network match. The host draws them
// and sends them ahead, so both machines rack the same balls in the same
// frames; a rack takes its sixteen frames from the deck instead of from the
// screen's random numbers.

#include <cstddef>
#include <deque>

#include "network/Protocol.h"
#include "platform/Screen.h"

namespace pool::net {

class RackDeck {
  public:
    // Two racks' frames at most wait on a guest: the next one, and the one
    // after it that the host sent when it racked first.
    static constexpr size_t kMaxFrames = 2 * kBallCount;

    void Replace(const RackFrames& frames);
    // False, changing nothing, when the deck would hold more than kMaxFrames.
    bool Add(const RackFrames& frames);
    void Clear() { frames_.clear(); }
    size_t Left() const { return frames_.size(); }
    // The next rack's frames; zeros for what the deck does not hold.
    RackFrames Front() const;
    // The next frame as a uniform value that a rack turns back into it, or
    // `fallback`'s own random value when the deck is empty.
    double NextUniform(Screen& fallback);
    // Sixteen fresh frames from a screen's random values, as a rack draws them.
    static RackFrames Draw(Screen& source);

  private:
    std::deque<uint8_t> frames_;
};

// A screen that deals a deck's frames as its random values and hands
// everything else to the screen under it.
class DealingScreen final : public Screen {
  public:
    DealingScreen(Screen& under, RackDeck& deck) : under_(&under), deck_(deck) {}
    void SetUnder(Screen& under) { under_ = &under; }
    Screen& Under() const { return *under_; }

    MessageAnswer MessageBox(const std::string& text, const std::string& title, MessageIcon icon,
                             MessageButtons buttons) override {
        return under_->MessageBox(text, title, icon, buttons);
    }
    void PassEvents() override { under_->PassEvents(); }
    void WaitForNextStep() override { under_->WaitForNextStep(); }
    void Repaint(RepaintArea area) override { under_->Repaint(area); }
    void SetTableCursor(bool placementCursor) override { under_->SetTableCursor(placementCursor); }
    double Random() override { return deck_.NextUniform(*under_); }
    void SeedRandomFromClock() override { under_->SeedRandomFromClock(); }

  private:
    Screen* under_;
    RackDeck& deck_;
};

} // namespace pool::net

/*
 * Keeps the one pointer through which the engine reaches its window, and a built-in stand-by that
 * answers without drawing or waiting.
 */
#include "platform/Screen.h"

#include <random>

namespace pool {

namespace {

class SilentScreen final : public Screen {
  public:
    MessageAnswer MessageBox(const std::string&, const std::string&, MessageIcon,
                             MessageButtons buttons) override {
        return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
    }
    void PassEvents() override {}
    void WaitForNextStep() override {}
    void Repaint(RepaintArea) override {}
    void SetTableCursor(bool) override {}
    double Random() override { return std::uniform_real_distribution<double>(0.0, 1.0)(engine_); }
    void SeedRandomFromClock() override {}

  private:
    // The seed is fixed and SeedRandomFromClock leaves it alone, so each run draws the same
    // sequence.
    std::mt19937_64 engine_{12345};
};

SilentScreen silentScreen;
Screen* currentScreen = &silentScreen;

} // namespace

Screen& TheScreen() {
    return *currentScreen;
}

void SetScreen(Screen* screen) {
    // The pointer is borrowed: install null before destroying a screen.
    currentScreen = screen ? screen : &silentScreen;
}

} // namespace pool

#pragma once

#include <QElapsedTimer>
#include <random>

#include "platform/Screen.h"

class QWidget;

namespace pool {

class DeskWindow;

// Steps of a running shot shown per second.
inline constexpr int kShotStepsPerSecond = 200;

// The screen of the real window: Qt message boxes, the event loop, repaints
// of the table window and a paced shot.
class QtScreen final : public Screen {
  public:
    explicit QtScreen(DeskWindow* window);

    MessageAnswer MessageBox(const std::string& text, const std::string& title, MessageIcon icon,
                             MessageButtons buttons) override;
    void PassEvents() override;
    void WaitForNextStep() override;
    void Repaint(RepaintArea area) override;
    void SetTableCursor(bool placementCursor) override;
    double Random() override;
    void SeedRandomFromClock() override;

    // Forgets the pace of the last shot; the next step starts a new one.
    void RestartPace();

  private:
    DeskWindow* window_;
    std::mt19937_64 engine_;
    QElapsedTimer paceClock_;
    qint64 nextDeadlineNs_ = 0;
};

} // namespace pool

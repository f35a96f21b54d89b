#include "window/qt/QtScreen.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <chrono>
#include <thread>

#include "table/GameState.h"
#include "window/qt/DeskWindow.h"

namespace pool {

QtScreen::QtScreen(DeskWindow* window) : window_(window), engine_(std::random_device{}()) {}

MessageAnswer QtScreen::MessageBox(const std::string& text, const std::string& title, MessageIcon icon,
                                   MessageButtons buttons) {
    // A box asked for by a dialog that stays on top must come up above it.
    QWidget* owner = QApplication::activeWindow();
    if (!owner || !owner->isVisible())
        owner = window_;
    QMessageBox box(owner);
    if (owner && (owner->windowFlags() & Qt::WindowStaysOnTopHint))
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.setWindowTitle(QString::fromStdString(title.empty() ? std::string(kApplicationTitle) : title));
    box.setText(QString::fromStdString(text));
    box.setIcon(icon == MessageIcon::Exclamation ? QMessageBox::Warning
                : icon == MessageIcon::Question  ? QMessageBox::Question
                                                 : QMessageBox::NoIcon);
    QAbstractButton* yes = nullptr;
    if (buttons == MessageButtons::YesNo) {
        yes = box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
        box.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
    } else {
        box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    }
    if (owner == window_ && game.GameActive && window_->isVisible()) {
        // Over the score panel, under the table: the balls stay in view
        // while the player answers (the push-out questions need them most).
        box.adjustSize();
        const QWidget* client = window_->Client();
        const QPoint panel = client->mapToGlobal(QPoint((DeskClient::kWidth - box.width()) / 2, 419));
        box.move(panel);
    }
    box.exec();
    if (buttons == MessageButtons::YesNo)
        return box.clickedButton() == yes ? MessageAnswer::Yes : MessageAnswer::No;
    return MessageAnswer::Ok;
}

void QtScreen::PassEvents() {
    QApplication::processEvents(QEventLoop::AllEvents);
}

void QtScreen::RestartPace() {
    nextDeadlineNs_ = 0;
}

void QtScreen::WaitForNextStep() {
    // Absolute deadlines on a monotonic clock, so the pace never drifts and the
    // loop sleeps instead of spinning.
    constexpr qint64 kStepNs = 1'000'000'000LL / kShotStepsPerSecond;
    if (!paceClock_.isValid())
        paceClock_.start();
    const qint64 now = paceClock_.nsecsElapsed();
    if (nextDeadlineNs_ == 0 || now - nextDeadlineNs_ > 100 * kStepNs)
        nextDeadlineNs_ = now; // first step of a shot, or after a long stall
    nextDeadlineNs_ += kStepNs;
    const qint64 wait = nextDeadlineNs_ - now;
    if (wait > 0)
        std::this_thread::sleep_for(std::chrono::nanoseconds(wait));
}

void QtScreen::Repaint(RepaintArea area) {
    if (window_)
        window_->RepaintArea(area);
}

void QtScreen::SetTableCursor(bool placementCursor) {
    if (window_)
        window_->SetTableCursor(placementCursor);
}

double QtScreen::Random() {
    return std::uniform_real_distribution<double>(0.0, 1.0)(engine_);
}

void QtScreen::SeedRandomFromClock() {
    // One engine seeded once gives uniform frames; seeding again from the
    // clock before every draw adds nothing.
}

} // namespace pool

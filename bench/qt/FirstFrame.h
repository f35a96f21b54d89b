#pragma once
// The moment a start-up benchmark's window has shown its first frame.

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace pool {

inline long long SteadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Once `window` has been exposed and painted for the first time, prints the
// nanoseconds since `startNs` on the steady clock and ends the process.
inline void ReportFirstFrame(QWidget* window, long long startNs) {
    class Watch final : public QObject {
      public:
        Watch(QWidget* window, long long startNs) : QObject(window), window_(window), startNs_(startNs) {
            qApp->installEventFilter(this);
        }
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (!seen_ && event->type() == QEvent::Expose && watched == window_->windowHandle() &&
                window_->windowHandle()->isExposed()) {
                seen_ = true;
                // The expose paints and flushes the window before the loop turns again.
                QTimer::singleShot(0, [startNs = startNs_] {
                    std::printf("%lld\n", SteadyNowNs() - startNs);
                    std::fflush(stdout);
                    std::_Exit(0);
                });
            }
            return false;
        }

      private:
        QWidget* window_;
        long long startNs_;
        bool seen_ = false;
    };
    new Watch(window, startNs);
}

} // namespace pool

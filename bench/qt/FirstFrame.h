#pragma once
// The moment a start-up benchmark's window is on the screen: its first
// expose has been painted and flushed, and the X server has taken every
// request up to then (one round trip).

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <xcb/xcb.h>

namespace pool {

inline long long SteadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Once `window` has shown its first frame, prints the nanoseconds since
// `startNs` on the steady clock and ends the process.
inline void ReportFirstFrame(QWidget* window, long long startNs) {
    class Watch final : public QObject {
      public:
        Watch(QWidget* window, long long startNs) : QObject(window), window_(window), startNs_(startNs) {
            qApp->installEventFilter(this);
        }
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (inside_ || event->type() != QEvent::Expose || watched != window_->windowHandle() ||
                !window_->windowHandle()->isExposed())
                return false;
            // The window paints and flushes its first expose right here.
            inside_ = true;
            QCoreApplication::sendEvent(watched, event);
            if (auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>()) {
                xcb_connection_t* c = x11->connection();
                std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
            }
            std::printf("%lld\n", SteadyNowNs() - startNs_);
            std::fflush(stdout);
            std::_Exit(0);
        }

      private:
        QWidget* window_;
        long long startNs_;
        bool inside_ = false;
    };
    new Watch(window, startNs);
}

} // namespace pool

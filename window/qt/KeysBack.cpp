#include "window/qt/KeysBack.h"

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace pool {

namespace {

// Windows that take part: the table, dialogs, message boxes; never menus,
// drop-down lists or tips.
bool TakesKeys(const QObject* object) {
    if (!object->isWidgetType())
        return false;
    const auto* w = static_cast<const QWidget*>(object);
    if (!w->isWindow())
        return false;
    const Qt::WindowType type = w->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen && type != Qt::Desktop;
}

class KeysBack final : public QObject {
  public:
    explicit KeysBack(QWidget* table) : QObject(table), table_(table) { qApp->installEventFilter(this); }
    ~KeysBack() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && TakesKeys(watched)) {
            auto* window = static_cast<QWidget*>(watched);
            shown_.removeAll(window);
            shown_.removeAll(nullptr);
            if (event->type() == QEvent::Show)
                shown_.append(window);
            else if (window != table_)
                // Once the window system has taken it off the screen.
                QTimer::singleShot(0, this, [this] { GiveBack(); });
        }
        return false;
    }

  private:
    void GiveBack() {
        const QWidget* active = QApplication::activeWindow();
        if (active && active->isVisible())
            return; // somebody has the keys
        QWidget* next = table_;
        for (auto it = shown_.crbegin(); it != shown_.crend(); ++it)
            if (*it && (*it)->isVisible() && !(*it)->isMinimized()) {
                next = *it;
                break;
            }
        if (next && next->isVisible())
            next->activateWindow();
    }

    QPointer<QWidget> table_;
    QList<QPointer<QWidget>> shown_; // in the order they came up
};

} // namespace

void HandKeysBackAfterDialogs(QWidget* table) {
    new KeysBack(table);
}

} // namespace pool

#pragma once
// The shot log in the table window: 练习模式 and 再练一次 in the game menu;
// take-back, redo and the replays with their keys in the control menu; the
// balls of the practice table dragged with the mouse. While a replay runs,
// every item that could change the match is disabled, and closing the window
// ends the replay first.

#include <QAction>
#include <QHash>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QPoint>
#include <QWidget>
#include <functional>

namespace pool {

class ShotHistoryMenus : public QObject {
    Q_OBJECT

  public:
    struct Places {
        QWidget* window = nullptr;
        QMenuBar* menuBar = nullptr;
        QMenu* gameMenu = nullptr;    // 练习模式 and 再练一次 go in here ...
        QAction* after = nullptr;     // ... right after this item
        QMenu* controlMenu = nullptr; // take-back, redo and replay at its end
        QWidget* table = nullptr;     // the widget that shows the table picture
        QPoint tableOrigin;           // where the table picture starts on it
        // Each new item, by name, for the window's list of items.
        std::function<void(const QString& name, QAction* action)> remember;
        // Called before a replay starts: a fresh pace for the screen.
        std::function<void()> beforeReplay;
    };

    explicit ShotHistoryMenus(const Places& places);
    ~ShotHistoryMenus() override;

    // The items enabled as the match allows now.
    void Refresh();
    QAction* Item(const QString& name) const { return items_.value(name, nullptr); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QAction* Add(QMenu* menu, QAction* before, const char* name, const char* caption, const char* shortcut,
                 const std::function<void()>& command);
    void RunReplay(const std::function<void()>& replay);
    bool TableMouse(QEvent* event);

    void OnPractice();

    Places places_;
    QHash<QString, QAction*> items_;
    bool closeAfterReplay_ = false;
    bool dragging_ = false;
};

} // namespace pool

#include "history/qt/HistoryMenus.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPointer>
#include <utility>
#include <vector>

#include "history/History.h"
#include "history/Practice.h"
#include "history/Replay.h"
#include "platform/Desk.h"
#include "platform/Screen.h"
#include "progress/PanelModel.h"
#include "progress/ProgressCompanion.h"

namespace pool {

namespace {

// The replay's own keys, and the items that never touch the match: these stay
// enabled while a replay runs.
bool KeepsDuringReplay(const QString& name) {
    static const QStringList kept = {"replaypause", "replaynext", "replayfast", "replaystop", "ipseek",
                                     "skinsetup",   "desinge",    "downskin",   "aboutgame"};
    return kept.contains(name);
}

void EveryItem(QMenu* menu, const std::function<void(QAction*)>& visit) {
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        if (QMenu* sub = action->menu())
            EveryItem(sub, visit);
        else
            visit(action);
    }
}

} // namespace

ShotHistoryMenus::ShotHistoryMenus(const Places& places) : QObject(places.window), places_(places) {
    // In the game menu, after the new-match item.
    QAction* before = nullptr;
    const QList<QAction*> game = places_.gameMenu->actions();
    const qsizetype at = game.indexOf(places_.after);
    if (at >= 0 && at + 1 < game.size())
        before = game[at + 1];
    Add(places_.gameMenu, before, "practice", "练习模式(&P)", "Ctrl+P", [this] { OnPractice(); });
    Add(places_.gameMenu, before, "practiceagain", "再练一次(&A)", "A", [] { PracticeAgain(); });

    QMenu* control = places_.controlMenu;
    control->addSeparator();
    Add(control, nullptr, "undoshot", "撤销上一杆(&Z)", "Ctrl+Z", [] { TakeBackShot(); });
    Add(control, nullptr, "redoshot", "重做一杆(&Y)", "Ctrl+Y", [] { RedoShot(); });
    control->addSeparator();
    Add(control, nullptr, "replayshot", "回放上一杆(&R)", "Ctrl+R",
        [this] { RunReplay([] { ReplayLastShot(ReplayPace::Normal); }); });
    Add(control, nullptr, "replayhalf", "半速回放上一杆", "Ctrl+Shift+R",
        [this] { RunReplay([] { ReplayLastShot(ReplayPace::Half); }); });
    Add(control, nullptr, "replaymatch", "回放整场比赛(&M)", "Ctrl+E",
        [this] { RunReplay([] { ReplayWholeMatch(); }); });
    Add(control, nullptr, "replaypause", "暂停/继续回放", "Space", [] { ToggleReplayPause(); });
    Add(control, nullptr, "replaynext", "回放下一杆", "N", [] { NextReplayShot(); });
    Add(control, nullptr, "replayfast", "快进回放", "F", [] { ToggleReplayFast(); });
    Add(control, nullptr, "replaystop", "结束回放", "Esc", [] { StopReplay(); });

    for (QMenu* menu : {places_.gameMenu, places_.controlMenu})
        connect(menu, &QMenu::aboutToShow, this, &ShotHistoryMenus::Refresh);
    places_.window->installEventFilter(this);
    if (places_.table)
        places_.table->installEventFilter(this);
    SetProgressCompanion(&ShotLogCompanion());
    SetHistoryChanged([this] { Refresh(); });
    Refresh();
}

ShotHistoryMenus::~ShotHistoryMenus() {
    SetHistoryChanged({});
    if (TheProgressCompanion() == &ShotLogCompanion())
        SetProgressCompanion(nullptr);
}

QAction* ShotHistoryMenus::Add(QMenu* menu, QAction* before, const char* name, const char* caption,
                               const char* shortcut, const std::function<void()>& command) {
    auto* action = new QAction(QString::fromUtf8(caption), menu);
    action->setObjectName(QString::fromUtf8(name));
    action->setShortcut(QKeySequence(QString::fromUtf8(shortcut)));
    action->setShortcutContext(Qt::WindowShortcut);
    menu->insertAction(before, action);
    connect(action, &QAction::triggered, this, command);
    items_.insert(action->objectName(), action);
    if (places_.remember)
        places_.remember(action->objectName(), action);
    return action;
}

void ShotHistoryMenus::Refresh() {
    const bool replay = ReplayRunning();
    const auto enable = [this](const char* name, bool enabled) {
        if (QAction* action = Item(QString::fromUtf8(name)))
            action->setEnabled(enabled);
    };
    enable("practice", !replay && LogCommandsAllowed());
    enable("practiceagain", CanPracticeAgain());
    enable("undoshot", CanTakeBack());
    enable("redoshot", CanRedoShot());
    for (const char* name : {"replayshot", "replayhalf", "replaymatch"})
        enable(name, CanReplay());
    for (const char* name : {"replaypause", "replaynext", "replayfast", "replaystop"})
        enable(name, replay);
}

void ShotHistoryMenus::OnPractice() {
    // A match under way is given up only after the same question a new match asks.
    if (HistoryBusy() || !MenuMayOpenPanel(kPanelNewMatch))
        return;
    StartPractice();
}

void ShotHistoryMenus::RunReplay(const std::function<void()>& replay) {
    if (!CanReplay())
        return;
    // Everything that could change the match waits until the replay is over.
    std::vector<std::pair<QPointer<QAction>, bool>> gated;
    for (QAction* top : places_.menuBar->actions())
        if (QMenu* menu = top->menu())
            EveryItem(menu, [&](QAction* action) {
                if (KeepsDuringReplay(action->objectName()))
                    return;
                gated.emplace_back(action, action->isEnabled());
                action->setEnabled(false);
            });
    if (places_.beforeReplay)
        places_.beforeReplay();
    replay();
    for (const auto& [action, enabled] : gated)
        if (action)
            action->setEnabled(enabled);
    Refresh();
    if (closeAfterReplay_) {
        closeAfterReplay_ = false;
        places_.window->close();
    }
}

bool ShotHistoryMenus::eventFilter(QObject* watched, QEvent* event) {
    if (watched == places_.window && event->type() == QEvent::Close && ReplayRunning()) {
        // The replay ends at once; the window closes when it has.
        StopReplay();
        closeAfterReplay_ = true;
        event->ignore();
        return true;
    }
    if (watched == places_.table && TableMouse(event))
        return true;
    return QObject::eventFilter(watched, event);
}

bool ShotHistoryMenus::TableMouse(QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPointF at = mouse->position() - QPointF(places_.tableOrigin);
    switch (type) {
    case QEvent::MouseButtonPress:
        if (mouse->button() != Qt::LeftButton || !PracticeTable() ||
            !QRectF(0, 0, kTableWidth, kTableHeight).contains(at) || !GrabBall(at.x(), at.y()))
            return false; // not a ball of the practice table: a click as always
        dragging_ = true;
        places_.table->setCursor(Qt::ClosedHandCursor);
        return true;
    case QEvent::MouseMove:
        if (!dragging_)
            return false;
        DragBallTo(at.x(), at.y());
        return true;
    default:
        if (!dragging_ || mouse->button() != Qt::LeftButton)
            return dragging_;
        dragging_ = false;
        DropBall(at.x(), at.y());
        TheScreen().SetTableCursor(desk.tableCursorPlacing);
        return true;
    }
}

} // namespace pool

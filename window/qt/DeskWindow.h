#pragma once
// The table window `desk`: the table picture, the score panel, the precision
// buttons, the strength meter, the route-length box, the status bar and the
// menus. It paints the Desk model and hands input to the game.

#include <QComboBox>
#include <QFontMetrics>
#include <QHash>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>
#include <array>
#include <memory>
#include <string>

#include "platform/Screen.h"

namespace pool {

class QtScreen;
class DeskClient;
class QtNcWindow;
class ComputerPlayer;
class ShotSound;

class DeskWindow : public QWidget {
    Q_OBJECT

  public:
    explicit DeskWindow(QWidget* parent = nullptr);
    ~DeskWindow() override;

    // The window's caption, with its leading space.
    static QString Caption();

    // The menu item or top menu of that name ("newgame", "rtvfr", ...).
    QAction* Action(const QString& name) const;
    QList<QMenu*> TopMenus() const { return topMenus_; }
    QMenuBar* StandardMenuBar() const { return menuBar_; }
    DeskClient* Client() const { return client_; }
    QComboBox* RouteLengthBox() const { return combo1_; }
    QtScreen* Screen() const { return screen_.get(); }
    ComputerPlayer* Computer() const { return computer_; }

    void RepaintArea(pool::RepaintArea area);
    void SetTableCursor(bool placementCursor);

    // Places the client area inside the window: the standard caption and
    // menu bar use (0, menu bar height); the painted caption uses its margins.
    void SetClientMargins(int left, int top, int right, int bottom);

    // The window as the caption painter sees it (CaptionPainter attaches to it).
    QtNcWindow* CaptionWindow() const { return ncWindow_.get(); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // The table and its panel at their own pixels, in the middle of whatever
    // room the window gives them.
    void LayOutClient();
    void BuildMenus();
    void BuildAimAidMenu();
    // The route-length box shows the length of the route line in effect.
    void ShowRouteLengthInEffect();
    void OnKey(QKeyEvent* event, bool down);
    // W, A, S, D and C: the cue tip.
    void OnTipKey(int qtKey);
    // A key going down for the player at the table, from the keyboard or the
    // computer's hand; a stroke plays its whole shot in here.
    void PlayerKeyDown(int keyCode, bool repeat = false);
    // No dialog or message box is waiting for the person.
    bool TableFree() const;
    // The mouse on the table: the aim follows the pointer; a press, a pull
    // back and a release strike; the wheel turns by the fine step.
    void OnTablePointer(double x, double y);
    void OnTableReleased(double x, double y, bool leftButton);
    void OnTableWheel(int notches);
    // Before the break of eight-ball and nine-ball: this player may put the
    // cue ball anywhere behind the head string.
    bool BreakerMayMoveCueBall() const;

    // Menu commands.
    void OnNewGame();
    void OnOpenOldGame();
    void OnSaveGame();
    void OnQuit();
    void OnLineOpen();
    void OnOnlinePlay();
    void OnCloseLink();
    void OnIpSeek();
    void OnSkinSetup();
    void OnDownSkin();
    void OnAboutGame();
    void OnHint();

  public:
    // The aim a hint turned to is kept from the pointer.
    bool AimHeldForHint() const { return aimHeldForHint_; }

  private:
    std::unique_ptr<QtScreen> screen_;
    QMenuBar* menuBar_ = nullptr;
    QList<QMenu*> topMenus_;
    QHash<QString, QAction*> actions_;
    DeskClient* client_ = nullptr;
    QWidget* surround_ = nullptr; // the window's colour around the client
    QMargins frame_;              // what the caption, menu bar and borders take
    QSize fittedSize_;            // the window's size with no room to spare
    QComboBox* combo1_ = nullptr;
    bool closeAfterShot_ = false;
    ComputerPlayer* computer_ = nullptr;
    std::unique_ptr<QtNcWindow> ncWindow_;
    std::unique_ptr<ShotSound> shotSound_;
    // A stroke being pulled back with the mouse, from this table point.
    bool pulling_ = false;
    double pullFromX_ = 0;
    double pullFromY_ = 0;
    // The cue ball taken up before the break, to be put down on release.
    bool placingBeforeBreak_ = false;
    // The hint's aim stays while the pointer moves (until a key, the wheel
    // or a stroke).
    bool aimHeldForHint_ = false;
    double heldCueX_ = 0;
    double heldCueY_ = 0;
};

// The client area: paints the table, the panel and the status bar from the
// Desk model, and takes the clicks on the table and the precision buttons.
class DeskClient : public QWidget {
    Q_OBJECT

  public:
    explicit DeskClient(QWidget* parent = nullptr);

    static constexpr int kWidth = 778;
    static constexpr int kHeight = 520;
    static constexpr QPoint kTableOrigin{2, 1};

    // The left edges of the status bar's seven fields and the bar's end, for
    // the texts they show: every text whole when the bar can hold them all.
    static std::array<int, 8> StatusFieldEdges(const QFontMetrics& metrics,
                                               const std::array<std::string, 7>& texts);

  signals:
    void tablePressed(double x, double y);
    // The pointer moved (anywhere, while a button is held; over the table otherwise).
    void tablePointerMoved(double x, double y);
    void tableReleased(double x, double y, bool leftButton);
    // Wheel notches over the table, away from the player positive.
    void tableWheel(int notches);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    int wheelEighths_ = 0; // a fine wheel's turn not yet a whole notch
};

} // namespace pool

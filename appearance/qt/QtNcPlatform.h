#pragma once
// The desktop services of the caption machinery on Qt: the mouse, text in a
// font, the menus of a QMenuBar and its QMenus as numbered menus, popups
// whose entries the menu bar draws itself, the two hooks on an application
// event filter, and timers.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QProxyStyle>
#include <QWidget>
#include <vector>

#include "appearance/NcPlatform.h"
#include "appearance/Timer.h"

class QMenu;
class QPainter;
class QTimer;

namespace pool {

class QtNcPlatform final : public QObject, public NcPlatform, public TimerBackend {
    Q_OBJECT

  public:
    // Installs the Qt platform and timers once; they live as long as the application.
    static QtNcPlatform& Install();

    // NcPlatform
    Point CursorPos() override;
    void MoveCursorBy(int dx, int dy) override;
    bool LeftButtonDown() override;
    bool ControlDown() override;
    bool StartSystemMove(Handle hwnd) override;
    void PassEvents() override;
    void Sleep(int milliseconds) override;
    int PixelsPerInchY() override;
    int CaptionHeightMetric() override;
    int ScreenWidth() override;
    ColorRef SysColor(int index) override;
    TextSize MeasureText(const LogFont& font, std::string_view text, unsigned format) override;
    void DrawText(Surface& target, const LogFont& font, std::string_view text, const Rect& rect,
                  ColorRef colour, unsigned format) override;
    bool IsMenu(MenuHandle menu) override;
    int MenuItemCount(MenuHandle menu) override;
    bool GetMenuItem(MenuHandle menu, int position, MenuItemInfo& info) override;
    bool SetMenuItem(MenuHandle menu, int position, const MenuItemInfo& info) override;
    MenuHandle SubMenu(MenuHandle menu, int position) override;
    void TrackPopupMenu(MenuHandle menu, unsigned flags, int x, int y, Handle owner,
                        const Rect& exclude) override;
    void SetKeyboardHook(bool installed) override;
    void SetMenuFilter(bool installed) override;

    // TimerBackend
    unsigned SetTimer(int intervalMs) override;
    void KillTimer(unsigned id) override;

    // A menu bar or menu as a numbered menu, and back.
    MenuHandle HandleOf(QWidget* menu);
    QWidget* MenuWidget(MenuHandle handle) const;
    // The window that gets the messages of a popup being tracked; 0 for none.
    Handle OwnerOf(const QWidget* menu) const;

    // The font of a LogFont.
    static QFont ToQFont(const LogFont& font);
    // Text as DrawText lays it out, clipped to clip as well.
    static void PaintText(QPainter& painter, const LogFont& font, std::string_view text, const Rect& rect,
                          const Rect& clip, ColorRef colour, unsigned format);
    // The text runs of a picture shown with its top-left corner at `at`.
    static void DrawTextRuns(QPainter& painter, const Surface& picture, QPoint at);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    explicit QtNcPlatform(QObject* parent);
    ~QtNcPlatform() override;
    void UpdateFilter();
    bool KeyboardHookEvent(QEvent* event);
    bool PopupEvent(QMenu* menu, QEvent* event);

    QHash<QWidget*, MenuHandle> handles_;
    QHash<MenuHandle, QPointer<QWidget>> widgets_;
    MenuHandle nextHandle_ = 0x20000;
    struct Tracking {
        QPointer<QMenu> menu;
        Handle owner = 0;
    };
    std::vector<Tracking> tracking_;
    bool keyboardHook_ = false;
    bool menuFilter_ = false;
    bool filterInstalled_ = false;
    const QEvent* lastKeyEvent_ = nullptr;
    quint64 lastKeyTimestamp_ = 0;
    QHash<unsigned, QTimer*> timers_;
    unsigned nextTimerId_ = 0;
};

// The style of popups whose entries the menu bar draws: their measure and
// draw requests go to the owner window as WM_MEASUREITEM and WM_DRAWITEM.
class OwnerDrawMenuStyle final : public QProxyStyle {
    Q_OBJECT

  public:
    static OwnerDrawMenuStyle* Instance();

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;

  private:
    OwnerDrawMenuStyle();
};

// The item data of an entry drawn by the menu bar, read from the text it
// carries meanwhile; 0 for an ordinary entry.
std::intptr_t OwnerDrawData(const QString& text);

} // namespace pool

#pragma once
// What the caption machinery needs from the desktop beyond the window itself:
// the mouse, the event queue, screen metrics, system colours, text in a font,
// menus and their modal popups, and the switches of the two hooks. The Qt
// build implements it; tests use a fake.

#include <string>
#include <string_view>

#include "appearance/NcWindow.h"

namespace pool {

// A font as the drawing routines take it: a negative height is the character
// height in pixels, a positive one the cell height.
struct LogFont {
    std::string faceName;
    int height = 0;
    int weight = 400; // 400 normal, 700 bold
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    bool operator==(const LogFont&) const = default;
};

struct TextSize {
    int cx = 0;
    int cy = 0;
};

// Text formats.
inline constexpr unsigned DT_LEFT = 0x0000;
inline constexpr unsigned DT_VCENTER = 0x0004;
inline constexpr unsigned DT_SINGLELINE = 0x0020;
inline constexpr unsigned DT_NOPREFIX = 0x0800;
inline constexpr unsigned DT_END_ELLIPSIS = 0x8000;

// System colours.
inline constexpr int COLOR_ACTIVECAPTION = 2;
inline constexpr int COLOR_INACTIVECAPTION = 3;
inline constexpr int COLOR_CAPTIONTEXT = 9;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_BTNSHADOW = 16;
inline constexpr int COLOR_3DDKSHADOW = 21;
inline constexpr int COLOR_3DHILIGHT = 20;
inline constexpr int COLOR_3DLIGHT = 22;

struct MenuItemInfo {
    unsigned type = MFT_STRING;
    unsigned state = 0;
    MenuHandle subMenu = 0;
    std::intptr_t itemData = 0;
    std::string text; // with "&" before the accelerator and a tab before the shortcut text
};

struct MeasureItemStruct {
    unsigned ctlType = ODT_MENU;
    unsigned itemID = 0;
    int itemWidth = 0;
    int itemHeight = 0;
    std::intptr_t itemData = 0;
};

struct DrawItemStruct {
    unsigned ctlType = ODT_MENU;
    unsigned itemID = 0;
    unsigned itemState = 0; // ODS_...
    MenuHandle hwndItem = 0;
    Surface* hDC = nullptr;
    Rect rcItem;
    std::intptr_t itemData = 0;
};

class NcPlatform {
  public:
    virtual ~NcPlatform() = default;

    // Mouse and keyboard.
    virtual Point CursorPos() = 0;
    virtual void MoveCursorBy(int dx, int dy) = 0;
    virtual bool LeftButtonDown() = 0;
    virtual bool ControlDown() = 0;
    // Hands the window to the desktop's own move by mouse; false when the
    // desktop cannot (the program then moves the window itself).
    virtual bool StartSystemMove(Handle hwnd) = 0;

    // The event queue.
    virtual void PassEvents() = 0;
    virtual void Sleep(int milliseconds) = 0;

    // Screen.
    virtual int PixelsPerInchY() = 0;
    virtual int CaptionHeightMetric() = 0; // the desktop's own caption height
    virtual int ScreenWidth() = 0;
    virtual ColorRef SysColor(int index) = 0;

    // Text. Unless DT_NOPREFIX, "&" underlines the next character and is not shown.
    virtual TextSize MeasureText(const LogFont& font, std::string_view text, unsigned format) = 0;
    virtual void DrawText(Surface& target, const LogFont& font, std::string_view text, const Rect& rect,
                          ColorRef colour, unsigned format) = 0;

    // Menus.
    virtual bool IsMenu(MenuHandle menu) = 0;
    virtual int MenuItemCount(MenuHandle menu) = 0;
    virtual bool GetMenuItem(MenuHandle menu, int position, MenuItemInfo& info) = 0;
    virtual bool SetMenuItem(MenuHandle menu, int position, const MenuItemInfo& info) = 0;
    virtual MenuHandle SubMenu(MenuHandle menu, int position) = 0;
    // Opens the popup at (x, y) on the screen for the owner window and returns
    // when it closes; the owner gets the menu messages meanwhile.
    virtual void TrackPopupMenu(MenuHandle menu, unsigned flags, int x, int y, Handle owner,
                                const Rect& exclude) = 0;

    // Hooks: while switched on, the platform hands key events to
    // KeyboardHookProc and popup-menu events to MenuFilterProc (Hooks.h).
    virtual void SetKeyboardHook(bool installed) = 0;
    virtual void SetMenuFilter(bool installed) = 0;
};

// The platform in use; a silent one until the window system installs its own.
NcPlatform& Platform();
void SetNcPlatform(NcPlatform* platform);

// The colours of the classic desktop scheme for the COLOR_ indexes above.
ColorRef ClassicSysColor(int index);

// The character height of a font of `points` on this screen: -(points x
// pixels per inch / 72), rounded.
int FontHeightForPoints(int points);

} // namespace pool

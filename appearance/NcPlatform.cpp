#include "appearance/NcPlatform.h"

#include <cmath>

namespace pool {

namespace {

class SilentPlatform final : public NcPlatform {
  public:
    Point CursorPos() override { return {}; }
    void MoveCursorBy(int, int) override {}
    bool LeftButtonDown() override { return false; }
    bool ControlDown() override { return false; }
    // Claiming success makes DragWindow return without entering its own loop.
    bool StartSystemMove(Handle) override { return true; }
    void PassEvents() override {}
    void Sleep(int) override {}
    int PixelsPerInchY() override { return 96; }
    int CaptionHeightMetric() override { return 19; }
    int ScreenWidth() override { return 1024; }
    ColorRef SysColor(int index) override { return ClassicSysColor(index); }
    TextSize MeasureText(const LogFont&, std::string_view, unsigned) override { return {}; }
    void DrawText(Surface&, const LogFont&, std::string_view, const Rect&, ColorRef, unsigned) override {}
    bool IsMenu(MenuHandle) override { return false; }
    int MenuItemCount(MenuHandle) override { return 0; }
    bool GetMenuItem(MenuHandle, int, MenuItemInfo&) override { return false; }
    bool SetMenuItem(MenuHandle, int, const MenuItemInfo&) override { return false; }
    MenuHandle SubMenu(MenuHandle, int) override { return 0; }
    void TrackPopupMenu(MenuHandle, unsigned, int, int, Handle, const Rect&) override {}
    void SetKeyboardHook(bool) override {}
    void SetMenuFilter(bool) override {}
};

SilentPlatform silent;
NcPlatform* current = &silent;

} // namespace

NcPlatform& Platform() {
    return *current;
}
// Null brings back the silent platform. The object is not owned, so it must outlive its use or be
// replaced before it is destroyed.
void SetNcPlatform(NcPlatform* platform) {
    current = platform ? platform : &silent;
}

ColorRef ClassicSysColor(int index) {
    switch (index) {
    case COLOR_ACTIVECAPTION:
        return Rgb(0, 0, 128);
    case COLOR_INACTIVECAPTION:
    case COLOR_BTNSHADOW:
        return Rgb(128, 128, 128);
    case COLOR_CAPTIONTEXT:
    case COLOR_3DHILIGHT:
        return Rgb(255, 255, 255);
    case COLOR_BTNFACE:
    case COLOR_3DLIGHT:
        return Rgb(192, 192, 192);
    case COLOR_3DDKSHADOW:
    // Unknown indexes share black with the dark shadow.
    default:
        return Rgb(0, 0, 0);
    }
}

int FontHeightForPoints(int points) {
    return -static_cast<int>(std::lround(points * static_cast<double>(Platform().PixelsPerInchY()) / 72.0));
}

} // namespace pool

#pragma once
// The table window as the appearance routines and the painter see it, with no
// window system under it: a style, a rectangle, a menu and a surface to paint.

#include <cstdint>
#include <string>

#include "appearance/NcWindow.h"
#include "platform/Surface.h"

namespace pool::test {

class StandInWindow final : public NcWindow {
  public:
    StandInWindow(uint32_t style, Rect rect, bool active, MenuHandle menu)
        : style_(style), rect_(rect), active_(active), menu_(menu) {}

    LResult DefaultProc(unsigned, WParam, LParam) override { return 0; }
    uint32_t Style() const override { return style_; }
    void SetStyle(uint32_t style) override { style_ = style; }
    Rect WindowRect() const override { return rect_; }
    std::string Text() const override { return " 蓝鲸碧波—桌面台球"; }
    MenuHandle Menu() const override { return menu_; }
    void SetMenu(MenuHandle menu) override { menu_ = menu; }
    bool IsActive() const override { return active_; }
    void SetForeground() override {}
    void SetFocus() override {}
    void MoveTo(int, int) override {}
    Surface& WindowDC() override { return dc_; }
    void FlushNonClient() override {}
    void RedrawFrame() override {}
    void Refresh() override {}
    void PostMessage(unsigned, WParam, LParam) override {}

  protected:
    void ApplyFrame(int, int, int, int, bool) override {}

  private:
    uint32_t style_;
    Rect rect_;
    bool active_;
    MenuHandle menu_;
    Surface dc_{792, 526};
};

} // namespace pool::test

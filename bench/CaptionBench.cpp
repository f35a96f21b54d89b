// Painting the table window's caption, menu bar and frame: the work of every
// activation change, hover change and button press.
#include <benchmark/benchmark.h>

#include "appearance/NeoCaption.h"
#include "assets/Artwork.h"

namespace {

using namespace pool;

// The table window's outer band and nothing else.
class BandOnly : public NcWindow {
  public:
    LResult DefaultProc(unsigned, WParam, LParam) override { return 0; }
    uint32_t Style() const override { return WS_VISIBLE | WS_SYSMENU | WS_MINIMIZEBOX; }
    void SetStyle(uint32_t) override {}
    Rect WindowRect() const override { return {0, 0, 798, 578}; }
    std::string Text() const override { return " 蓝鲸碧波—桌面台球"; }
    MenuHandle Menu() const override { return 0; }
    void SetMenu(MenuHandle) override {}
    bool IsActive() const override { return true; }
    void SetForeground() override {}
    void SetFocus() override {}
    void MoveTo(int, int) override {}
    Surface& WindowDC() override { return dc_; }
    void FlushNonClient() override {}
    void RedrawFrame() override { SendMessage(hwnd(), WM_NCPAINT, 1, 0); }
    void Refresh() override {}
    void PostMessage(unsigned, WParam, LParam) override {}

  protected:
    void ApplyFrame(int, int, int, int, bool) override {}

  private:
    Surface dc_{798, 578};
};

void BM_PaintCaptionAndFrame(benchmark::State& state) {
    BandOnly window;
    cNeoCaption painter;
    ApplyDefaultLook(painter);
    painter.Attach(window, artwork::CaptionPicture(), artwork::BorderPicture(), kButtonWidth, kButtonHeight,
                   kActiveLeftEnd, kActiveRightStart, kActiveRightEnd, kInactiveOffset);
    WParam active = 1;
    for (auto _ : state) {
        // Alternate the active and the inactive caption, as focus changes do.
        SendMessage(window.hwnd(), WM_NCACTIVATE, active, 0);
        active = 1 - active;
        benchmark::DoNotOptimize(window.WindowDC().Data());
    }
    painter.Detach();
}
BENCHMARK(BM_PaintCaptionAndFrame);

} // namespace

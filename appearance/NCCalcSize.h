#pragma once
// The host of a painted outer band: takes over the window's non-client
// messages through the dispatcher and hands painting, hit testing and the
// caption buttons to its painter (an INCAreaModifier found through the
// window property "rumaCNCImplementation").

#include "appearance/Hooks.h"
#include "appearance/MemDC.h"
#include "appearance/NCAreaModifier.h"
#include "appearance/Subclass.h"

namespace pool {

inline constexpr const char* kImplementationProp = "rumaCNCImplementation";

// The hit code of point p (window coordinates) in a window of w x h with the
// margins l, t, r, b; captionMetric is the desktop's own caption height.
int ComputeHitTest(Point p, int w, int h, int l, int t, int r, int b, bool sizable, int captionMetric);

class cNCCalcSize : public ISubclass, public KeyboardHookClient {
  public:
    cNCCalcSize() = default;
    ~cNCCalcSize() override;
    cNCCalcSize(const cNCCalcSize&) = delete;
    cNCCalcSize& operator=(const cNCCalcSize&) = delete;

    void Attach(INCAreaModifier& iTo);
    void Detach();
    // Refreshes the window and makes the margins take effect.
    void Display(NcWindow& form);
    bool WindowActive() const { return windowActive_; }
    // Posts WM_SYSCOMMAND with eCmd to the window.
    void SysCommand(int eCmd);
    MenuHandle hMenu() const { return hMenu_; }
    INCAreaModifier* GetImplementation() const;
    int LastHitTest() const { return lastHitTest_; }
    // The hit code of a screen point, with the painter's say.
    int HitTestAt(Point screen);

    // ISubclass
    int MsgResponse() override;
    LResult WindowProc(Handle hwnd, unsigned iMsg, WParam wParam, LParam lParam) override;

    // KeyboardHookClient
    Handle ClientWindow() const override { return hwnd_; }
    bool AltKey(int vKey) override;

  private:
    NcWindow* Window() const { return FindNcWindow(hwnd_); }
    void Repaint();
    void DefaultNCPaint(NcWindow& window);
    void DragWindow();
    LResult OnNcLButtonDown(LParam lParam);
    std::vector<unsigned> Messages() const;

    Handle hwnd_ = 0;
    MenuHandle hMenu_ = 0;
    bool attached_ = false;
    bool windowActive_ = false;
    bool isMdiChild_ = false;
    bool inSetCursor_ = false;
    bool nudgeUpLeft_ = true;
    int left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
    int lastHitTest_ = HTCLIENT;
    cMemDC defaultSurface_;
};

} // namespace pool

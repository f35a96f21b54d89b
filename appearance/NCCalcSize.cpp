/*
 * Replaces a window's frame with margins whose sizes and painting come from an INCAreaModifier.
 * Attach copies the margins, subscribes to the window's messages and stores the painter's address
 * as a window property; WindowProc then answers those messages and finds the painter through that
 * property, drawing a plain frame in system colours when there is none. Because the margins are
 * read only in Attach, a painter whose sizes change needs a new Attach, and then Display to
 * recalculate the client area. The window is held by handle and looked up again after calls that
 * might have destroyed it.
 */
#include "appearance/NCCalcSize.h"

#include "appearance/NcDraw.h"
#include "appearance/NcPlatform.h"
#include "appearance/TextRuns.h"

namespace pool {

// The side margins are tested first, then the top and bottom strips, then the caption. The bottom
// margin b also serves as the thickness of the top sizing strip. With 200 x 100, margins 4, 23, 4,
// 4 and captionMetric 19, point (10, 12) misses every edge, lies within both caption limits (23
// and 4 + 19) and gives HTSYSMENU because 10 <= 19; (50, 12) gives HTCAPTION.
int ComputeHitTest(Point p, int w, int h, int l, int t, int r, int b, bool sizable, int captionMetric) {
    int code = HTCLIENT;
    if (p.x < 0 || p.y < 0 || p.x >= w || p.y >= h)
        return code;
    const auto edge = [&](int top, int bottom, int side) {
        // In a window that cannot be sized, a point in a side margin keeps HTCLIENT, even beside
        // the caption.
        if (!sizable)
            return;
        code = p.y <= b ? top : p.y >= h - b ? bottom : side;
    };
    if (p.x <= l) {
        edge(HTTOPLEFT, HTBOTTOMLEFT, HTLEFT);
    } else if (p.x >= w - r) {
        edge(HTTOPRIGHT, HTBOTTOMRIGHT, HTRIGHT);
    } else if (sizable && p.y <= b) {
        code = HTTOP;
    } else if (sizable && p.y >= h - b) {
        code = HTBOTTOM;
    } else if (p.y <= t && p.y <= b + captionMetric) {
        code = p.x <= captionMetric ? HTSYSMENU : HTCAPTION;
    }
    return code;
}

cNCCalcSize::~cNCCalcSize() {
    Detach();
}

// Attach and Detach both walk this list, so it must come out the same in both; isMdiChild_ may
// therefore change only while nothing is attached.
std::vector<unsigned> cNCCalcSize::Messages() const {
    std::vector<unsigned> messages = {WM_NCCALCSIZE,    WM_NCPAINT,      WM_NCACTIVATE,      WM_NCHITTEST,
                                      WM_NCLBUTTONDOWN, WM_NCLBUTTONUP,  WM_NCLBUTTONDBLCLK, WM_SETTEXT,
                                      WM_STYLECHANGED,  WM_SETCURSOR,    WM_INITMENU,        WM_INITMENUPOPUP,
                                      WM_ENTERMENULOOP, WM_EXITMENULOOP, WM_DESTROY};
    if (isMdiChild_)
        messages.push_back(WM_SIZE);
    return messages;
}

// The painter is not owned: only its address is kept, so it must live until Detach. Any earlier
// attachment is undone first, while hwnd_ and isMdiChild_ still describe the old window.
void cNCCalcSize::Attach(INCAreaModifier& iTo) {
    Detach();
    hwnd_ = iTo.hwnd();
    NcWindow* window = Window();
    if (window == nullptr)
        throw AppearanceError(kErrInvalidWindow);
    hMenu_ = window->Menu();
    isMdiChild_ = window->ParentClassName() == "MDIClient";
    left_ = iTo.GetLeftMarginWidth();
    top_ = iTo.GetTopMarginHeight();
    right_ = iTo.GetRightMarginWidth();
    bottom_ = iTo.GetBottomMarginHeight();
    // Set before the first AttachMessage because Detach returns at once without it, and the catch
    // block relies on Detach to undo a half-finished loop.
    attached_ = true;
    try {
        for (unsigned msg : Messages())
            AttachMessage(this, hwnd_, msg);
    } catch (...) {
        Detach();
        throw;
    }
    defaultSurface_.SetWidth(Platform().ScreenWidth());
    defaultSurface_.SetHeight(4 * top_);
    window->SetProp(kImplementationProp, reinterpret_cast<std::intptr_t>(&iTo));
    AttachKeyboardHook(this);
}

void cNCCalcSize::Detach() {
    if (!attached_)
        return;
    // Cleared first, so that a nested or repeated call finds nothing left to do.
    attached_ = false;
    DetachKeyboardHook(this);
    for (unsigned msg : Messages())
        DetachMessage(this, hwnd_, msg);
    // The window may already be gone, in which case its properties went with it.
    if (NcWindow* window = Window())
        window->RemoveProp(kImplementationProp);
}

// FrameChanged sends WM_NCCALCSIZE, which comes back to WindowProc while attached; that is where
// the margins enter the client rectangle.
void cNCCalcSize::Display(NcWindow& form) {
    form.Refresh();
    form.FrameChanged();
}

void cNCCalcSize::SysCommand(int eCmd) {
    if (NcWindow* window = Window())
        window->PostMessage(WM_SYSCOMMAND, eCmd, 0);
}

// Null when the window no longer exists or carries no property, so each caller has to check.
INCAreaModifier* cNCCalcSize::GetImplementation() const {
    const NcWindow* window = Window();
    return window ? reinterpret_cast<INCAreaModifier*>(window->GetProp(kImplementationProp)) : nullptr;
}

bool cNCCalcSize::AltKey(int vKey) {
    INCAreaModifier* painter = GetImplementation();
    return painter != nullptr && painter->AltKeyAccelerator(vKey);
}

// While WM_SETCURSOR is being forwarded the window's style lacks WS_VISIBLE, so redraws asked for
// by nested messages are dropped.
void cNCCalcSize::Repaint() {
    if (inSetCursor_)
        return;
    if (NcWindow* window = Window())
        window->RedrawFrame();
}

// The geometric code is only a proposal: the painter receives it by reference and may replace it,
// for instance over its own buttons.
int cNCCalcSize::HitTestAt(Point screen) {
    NcWindow* window = Window();
    if (window == nullptr)
        return HTCLIENT;
    const Rect wr = window->WindowRect();
    const Point p{screen.x - wr.left, screen.y - wr.top};
    int code = ComputeHitTest(p, wr.Width(), wr.Height(), left_, top_, right_, bottom_,
                              (window->Style() & WS_THICKFRAME) != 0, Platform().CaptionHeightMetric());
    if (INCAreaModifier* painter = GetImplementation()) {
        painter->HitTest(p.x, p.y, code);
        if (NcWindow* still = Window())
            still->FlushNonClient();
    }
    return code;
}

// The messages that WindowProc forwards itself through CallOldWindowProc all fall into the default
// group. Moving one of them to another group means revisiting its case, or the earlier procedure
// could run twice.
int cNCCalcSize::MsgResponse() {
    switch (CurrentMessage()) {
    case WM_NCCALCSIZE:
    case WM_NCACTIVATE:
    case WM_NCLBUTTONUP:
    case WM_DESTROY:
        return ResponseBefore;
    case WM_SIZE:
        return ResponseAfter;
    default:
        return ResponseConsume;
    }
}

LResult cNCCalcSize::WindowProc(Handle hwnd, unsigned iMsg, WParam wParam, LParam lParam) {
    NcWindow* window = Window();
    if (window == nullptr)
        return 0;
    switch (iMsg) {
    case WM_NCCALCSIZE: {
        // Without the flag, lParam does not point to an NcCalcSizeParams and must not be read as
        // one.
        if (wParam == 0)
            return 0;
        // The window's own handling has already made rects[0] its client
        // rectangle; the window rectangle is still in rects[1].
        auto* params = reinterpret_cast<NcCalcSizeParams*>(lParam);
        const Rect wr = params->rects[1];
        // A window rectangle (100, 50)-(500, 350) with margins 4, 23, 4, 4 (left, top, right,
        // bottom) yields the client rectangle (104, 73)-(496, 346).
        params->rects[0] = {wr.left + left_, wr.top + top_, wr.right - right_, wr.bottom - bottom_};
        params->ownFrame = true;
        return WVR_VALIDRECTS;
    }
    case WM_NCPAINT: {
        if (!window->IsVisible())
            return 0;
        const Rect wr = window->WindowRect();
        if (INCAreaModifier* painter = GetImplementation())
            painter->NCPaint(window->WindowDC(), 0, 0, wr.Width(), wr.Height());
        else
            DefaultNCPaint(*window);
        if (NcWindow* still = Window())
            still->FlushNonClient();
        return 0;
    }
    case WM_NCACTIVATE:
        // Stored before the repaint, since DefaultNCPaint picks the caption colour from it.
        windowActive_ = wParam != 0;
        Repaint();
        return 1;
    case WM_NCHITTEST: {
        const int code = HitTestAt(PointFromLParam(lParam));
        // The unaltered code is kept for LastHitTest and OnNcLButtonDown; only the answer to the
        // system turns HTMENU into HTCLIENT.
        lastHitTest_ = code;
        return code == HTMENU ? HTCLIENT : code;
    }
    case WM_NCLBUTTONDOWN:
        return OnNcLButtonDown(lParam);
    case WM_NCLBUTTONUP: {
        INCAreaModifier* painter = GetImplementation();
        if (painter == nullptr)
            return 0;
        const Rect wr = window->WindowRect();
        const Point p = PointFromLParam(lParam);
        const int x = p.x - wr.left, y = p.y - wr.top;
        bool pressed = false;
        painter->NCMouseDown(x, y, pressed, window->WindowDC(), 0, 0, wr.Width(), wr.Height());
        if (Window() != nullptr)
            painter->NCMouseUp(x, y, window->WindowDC(), 0, 0, wr.Width(), wr.Height());
        if (NcWindow* still = Window())
            still->FlushNonClient();
        return 0;
    }
    case WM_NCLBUTTONDBLCLK:
    case WM_SETTEXT:
    case WM_STYLECHANGED:
    case WM_INITMENU: {
        const LResult result = CallOldWindowProc(hwnd, iMsg, wParam, lParam);
        Repaint();
        return result;
    }
    case WM_SETCURSOR: {
        // The previous procedure draws no standard caption while the window
        // looks hidden to it.
        const uint32_t style = window->Style();
        window->SetStyle(style & ~WS_VISIBLE);
        inSetCursor_ = true;
        const LResult result = CallOldWindowProc(hwnd, iMsg, wParam, lParam);
        inSetCursor_ = false;
        if (NcWindow* still = Window()) {
            still->SetStyle(style);
            // Takes off a menu bar the window has at this point; hMenu_ still holds the handle
            // read in Attach.
            if (still->Menu() != 0)
                still->SetMenu(0);
        }
        return result;
    }
    case WM_INITMENUPOPUP: {
        const LResult result = CallOldWindowProc(hwnd, iMsg, wParam, lParam);
        Repaint();
        // A non-zero high word marks the window's system menu, which the painter is not told
        // about.
        if (HighWord(lParam) == 0)
            if (INCAreaModifier* painter = GetImplementation())
                painter->InitMenuPopup(wParam, lParam);
        return result;
    }
    case WM_ENTERMENULOOP:
    case WM_EXITMENULOOP: {
        const LResult result = CallOldWindowProc(hwnd, iMsg, wParam, lParam);
        Repaint();
        if (iMsg == WM_EXITMENULOOP)
            if (INCAreaModifier* painter = GetImplementation())
                painter->ExitMenuLoop();
        return result;
    }
    case WM_DESTROY:
        // Clears attached_ as well, so the Detach in the destructor later returns at once.
        Detach();
        return 0;
    // Arrives only for MDI children, as Messages subscribes to it for them alone.
    case WM_SIZE:
        Repaint();
        return 0;
    default:
        return 0;
    }
}

LResult cNCCalcSize::OnNcLButtonDown(LParam lParam) {
    // The cursor is nudged by one pixel, alternately up-left and down-right.
    Platform().MoveCursorBy(nudgeUpLeft_ ? -1 : 1, nudgeUpLeft_ ? -1 : 1);
    // Two presses cancel each other out: the first moves by (-1, -1), the next by (+1, +1), so the
    // pointer does not drift.
    nudgeUpLeft_ = !nudgeUpLeft_;
    const Point p = PointFromLParam(lParam);
    const int code = HitTestAt(p);
    NcWindow* window = Window();
    if (window == nullptr)
        return 0;
    if (lastHitTest_ == HTCAPTION) {
        // The fallback loop in DragWindow ends as soon as the window is not active, so an inactive
        // window has to be brought forward before the drag.
        if (!windowActive_)
            window->SetForeground();
        DragWindow();
        return 0;
    }
    INCAreaModifier* painter = GetImplementation();
    if (painter != nullptr) {
        const Rect wr = window->WindowRect();
        bool pressed = false;
        painter->NCMouseDown(p.x - wr.left, p.y - wr.top, pressed, window->WindowDC(), 0, 0, wr.Width(),
                             wr.Height());
        window->FlushNonClient();
        // A painter that sets pressed has used up the click; otherwise the earlier procedure gets
        // it with the freshly computed hit code.
        if (pressed)
            return 0;
    }
    CallOldWindowProc(hwnd_, WM_NCLBUTTONDOWN, code, lParam);
    Repaint();
    return 0;
}

// Returns at once if the desktop takes over the move. Otherwise it blocks and follows the cursor
// until the button is released, the window loses activation or it disappears.
void cNCCalcSize::DragWindow() {
    NcPlatform& platform = Platform();
    if (platform.StartSystemMove(hwnd_))
        return;
    Point last = platform.CursorPos();
    for (;;) {
        // Looked up on each turn because PassEvents can run code that destroys the window.
        NcWindow* window = Window();
        if (window == nullptr || !platform.LeftButtonDown() || !window->IsActive())
            return;
        const Point now = platform.CursorPos();
        if (!(now == last)) {
            const Rect wr = window->WindowRect();
            // Moves by the cursor's step since the last turn: with the left edge at 100 and the
            // cursor going from 300 to 307, the new left edge is 107.
            window->MoveTo(wr.left + now.x - last.x, wr.top + now.y - last.y);
            last = now;
        }
        platform.PassEvents();
        platform.Sleep(1);
    }
}

// The top band is composed off screen and copied in one go, which avoids flicker; the other three
// sides are filled directly. As in ComputeHitTest, bottom_ doubles as the height of the border
// above the caption.
void cNCCalcSize::DefaultNCPaint(NcWindow& window) {
    // A plain frame in the system colours: caption bar, frame and buttons.
    const Rect wr = window.WindowRect();
    const int w = wr.Width(), h = wr.Height();
    NcPlatform& platform = Platform();
    defaultSurface_.SetWidth(w);
    defaultSurface_.SetHeight(top_);
    Surface& bar = defaultSurface_.hdc();
    FillRect(bar, {0, 0, w, top_}, platform.SysColor(COLOR_BTNFACE));
    ForgetTextRuns(bar);
    const int captionBottom = std::min(top_, bottom_ + platform.CaptionHeightMetric());
    FillRect(bar, {left_, bottom_, w - right_, captionBottom},
             platform.SysColor(windowActive_ ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    LogFont font{"", FontHeightForPoints(8), 700};
    platform.DrawText(bar, font, window.Text(), {left_ + 4, bottom_, w - right_ - 40, captionBottom},
                      platform.SysColor(COLOR_CAPTIONTEXT),
                      DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    for (int k = 1; k <= 2; ++k) {
        // With w = 200 and right_ = 4 the buttons span x 176 to 192 and 158 to 174, a pitch of 18
        // with a gap of 2. The title's rectangle ends at 156, clear of both.
        const Rect button{w - right_ - 2 - 18 * k, bottom_ + 2, w - right_ - 2 - 18 * (k - 1) - 2,
                          captionBottom - 2};
        FillRect(bar, button, platform.SysColor(COLOR_BTNFACE));
        DrawEdge(bar, button, Edge::RaisedInner);
    }
    Surface& dc = window.WindowDC();
    ForgetTextRuns(dc); // the whole frame is painted afresh
    CopyWithText(dc, 0, 0, w, top_, bar, 0, 0);
    const ColorRef face = platform.SysColor(COLOR_BTNFACE);
    FillRect(dc, {0, top_, left_, h}, face);
    FillRect(dc, {w - right_, top_, w, h}, face);
    FillRect(dc, {0, h - bottom_, w, h}, face);
}

} // namespace pool

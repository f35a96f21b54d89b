/*
 * Paints a window's caption bar and frame from two pictures and turns mouse input on the caption
 * buttons into system commands. Attach stores the pictures and layout numbers, then creates a menu
 * bar and a host that is given this painter and the window. NCPaint builds the caption off screen,
 * and it also places the buttons, so HitTest, NCMouseDown and NCMouseUp work with the rectangles
 * of the last paint. The pressed flags link a mouse press to its release. Detach drops both
 * helpers and has the window compute its frame again.
 */
#include "appearance/NeoCaption.h"

#include <algorithm>

#include "appearance/MenuBar.h"
#include "appearance/NCCalcSize.h"
#include "appearance/NcDraw.h"
#include "appearance/TextRuns.h"
#include "platform/Desk.h"

namespace pool {

std::unique_ptr<cNeoCaption> CaptionPainter;

cNeoCaption::cNeoCaption() = default;

cNeoCaption::~cNeoCaption() {
    try {
        Detach();
    } catch (...) {
        // The window may be gone; nothing may leave a destructor.
    }
}

// Looked up by handle on each call instead of keeping a pointer, so callers must expect nullptr
// once the window is gone or the painter is detached.
NcWindow* cNeoCaption::Window() const {
    return FindNcWindow(hwnd_);
}

void cNeoCaption::Attach(NcWindow& window, const Surface& picCaption, const Surface& picBorder,
                         int lButtonWidth, int lButtonHeight, int lActiveLeftEnd, int lActiveRightStart,
                         int lActiveRightEnd, int lInactiveOffset) {
    window.LockUpdate(true);
    try {
        // Has to come before the assignments below, because Detach sets hwnd_ back to 0. It also
        // allows a second Attach with new pictures without a separate Detach.
        Detach();
        caption_.CreateFromPicture(picCaption);
        border_.CreateFromPicture(picBorder);
        captionHeight_ = picCaption.Height();
        borderSize_ = picBorder.Height();
        buttonWidth_ = lButtonWidth;
        buttonHeight_ = lButtonHeight;
        activeLeftEnd_ = lActiveLeftEnd;
        activeRightStart_ = lActiveRightStart;
        activeRightEnd_ = lActiveRightEnd;
        inactiveOffset_ = lInactiveOffset;
        hwnd_ = window.hwnd();

        menuBar_ = std::make_unique<cMenuBar>();
        menuBar_->Attach(hwnd_);
        menuBar_->SetMenuFont(MenuFont);
        // The menu colours are handed over only here, so a later change to them needs another
        // Attach. NCPaint, by contrast, reads the caption colours afresh each time.
        menuBar_->ActiveMenuColor = TranslateColor(ActiveMenuColor);
        menuBar_->ActiveMenuColorOver = TranslateColor(ActiveMenuColorOver);
        menuBar_->InActiveMenuColor = TranslateColor(InActiveMenuColor);
        menuBar_->MenuBackgroundColor = TranslateColor(MenuBackgroundColor);
        menuBar_->CaptionHeight = captionHeight_;

        host_ = std::make_unique<cNCCalcSize>();
        host_->Attach(*this);
        host_->Display(window);

        if (window.IsVisible()) {
            window.SetForeground();
            window.SetFocus();
            SendMessage(hwnd_, WM_NCACTIVATE, 1, 0);
        }
    } catch (...) {
        // Undoes a half-finished set-up, so after a failure Attached() is false and hwnd_ is 0.
        // The caller still gets the exception.
        Detach();
        window.LockUpdate(false);
        throw;
    }
    window.LockUpdate(false);
}

// Can be called when nothing is attached: both helpers are then null and handle 0 finds no window.
// The menu handle is read before the bar is destroyed, and the menu is back on the window before
// the frame is recomputed.
void cNeoCaption::Detach() {
    if (host_) {
        host_->Detach();
        host_.reset();
    }
    MenuHandle menu = 0;
    if (menuBar_) {
        menu = menuBar_->hMenu();
        menuBar_->Detach();
        menuBar_.reset();
    }
    if (NcWindow* window = Window()) {
        if (menu != 0)
            window->SetMenu(menu);
        window->FrameChanged();
    }
    closePressed_ = maxPressed_ = minPressed_ = false;
    hwnd_ = 0;
}

int cNeoCaption::GetTopMarginHeight() const {
    return captionHeight_;
}
int cNeoCaption::GetLeftMarginWidth() const {
    return borderSize_;
}
int cNeoCaption::GetRightMarginWidth() const {
    return borderSize_;
}
int cNeoCaption::GetBottomMarginHeight() const {
    return borderSize_;
}

Rect& cNeoCaption::ButtonRect(Button button) {
    return button == kClose ? closeRect_ : button == kMaximize ? maxRect_ : minRect_;
}

bool cNeoCaption::Present(Button button) const {
    return button == kClose ? hasClose_ : button == kMaximize ? hasMax_ : hasMin_;
}

bool& cNeoCaption::Pressed(Button button) {
    return button == kClose ? closePressed_ : button == kMaximize ? maxPressed_ : minPressed_;
}

// With the built-in numbers, a border size of 4 and the right piece at 400, left starts at 501.
// Close then spans 481 to 501, maximize 461 to 481 and minimize 441 to 461. Without a maximize
// button, minimize moves up into 461 to 481.
void cNeoCaption::LayOutButtons(uint32_t style, int rightPieceLeft) {
    const int rightWidth = activeRightEnd_ - activeRightStart_ + 1;
    int left = rightPieceLeft + rightWidth - borderSize_ + 4;
    hasClose_ = (style & WS_SYSMENU) != 0;
    hasMax_ = (style & WS_MAXIMIZEBOX) != 0;
    hasMin_ = (style & WS_MINIMIZEBOX) != 0;
    const auto at = [this](int x) { return Rect{x, 5, x + buttonWidth_ + 1, 5 + buttonHeight_}; };
    closeRect_ = maxRect_ = minRect_ = Rect{};
    if (hasClose_) {
        left -= buttonWidth_ + 1;
        closeRect_ = at(left);
    }
    const int maxLeft = hasMax_ ? left - (buttonWidth_ + 1) : left;
    if (hasMax_)
        maxRect_ = at(maxLeft);
    if (hasMin_)
        minRect_ = at(maxLeft - (buttonWidth_ + 1));
}

void cNeoCaption::DrawButton(Surface& hdc, Button button, bool pressed) {
    if (!Present(button))
        return;
    // With a right end of 240 and buttons 19 wide, the source columns are 241 for close, 259 for
    // restore, 278 for maximize and 297 for minimize. The pressed pictures lie one button height
    // below the normal ones.
    int column = activeRightEnd_ + 1; // close
    if (button == kMaximize) {
        const NcWindow* window = Window();
        const bool zoomed = window != nullptr && window->IsZoomed();
        column = activeRightEnd_ + (zoomed ? 1 : 2) * buttonWidth_;
    } else if (button == kMinimize) {
        column = activeRightEnd_ + 3 * buttonWidth_;
    }
    const Rect& r = ButtonRect(button);
    BitBlt(hdc, r.left, r.top, buttonWidth_, buttonHeight_, caption_.hdc(), column,
           pressed ? buttonHeight_ : 0, RasterOp::SrcCopy);
}

void cNeoCaption::NCPaint(Surface& hdc, int lLeft, int lTop, int lRight, int lBottom) {
    NcWindow* window = Window();
    if (window == nullptr || !host_)
        return;
    const int w = lRight - lLeft, h = lBottom - lTop;
    const int capH = captionHeight_, b = borderSize_;
    const bool active = host_->WindowActive();
    // The inactive caption pieces repeat the active layout further right in the same picture: with
    // an offset of 400 the left piece starts at column 400 and the right one at 540. The buttons
    // do not use this offset.
    const int o = active ? 0 : inactiveOffset_;
    const Surface& pic = caption_.hdc();

    // 1. The caption font.
    LogFont font = MakeLogFont(CaptionFont, active ? 700 : (CaptionFont.bold ? 700 : 400));
    // One column wider than the window, because the right piece ends at r + rightWidth, which is w
    // + 1.
    work_.SetWidth(w + 1);
    work_.SetHeight(capH);
    Surface& work = work_.hdc();
    ForgetTextRuns(work); // painted afresh below

    // 2. Left piece.
    BitBlt(work, 0, 0, activeLeftEnd_, capH, pic, o, 0, RasterOp::SrcCopy);
    // 3. Right piece.
    const int rightWidth = activeRightEnd_ - activeRightStart_ + 1;
    // With a right piece 101 wide, w = 500 gives r = 400. Below w = 201 the result would be under
    // 101, so r is held at 101 and the caption text is left out.
    int r = w - (rightWidth - 1);
    bool withText = true;
    if (r < rightWidth) {
        r = rightWidth;
        withText = false;
    }
    BitBlt(work, r, 0, rightWidth, capH, pic, o + activeRightStart_, 0, RasterOp::SrcCopy);
    // 4. Caption buttons, normal.
    LayOutButtons(window->Style(), r);
    for (Button button : {kClose, kMaximize, kMinimize})
        DrawButton(work, button, false);
    // 5. Middle tiles, the last one cut at r.
    const int tileLeft = activeLeftEnd_ + 1;
    // For example 140 - 90 + 2 = 52. With r = 400 the tiles start at 90, 142, 194, 246, 298 and
    // 350, and the last is cut to 50 columns.
    const int tileWidth = activeRightStart_ - activeLeftEnd_ + 2;
    for (int x = activeLeftEnd_; x < r; x += tileWidth)
        BitBlt(work, x, 0, std::min(tileWidth, r - x), capH, pic, o + tileLeft, 0, RasterOp::SrcCopy);
    // 6. Caption text.
    const std::string text = window->Text();
    if (withText && !text.empty()) {
        // Keeps the text in the upper half, above the menu bar: a caption height of 60 and a
        // border of 4 give rows 5 to 32.
        const Rect textRect{activeLeftEnd_ + 2, b + 1, w - 96, b + 1 + (capH - b - 2) / 2};
        Platform().DrawText(work, font, text, textRect,
                            TranslateColor(active ? ActiveCaptionColor : InActiveCaptionColor),
                            DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX | DT_LEFT);
    }
    // 7. Menu bar in the lower half.
    if (menuBar_) {
        LogFont barFont = font;
        barFont.weight = 400;
        menuBar_->Render(barFont, work, activeLeftEnd_, capH / 2, r - activeLeftEnd_, capH / 2, 2 - capH / 2);
    }
    // 8. The caption to the window, with the text kept as text on a scaled desktop.
    CopyWithText(hdc, lLeft, lTop, w, capH, work, 0, 0);

    // 9. The frame: the side columns doubled downwards, the bottom strip tile by tile.
    const Surface& border = border_.hdc();
    const int sideHeight = h - capH;
    // The test on b also keeps the doubling loop below finite, since a start value of 0 would
    // never grow.
    if (sideHeight > 0 && b > 0) {
        // The buffer serves twice, first for the two side columns next to each other and then for
        // the bottom strip, so it takes the larger size of both uses.
        frame_.SetWidth(std::max(2 * b, w));
        frame_.SetHeight(std::max(sideHeight, b));
        Surface& frame = frame_.hdc();
        BitBlt(frame, 0, 0, b, b, border, 0, 0, RasterOp::SrcCopy);
        BitBlt(frame, b, 0, b, b, border, 4 * b, 0, RasterOp::SrcCopy);
        // Each pass copies the rows already filled to just below them. With b = 4 and a side
        // height of 50, filled runs 4, 8, 16, 32, and the last pass copies only 18 rows.
        for (int filled = b; filled < sideHeight; filled *= 2)
            BitBlt(frame, 0, filled, 2 * b, std::min(filled, sideHeight - filled), frame, 0, 0,
                   RasterOp::SrcCopy);
        BitBlt(hdc, lLeft, lTop + capH, b, sideHeight, frame, 0, 0, RasterOp::SrcCopy);
        BitBlt(hdc, lLeft + w - b, lTop + capH, b, sideHeight, frame, b, 0, RasterOp::SrcCopy);

        // Overwrites the top rows of the same buffer, so the sides must already be on the window.
        // The corners follow the tiles and cover the overhang of the last one.
        for (int x = b; x < w - b; x += b)
            BitBlt(frame, x, 0, b, b, border, 3 * b, 0, RasterOp::SrcCopy);
        BitBlt(frame, 0, 0, b, b, border, 2 * b, 0, RasterOp::SrcCopy);
        BitBlt(frame, w - b, 0, b, b, border, 6 * b, 0, RasterOp::SrcCopy);
        BitBlt(hdc, lLeft, lTop + std::max(h - b, capH), w, b, frame, 0, 0, RasterOp::SrcCopy);
    }
}

// Writes eHitTest only on a hit; otherwise the caller's value stands. The fixed area near the top
// left and the buttons all report HTSYSMENU.
void cNeoCaption::HitTest(int x, int y, int& eHitTest) {
    const Point p{x, y};
    if (Rect{12, 11, 42, 43}.Contains(p))
        eHitTest = HTSYSMENU;
    for (Button button : {kClose, kMaximize, kMinimize})
        if (Present(button) && ButtonRect(button).Contains(p))
            eHitTest = HTSYSMENU;
    NcWindow* window = Window();
    if (window == nullptr)
        return;
    // A pressed button the pointer has left gets its normal picture back, while one still under
    // the pointer keeps the pressed picture. The flag itself stays set, so returning to the button
    // before release still triggers it.
    for (Button button : {kClose, kMaximize, kMinimize})
        if (Present(button) && Pressed(button) != ButtonRect(button).Contains(p))
            DrawButton(window->WindowDC(), button, false);
}

void cNeoCaption::NCMouseDown(int x, int y, bool& bHandled, Surface& hdc, int, int, int, int) {
    bHandled = false;
    for (Button button : {kClose, kMaximize, kMinimize})
        if (Present(button) && ButtonRect(button).Contains({x, y})) {
            DrawButton(hdc, button, true);
            Pressed(button) = true;
            bHandled = true;
        }
}

// A command needs press and release on the same button. Whatever the outcome, all buttons are then
// drawn normal and their flags cleared, so a press released elsewhere is forgotten.
void cNeoCaption::NCMouseUp(int x, int y, Surface& hdc, int, int, int, int) {
    int command = 0;
    for (Button button : {kClose, kMaximize, kMinimize})
        if (Present(button) && ButtonRect(button).Contains({x, y}) && Pressed(button)) {
            if (button == kClose)
                command = SC_CLOSE;
            else if (button == kMinimize)
                command = SC_MINIMIZE;
            else {
                const NcWindow* window = Window();
                command = window != nullptr && window->IsZoomed() ? SC_RESTORE : SC_MAXIMIZE;
            }
        }
    if (command != 0 && host_)
        host_->SysCommand(command);
    for (Button button : {kClose, kMaximize, kMinimize}) {
        DrawButton(hdc, button, false);
        Pressed(button) = false;
    }
}

void cNeoCaption::InitMenuPopup(WParam wParam, LParam) {
    if (menuBar_)
        menuBar_->PreparePopup(static_cast<MenuHandle>(wParam));
}

void cNeoCaption::ExitMenuLoop() {
    if (menuBar_)
        menuBar_->RestorePopups();
}

// Returns false when there is no menu bar, as after Detach.
bool cNeoCaption::AltKeyAccelerator(int vKey) {
    return menuBar_ && menuBar_->OpenByAccelerator(vKey);
}

void AttachBuiltIn(NcWindow& window, cNeoCaption& painter) {
    painter.Attach(window, desk.pictures.PicCaption, desk.pictures.PicBorder, kButtonWidth, kButtonHeight,
                   kActiveLeftEnd, kActiveRightStart, kActiveRightEnd, kInactiveOffset);
}

// Sets fields only and paints nothing. Call it before Attach, which passes the menu font and
// colours on to the bar.
void ApplyDefaultLook(cNeoCaption& painter) {
    painter.ActiveCaptionColor = 16777215;
    painter.InActiveCaptionColor = 16777215;
    painter.ActiveMenuColor = 16384;
    painter.ActiveMenuColorOver = 16384;
    painter.InActiveMenuColor = 16384;
    painter.MenuBackgroundColor = 12632256;
    painter.CaptionFont = FontSpec{"宋体", 9, false, false, false, false};
    painter.MenuFont = FontSpec{"宋体", 9, false, false, false, false};
}

} // namespace pool

#include "appearance/NeoCaption.h"

#include "window/Desk.h"

namespace pool {

class cNCCalcSize {};
class cMenuBar {};

std::unique_ptr<cNeoCaption> CaptionPainter;

cNeoCaption::cNeoCaption() = default;
cNeoCaption::~cNeoCaption() = default;

void cNeoCaption::Attach(NcWindow& window, const Surface& picCaption, const Surface& picBorder,
                         int lButtonWidth, int lButtonHeight, int lActiveLeftEnd, int lActiveRightStart,
                         int lActiveRightEnd, int lInactiveOffset) {
    hwnd_ = window.hwnd();
    caption_.CreateFromPicture(picCaption);
    border_.CreateFromPicture(picBorder);
    buttonWidth_ = lButtonWidth;
    buttonHeight_ = lButtonHeight;
    activeLeftEnd_ = lActiveLeftEnd;
    activeRightStart_ = lActiveRightStart;
    activeRightEnd_ = lActiveRightEnd;
    inactiveOffset_ = lInactiveOffset;
}

void cNeoCaption::Detach() {
    hwnd_ = 0;
}

int cNeoCaption::GetTopMarginHeight() const {
    return caption_.Height();
}
int cNeoCaption::GetLeftMarginWidth() const {
    return border_.Height();
}
int cNeoCaption::GetRightMarginWidth() const {
    return border_.Height();
}
int cNeoCaption::GetBottomMarginHeight() const {
    return border_.Height();
}
void cNeoCaption::NCPaint(Surface&, int, int, int, int) {}
void cNeoCaption::HitTest(int, int, int&) {}
void cNeoCaption::NCMouseDown(int, int, bool& bHandled, Surface&, int, int, int, int) {
    bHandled = false;
}
void cNeoCaption::NCMouseUp(int, int, Surface&, int, int, int, int) {}
void cNeoCaption::InitMenuPopup(WParam, LParam) {}
void cNeoCaption::ExitMenuLoop() {}
bool cNeoCaption::AltKeyAccelerator(int) {
    return false;
}

void AttachBuiltIn(NcWindow& window, cNeoCaption& painter) {
    painter.Attach(window, desk.pictures.PicCaption, desk.pictures.PicBorder, kButtonWidth, kButtonHeight,
                   kActiveLeftEnd, kActiveRightStart, kActiveRightEnd, kInactiveOffset);
}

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

#pragma once
// The painter of the table window's caption bar and frame: pictures for the
// caption and the frame, the caption text in its own font and colours, the
// caption buttons, and the menu bar drawn into the lower half of the caption.

#include <memory>
#include <string>

#include "appearance/MemDC.h"
#include "appearance/NCAreaModifier.h"

namespace pool {

class cNCCalcSize;
class cMenuBar;

// A font as the appearance settings describe it; size in points.
struct FontSpec {
    std::string name = "MS Sans Serif";
    int size = 8;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
};

class cNeoCaption : public INCAreaModifier {
  public:
    cNeoCaption();
    ~cNeoCaption() override;
    cNeoCaption(const cNeoCaption&) = delete;
    cNeoCaption& operator=(const cNeoCaption&) = delete;

    ColorRef ActiveCaptionColor = 13421772;
    ColorRef InActiveCaptionColor = 10066329;
    ColorRef ActiveMenuColor = 0;
    ColorRef ActiveMenuColorOver = 0;
    ColorRef InActiveMenuColor = 8421504;
    ColorRef MenuBackgroundColor = 16777215;
    FontSpec CaptionFont;
    FontSpec MenuFont;

    // Frames the window with the pictures: the caption picture's height is the
    // top margin, the border picture's height the other three.
    void Attach(NcWindow& window, const Surface& picCaption, const Surface& picBorder, int lButtonWidth,
                int lButtonHeight, int lActiveLeftEnd, int lActiveRightStart, int lActiveRightEnd,
                int lInactiveOffset);
    // Gives the window its standard caption and menu bar back.
    void Detach();
    bool Attached() const { return host_ != nullptr; }

    // INCAreaModifier
    Handle hwnd() const override { return hwnd_; }
    int GetTopMarginHeight() const override;
    int GetLeftMarginWidth() const override;
    int GetRightMarginWidth() const override;
    int GetBottomMarginHeight() const override;
    void NCPaint(Surface& hdc, int lLeft, int lTop, int lRight, int lBottom) override;
    void HitTest(int x, int y, int& eHitTest) override;
    void NCMouseDown(int x, int y, bool& bHandled, Surface& hdc, int lLeft, int lTop, int lRight,
                     int lBottom) override;
    void NCMouseUp(int x, int y, Surface& hdc, int lLeft, int lTop, int lRight, int lBottom) override;
    void InitMenuPopup(WParam wParam, LParam lParam) override;
    void ExitMenuLoop() override;
    bool AltKeyAccelerator(int vKey) override;

    // The caption buttons in window coordinates, as the last paint laid them
    // out; an empty rectangle for a button the window does not have.
    Rect CloseButton() const { return closeRect_; }
    Rect MaximizeButton() const { return maxRect_; }
    Rect MinimizeButton() const { return minRect_; }
    cMenuBar* MenuBar() const { return menuBar_.get(); }
    cNCCalcSize* Host() const { return host_.get(); }

  private:
    enum Button { kClose, kMaximize, kMinimize };
    void LayOutButtons(uint32_t style, int rightPieceLeft);
    void DrawButton(Surface& hdc, Button button, bool pressed);
    Rect& ButtonRect(Button button);
    bool Present(Button button) const;
    bool& Pressed(Button button);
    NcWindow* Window() const;

    Handle hwnd_ = 0;
    int captionHeight_ = 0;
    int borderSize_ = 0;
    cMemDC caption_;
    cMemDC border_;
    cMemDC work_;
    cMemDC frame_;
    int buttonWidth_ = 19;
    int buttonHeight_ = 20;
    int activeLeftEnd_ = 90;
    int activeRightStart_ = 140;
    int activeRightEnd_ = 240;
    int inactiveOffset_ = 400;
    Rect closeRect_, maxRect_, minRect_;
    bool hasClose_ = false, hasMax_ = false, hasMin_ = false;
    bool closePressed_ = false, maxPressed_ = false, minPressed_ = false;
    std::unique_ptr<cMenuBar> menuBar_;
    std::unique_ptr<cNCCalcSize> host_;
};

// The program's one caption painter; the table window holds it from start-up
// to close, and the appearance dialog replaces it.
extern std::unique_ptr<cNeoCaption> CaptionPainter;

// The layout values every caller passes to Attach.
inline constexpr int kButtonWidth = 19;
inline constexpr int kButtonHeight = 20;
inline constexpr int kActiveLeftEnd = 90;
inline constexpr int kActiveRightStart = 140;
inline constexpr int kActiveRightEnd = 240;
inline constexpr int kInactiveOffset = 400;

// Attaches the painter with the built-in pictures (desk.pictures.PicCaption
// and PicBorder) and the layout values above.
void AttachBuiltIn(NcWindow& window, cNeoCaption& painter);

// The look of a first start: white caption text, dark green menu text, light
// grey popup background, "宋体" 9 points for both fonts.
void ApplyDefaultLook(cNeoCaption& painter);

} // namespace pool

#pragma once
// What the non-client host asks of a painter of the outer band.

#include "appearance/NcWindow.h"

namespace pool {

class INCAreaModifier {
  public:
    virtual ~INCAreaModifier() = default;

    virtual Handle hwnd() const = 0;
    virtual int GetTopMarginHeight() const = 0;
    virtual int GetLeftMarginWidth() const = 0;
    virtual int GetRightMarginWidth() const = 0;
    virtual int GetBottomMarginHeight() const = 0;
    // Paints the band of the window rectangle (lLeft, lTop)-(lRight, lBottom) into hdc.
    virtual void NCPaint(Surface& hdc, int lLeft, int lTop, int lRight, int lBottom) = 0;
    // May change the hit code of a point in window coordinates.
    virtual void HitTest(int x, int y, int& eHitTest) = 0;
    virtual void NCMouseDown(int x, int y, bool& bHandled, Surface& hdc, int lLeft, int lTop, int lRight,
                             int lBottom) = 0;
    virtual void NCMouseUp(int x, int y, Surface& hdc, int lLeft, int lTop, int lRight, int lBottom) = 0;
    virtual void InitMenuPopup(WParam wParam, LParam lParam) = 0;
    virtual void ExitMenuLoop() = 0;
    // Alt and a key: true when the key opened a menu and goes no further.
    virtual bool AltKeyAccelerator(int vKey) = 0;
};

} // namespace pool

#pragma once
// The menu bar drawn inside the caption: its items, the item under the mouse
// (hot) and the item whose popup is open (pressed), and the popups, whose
// entries it draws itself while they are open.

#include <memory>
#include <string>
#include <vector>

#include "appearance/MemDC.h"
#include "appearance/NcPlatform.h"
#include "appearance/Subclass.h"
#include "appearance/Timer.h"

namespace pool {

struct FontSpec;
class cToolbarMenu;

// The font of a FontSpec on this screen, at a given weight.
LogFont MakeLogFont(const FontSpec& font, int weight);

class cMenuBar : public ISubclass {
  public:
    cMenuBar();
    ~cMenuBar() override;
    cMenuBar(const cMenuBar&) = delete;
    cMenuBar& operator=(const cMenuBar&) = delete;

    void Attach(Handle lhWnd);
    void Detach();
    MenuHandle hMenu() const { return hMenu_; }
    Handle hwnd() const { return hwnd_; }

    int CaptionHeight = 0;
    ColorRef ActiveMenuColor = 0;
    ColorRef ActiveMenuColorOver = 0;
    ColorRef InActiveMenuColor = 0;
    ColorRef MenuBackgroundColor = 0;
    void SetMenuFont(const FontSpec& font);
    const LogFont& MenuFont() const { return menuFont_; }
    int GlyphSize() const { return glyphSize_; }

    // Draws the items into lhDC at (lLeft, lTop + 2) and remembers their
    // rectangles moved by (lLeft, lYoffset).
    void Render(const LogFont& hFnt, Surface& lhDC, int lLeft, int lTop, int lWidth, int lHeight,
                int lYoffset);

    // The items of the last Render, numbered from 1.
    int ItemCount() const { return static_cast<int>(items_.size()); }
    Rect ItemRect(int item) const;
    MenuHandle ItemMenu(int item) const;
    // The item under a screen point, or 0.
    int ItemAtScreen(Point screen) const;
    // The item's rectangle on the screen.
    Rect ItemScreenRect(int item) const;

    int HotItem() const { return hot_; }
    int PressedItem() const { return pressed_; }
    void SetPressed(int item);
    const CTimer& HoverTimer() const { return m_cTmr; }

    void TrackHover();
    // Alt and a letter: opens the item with "&" and that letter.
    bool OpenByAccelerator(int vKey);
    // Runs the popups from item on and restores the popup entries after them.
    void OpenItem(int item);

    // The popup entries become drawn by the menu bar while the popup is open.
    void PreparePopup(MenuHandle popup);
    void RestorePopups();
    int StoredItemCount() const { return static_cast<int>(store_.size()); }

    // ISubclass
    int MsgResponse() override { return ResponseConsume; }
    LResult WindowProc(Handle hwnd, unsigned iMsg, WParam wParam, LParam lParam) override;

  private:
    struct BarItem {
        Rect rect;
        MenuHandle subMenu = 0;
        std::string text;
    };
    struct StoredItem {
        MenuHandle popup = 0;
        int position = 0;
        MenuItemInfo before;
        std::string text;
        std::string shortcut;
        int accelerator = 0;
    };
    struct PopupMetrics {
        MenuHandle popup = 0;
        int textWidth = 0;
        int shortcutWidth = 0;
        int textHeight = 0;
        bool hasShortcuts = false;
    };
    void RepaintFrame();
    const PopupMetrics* MetricsOf(MenuHandle popup) const;
    LResult MeasureItem(MeasureItemStruct& mis);
    LResult DrawItem(const DrawItemStruct& dis);
    LResult MenuChar(WParam wParam, LParam lParam);

    Handle hwnd_ = 0;
    MenuHandle hMenu_ = 0;
    bool attached_ = false;
    LogFont menuFont_;
    int glyphSize_ = 0;
    std::vector<BarItem> items_;
    int hot_ = 0;
    int pressed_ = 0;
    CTimer m_cTmr;
    std::unique_ptr<cToolbarMenu> toolbarMenu_;
    std::vector<StoredItem> store_;
    std::vector<PopupMetrics> popups_;
    cMemDC bar_;
    cMemDC item_;
};

// The accelerator of a menu text: the upper-cased character after the first
// "&" that has one; 0 for none.
int AcceleratorOf(const std::string& text);

} // namespace pool

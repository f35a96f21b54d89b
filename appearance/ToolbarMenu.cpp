#include "appearance/ToolbarMenu.h"

#include "appearance/MenuBar.h"

namespace pool {

cToolbarMenu::~cToolbarMenu() {
    Detach();
}

void cToolbarMenu::Attach(Handle hwnd) {
    Detach();
    hwnd_ = hwnd;
    AttachMessage(this, hwnd_, WM_MENUSELECT);
    attached_ = true;
}

void cToolbarMenu::Detach() {
    if (!attached_)
        return;
    attached_ = false;
    DetachMessage(this, hwnd_, WM_MENUSELECT);
}

LResult cToolbarMenu::WindowProc(Handle, unsigned iMsg, WParam wParam, LParam lParam) {
    if (iMsg == WM_MENUSELECT) {
        const unsigned flags = static_cast<unsigned>(HighWord(wParam)) & 0xFFFF;
        selectedHasNoSubmenu_ = (flags & MF_POPUP) == 0;
        selectedInTopPopup_ = static_cast<MenuHandle>(lParam) == currentPopup_;
    }
    return 0;
}

void cToolbarMenu::SwitchTo(int item) {
    next_ = item;
    SendMessage(hwnd_, WM_CANCELMODE, 0, 0);
}

bool cToolbarMenu::MenuMessage(const HookMessage& msg) {
    const int count = bar_.ItemCount();
    if (!running_ || count == 0)
        return false;
    switch (msg.message) {
    case WM_KEYDOWN:
        if (msg.wParam == VK_LEFT && selectedInTopPopup_) {
            SwitchTo(current_ <= 1 ? count : current_ - 1);
            return true;
        }
        if (msg.wParam == VK_RIGHT && selectedHasNoSubmenu_) {
            SwitchTo(current_ >= count ? 1 : current_ + 1);
            return true;
        }
        return false;
    case WM_MOUSEMOVE: {
        const int item = bar_.ItemAtScreen(msg.pt);
        if (item > 0 && item != current_) {
            SwitchTo(item);
            return true;
        }
        return false;
    }
    case WM_LBUTTONDOWN:
        // A click on the item whose popup is open keeps the popup open.
        return current_ > 0 && bar_.ItemAtScreen(msg.pt) == current_;
    default:
        return false;
    }
}

void cToolbarMenu::TrackPopups(int item) {
    if (running_)
        return;
    running_ = true;
    next_ = item;
    try {
        while (next_ >= 1 && next_ <= bar_.ItemCount()) {
            current_ = next_;
            next_ = 0;
            bar_.SetPressed(current_);
            currentPopup_ = bar_.ItemMenu(current_);
            selectedHasNoSubmenu_ = true;
            selectedInTopPopup_ = true;
            AttachMenuFilter(this);
            const Rect r = bar_.ItemScreenRect(current_);
            Platform().TrackPopupMenu(currentPopup_, TPM_VERTICAL, r.left, r.bottom, hwnd_, r);
            DetachMenuFilter();
            bar_.SetPressed(0);
        }
    } catch (...) {
        DetachMenuFilter();
        running_ = false;
        current_ = 0;
        throw;
    }
    running_ = false;
    current_ = 0;
    currentPopup_ = 0;
}

} // namespace pool

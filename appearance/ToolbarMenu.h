#pragma once
// Runs the popups of the painted menu bar one after the other: Left and Right
// and the mouse over another bar item switch to the neighbouring popup.

#include "appearance/Hooks.h"
#include "appearance/Subclass.h"

namespace pool {

class cMenuBar;

class cToolbarMenu : public ISubclass, public MenuFilterOwner {
  public:
    explicit cToolbarMenu(cMenuBar& bar) : bar_(bar) {}
    ~cToolbarMenu() override;
    cToolbarMenu(const cToolbarMenu&) = delete;
    cToolbarMenu& operator=(const cToolbarMenu&) = delete;

    void Attach(Handle hwnd);
    void Detach();

    // Opens the popup of bar item `item` and of every item switched to from it.
    void TrackPopups(int item);
    bool Running() const { return running_; }
    int CurrentItem() const { return current_; }

    // ISubclass: WM_MENUSELECT.
    int MsgResponse() override { return ResponseBefore; }
    LResult WindowProc(Handle hwnd, unsigned iMsg, WParam wParam, LParam lParam) override;

    // MenuFilterOwner
    bool MenuMessage(const HookMessage& msg) override;

  private:
    void SwitchTo(int item);

    cMenuBar& bar_;
    Handle hwnd_ = 0;
    bool attached_ = false;
    bool running_ = false;
    int current_ = 0;
    int next_ = 0;
    MenuHandle currentPopup_ = 0;
    bool selectedHasNoSubmenu_ = true;
    bool selectedInTopPopup_ = true;
};

} // namespace pool

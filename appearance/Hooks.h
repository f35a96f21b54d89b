#pragma once
// Two hooks on the program's own input: the keyboard hook, shared by the
// windows whose menu bar is painted (Alt and a letter opens one of their
// menus), and the menu filter, which watches the input of an open popup for
// the menu bar that opened it.

#include <cstdint>

#include "appearance/NcWindow.h"

namespace pool {

// A window that takes Alt+key from the keyboard hook.
class KeyboardHookClient {
  public:
    virtual ~KeyboardHookClient() = default;
    virtual Handle ClientWindow() const = 0;
    // True when the key opened a menu; it then goes no further.
    virtual bool AltKey(int vKey) = 0;
};

// An input message of an open popup; pt in screen coordinates.
struct HookMessage {
    Handle hwnd = 0;
    unsigned message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
    Point pt;
};

class MenuFilterOwner {
  public:
    virtual ~MenuFilterOwner() = default;
    // True when the message was used and goes no further.
    virtual bool MenuMessage(const HookMessage& msg) = 0;
};

void AttachKeyboardHook(KeyboardHookClient* client);
void DetachKeyboardHook(KeyboardHookClient* client);
bool KeyboardHookInstalled();

// flags: bit 29 set while Alt is held, bit 31 set for a key going up.
// Returns 1 when the key was used.
inline constexpr uint32_t kKeyFlagAlt = 1u << 29;
inline constexpr uint32_t kKeyFlagUp = 1u << 31;
LResult KeyboardHookProc(int code, int vKey, uint32_t flags);

void AttachMenuFilter(MenuFilterOwner* owner);
void DetachMenuFilter();
bool MenuFilterInstalled();
// Returns 1 when the message was used.
LResult MenuFilterProc(int code, const HookMessage& msg);

} // namespace pool

#include "appearance/Hooks.h"

#include <algorithm>
#include <vector>

#include "appearance/NcPlatform.h"

namespace pool {

namespace {

std::vector<KeyboardHookClient*> keyboardClients;
bool keyboardHook = false;
MenuFilterOwner* menuFilterOwner = nullptr;
bool menuFilter = false;

} // namespace

void AttachKeyboardHook(KeyboardHookClient* client) {
    if (!keyboardHook) {
        Platform().SetKeyboardHook(true);
        keyboardHook = true;
    }
    if (std::find(keyboardClients.begin(), keyboardClients.end(), client) == keyboardClients.end())
        keyboardClients.push_back(client);
}

void DetachKeyboardHook(KeyboardHookClient* client) {
    std::erase(keyboardClients, client);
    if (keyboardClients.empty() && keyboardHook) {
        Platform().SetKeyboardHook(false);
        keyboardHook = false;
    }
}

bool KeyboardHookInstalled() {
    return keyboardHook;
}

LResult KeyboardHookProc(int code, int vKey, uint32_t flags) {
    try {
        if (code != 0 || !keyboardHook)
            return 0;
        if ((flags & kKeyFlagAlt) == 0 || (flags & kKeyFlagUp) != 0)
            return 0;
        if (vKey <= 0 || vKey == VK_MENU || (vKey >= VK_F1 && vKey <= VK_F12) || vKey == VK_ESCAPE ||
            vKey == VK_DELETE)
            return 0;
        if (Platform().ControlDown())
            return 0;
        // A copy: the client may open a menu that attaches or detaches others.
        const std::vector<KeyboardHookClient*> clients = keyboardClients;
        for (KeyboardHookClient* client : clients) {
            const NcWindow* window = FindNcWindow(client->ClientWindow());
            if (window != nullptr && window->IsActive())
                return client->AltKey(vKey) ? 1 : 0;
        }
    } catch (...) {
        // Nothing leaves the hook.
    }
    return 0;
}

void AttachMenuFilter(MenuFilterOwner* owner) {
    DetachMenuFilter();
    menuFilterOwner = owner;
    Platform().SetMenuFilter(true);
    menuFilter = true;
}

void DetachMenuFilter() {
    if (menuFilter)
        Platform().SetMenuFilter(false);
    menuFilter = false;
    menuFilterOwner = nullptr;
}

bool MenuFilterInstalled() {
    return menuFilter;
}

LResult MenuFilterProc(int code, const HookMessage& msg) {
    try {
        if (code == MSGF_MENU && menuFilterOwner != nullptr && menuFilterOwner->MenuMessage(msg))
            return 1;
    } catch (...) {
        // Nothing leaves the hook.
    }
    return 0;
}

} // namespace pool

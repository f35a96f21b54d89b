/*
 * Keeps a registry from handles to live windows and delivers messages through it. A window enters
 * the registry on construction and leaves it on destruction, so a lookup by handle tells whether
 * it still exists. SendMessage calls the window's current procedure directly; replacements chain
 * back to the window's own one, which ends in DefaultProc.
 */
#include "appearance/NcWindow.h"

#include <unistd.h>

namespace pool {

namespace {

std::map<Handle, NcWindow*>& Windows() {
    // Created on first use, so it is ready even for a window constructed during static
    // initialisation.
    static std::map<Handle, NcWindow*> windows;
    return windows;
}

Handle NextHandle() {
    // Handles are never reused, so a stale handle never finds a new window.
    static Handle next = 0x10000;
    next += 4;
    return next;
}

} // namespace

NcWindow::NcWindow() : handle_(NextHandle()), procedure_(&own_) {
    Windows()[handle_] = this;
}

NcWindow::~NcWindow() {
    Windows().erase(handle_);
}

// Null is refused and changes nothing. The caller needs the returned procedure to pass messages on
// and to restore it later.
WindowProcedure* NcWindow::ReplaceProcedure(WindowProcedure* procedure) {
    if (procedure == nullptr)
        return nullptr;
    WindowProcedure* previous = procedure_;
    procedure_ = procedure;
    return previous;
}

// An absent property and a stored 0 look the same.
std::intptr_t NcWindow::GetProp(const std::string& name) const {
    const auto it = props_.find(name);
    return it == props_.end() ? 0 : it->second;
}

std::intptr_t NcWindow::RemoveProp(const std::string& name) {
    const auto it = props_.find(name);
    if (it == props_.end())
        return 0;
    const std::intptr_t value = it->second;
    props_.erase(it);
    return value;
}

int NcWindow::CurrentProcessId() {
    return static_cast<int>(getpid());
}

void NcWindow::FrameChanged() {
    NcCalcSizeParams params;
    const Rect window = WindowRect();
    // All three start as the window rectangle, so a procedure that leaves them alone produces no
    // margins.
    params.rects[0] = params.rects[1] = params.rects[2] = window;
    SendMessage(handle_, WM_NCCALCSIZE, 1, reinterpret_cast<LParam>(&params));
    const Rect& client = params.rects[0];
    // The margins are the differences between the two rectangles: (100, 50)-(500, 350) around
    // (104, 73)-(496, 346) gives 4, 23, 4, 4.
    ApplyFrame(client.left - window.left, client.top - window.top, window.right - client.right,
               window.bottom - client.bottom, params.ownFrame);
}

LResult NcWindow::OwnProcedure::Call(Handle, unsigned msg, WParam wParam, LParam lParam) {
    return window_.DefaultProc(msg, wParam, lParam);
}

NcWindow* FindNcWindow(Handle hwnd) {
    const auto it = Windows().find(hwnd);
    return it == Windows().end() ? nullptr : it->second;
}

bool IsWindow(Handle hwnd) {
    return FindNcWindow(hwnd) != nullptr;
}

// Runs synchronously, so lParam may point to the caller's locals, as in FrameChanged. A stale
// handle yields 0, just like a procedure that returns 0.
LResult SendMessage(Handle hwnd, unsigned msg, WParam wParam, LParam lParam) {
    NcWindow* window = FindNcWindow(hwnd);
    if (window == nullptr || window->Procedure() == nullptr)
        return 0;
    return window->Procedure()->Call(hwnd, msg, wParam, lParam);
}

} // namespace pool

#pragma once
// The window as the caption machinery sees it: a numbered handle, its style
// bits, its place on the screen, its text and menu, its window procedure and
// its named properties. Events in the window's outer band arrive as numbered
// messages through SendMessage; the window's own default handling of a
// message is its first window procedure. The Qt table window implements this
// class; tests use a fake.

#include <cstdint>
#include <map>
#include <string>

#include "appearance/Messages.h"
#include "platform/Surface.h"

namespace pool {

using Handle = std::intptr_t;     // a window's number; 0 is no window
using MenuHandle = std::intptr_t; // a menu's number; 0 is no menu
using WParam = std::intptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

// A rectangle whose right and bottom edges lie just outside it.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    bool operator==(const Rect&) const = default;
};

inline LParam MakeLParam(int low, int high) {
    return static_cast<LParam>((static_cast<uint32_t>(static_cast<uint16_t>(low))) |
                               (static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16));
}
inline int LowWord(std::intptr_t value) {
    return static_cast<int16_t>(value & 0xFFFF);
}
inline int HighWord(std::intptr_t value) {
    return static_cast<int16_t>((value >> 16) & 0xFFFF);
}
inline Point PointFromLParam(LParam value) {
    return {LowWord(value), HighWord(value)};
}

// What WM_NCCALCSIZE works on: rects[0] comes in as the window rectangle and
// goes out as the client rectangle; rects[1] keeps the window rectangle for
// handlers that run after the window's own handling. A handler that paints
// the outer band itself sets ownFrame; otherwise the window keeps its
// standard caption.
struct NcCalcSizeParams {
    Rect rects[3];
    bool ownFrame = false;
};

// A window procedure: the window's own handling, or the dispatcher.
class WindowProcedure {
  public:
    virtual ~WindowProcedure() = default;
    virtual LResult Call(Handle hwnd, unsigned msg, WParam wParam, LParam lParam) = 0;
};

class NcWindow {
  public:
    NcWindow();
    virtual ~NcWindow();
    NcWindow(const NcWindow&) = delete;
    NcWindow& operator=(const NcWindow&) = delete;

    Handle hwnd() const { return handle_; }

    // The window procedure that messages go to now.
    WindowProcedure* Procedure() const { return procedure_; }
    // Installs another window procedure and returns the one it replaces, or
    // nullptr when the window refuses (then nothing changes).
    virtual WindowProcedure* ReplaceProcedure(WindowProcedure* procedure);
    // The window's own handling of a message: its first window procedure.
    virtual LResult DefaultProc(unsigned msg, WParam wParam, LParam lParam) = 0;

    // Named whole-number properties of the window.
    void SetProp(const std::string& name, std::intptr_t value) { props_[name] = value; }
    std::intptr_t GetProp(const std::string& name) const;
    bool HasProp(const std::string& name) const { return props_.count(name) != 0; }
    std::intptr_t RemoveProp(const std::string& name);
    const std::map<std::string, std::intptr_t>& Props() const { return props_; }

    // The process that owns the window.
    virtual int ProcessId() const { return CurrentProcessId(); }
    static int CurrentProcessId();

    // Style bits (WS_...).
    virtual uint32_t Style() const = 0;
    virtual void SetStyle(uint32_t style) = 0;
    bool IsVisible() const { return (Style() & WS_VISIBLE) != 0; }
    bool IsZoomed() const { return (Style() & WS_MAXIMIZE) != 0; }

    // The outer rectangle in screen coordinates.
    virtual Rect WindowRect() const = 0;
    // The window's text (its caption), UTF-8.
    virtual std::string Text() const = 0;
    // The menu bar the window shows in its standard caption; 0 for none.
    virtual MenuHandle Menu() const = 0;
    virtual void SetMenu(MenuHandle menu) = 0;

    virtual bool IsActive() const = 0;
    virtual void SetForeground() = 0;
    virtual void SetFocus() = 0;
    // Moves the window's outer top-left to (x, y) on the screen (for a child
    // window, in its parent's coordinates), keeping size and stacking.
    virtual void MoveTo(int x, int y) = 0;
    // The window's parent and the class name of the parent; none for a top-level window.
    virtual Handle Parent() const { return 0; }
    virtual std::string ParentClassName() const { return {}; }

    // The whole window as one picture: the outer band is painted into it on
    // WM_NCPAINT and shown by FlushNonClient.
    virtual Surface& WindowDC() = 0;
    virtual void FlushNonClient() = 0;
    // Asks for the outer band to be painted again (WM_NCPAINT follows).
    virtual void RedrawFrame() = 0;
    // Repaints the whole window now.
    virtual void Refresh() = 0;
    // Freezes or unfreezes drawing of the window.
    virtual void LockUpdate(bool locked) { (void)locked; }

    // Puts a message in the window's queue; it is sent when the queue runs.
    virtual void PostMessage(unsigned msg, WParam wParam, LParam lParam) = 0;

    // Recomputes the frame: asks the window procedure for WM_NCCALCSIZE with
    // the window rectangle and applies the answer (ApplyFrame).
    void FrameChanged();

  protected:
    // Puts the client area at these margins inside the window; ownFrame says
    // whether the program paints the outer band or the standard caption shows.
    virtual void ApplyFrame(int left, int top, int right, int bottom, bool ownFrame) = 0;

  private:
    Handle handle_;
    WindowProcedure* procedure_ = nullptr;
    std::map<std::string, std::intptr_t> props_;

    class OwnProcedure : public WindowProcedure {
      public:
        explicit OwnProcedure(NcWindow& window) : window_(window) {}
        LResult Call(Handle hwnd, unsigned msg, WParam wParam, LParam lParam) override;

      private:
        NcWindow& window_;
    };
    OwnProcedure own_{*this};
};

// The window with that handle, or nullptr.
NcWindow* FindNcWindow(Handle hwnd);
bool IsWindow(Handle hwnd);
// Calls the window's current procedure; 0 for a handle that is no window.
LResult SendMessage(Handle hwnd, unsigned msg, WParam wParam, LParam lParam);

} // namespace pool

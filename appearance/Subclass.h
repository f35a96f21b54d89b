#pragma once
// The message dispatcher: routes chosen messages of a window to handler
// objects and can still call the window's previous window procedure. Its
// records live in the window's properties, named from the window handle h and
// the message number m:
//   h          the previous window procedure
//   "C" h      the number of (handler, message) attachments on the window
//   h#mC       the number of handlers of message m
//   h#m#i      handler i (from 1) of message m

#include "appearance/AppearanceError.h"
#include "appearance/NcWindow.h"

namespace pool {

inline constexpr int ResponseConsume = 0; // the previous procedure is not called
inline constexpr int ResponseAfter = 1;   // called after the last handler; its result is returned
inline constexpr int ResponseBefore = 2;  // called before the first handler; the handlers' result is returned

class ISubclass {
  public:
    virtual ~ISubclass() = default;
    // How the previous procedure takes part in the message of CurrentMessage().
    virtual int MsgResponse() = 0;
    virtual LResult WindowProc(Handle hwnd, unsigned iMsg, WParam wParam, LParam lParam) = 0;
};

// Routes message iMsg of window hwnd to iwp. Errors 13083 (no window), 13084
// (another process's window), 13081 (the window refuses a new procedure) and
// 13082 (iwp already handles iMsg); a failed attachment changes nothing.
void AttachMessage(ISubclass* iwp, Handle hwnd, unsigned iMsg);
// Undoes one AttachMessage. A pair that is not attached changes nothing. The
// last detachment of a window puts its previous procedure back.
void DetachMessage(ISubclass* iwp, Handle hwnd, unsigned iMsg);
// The message being dispatched; valid inside a handler.
unsigned CurrentMessage();
// The previous window procedure of the window being dispatched; valid inside
// a handler (a message sent to a subclassed window from a handler changes it).
LResult CallOldWindowProc(Handle hwnd, unsigned iMsg, WParam wParam, LParam lParam);

// The names of the dispatcher's window properties.
std::string ProcPropName(Handle hwnd);
std::string CountPropName(Handle hwnd);
std::string HandlerCountPropName(Handle hwnd, unsigned iMsg);
std::string HandlerPropName(Handle hwnd, unsigned iMsg, int i);

// The same operations as an object.
class GSubclass {
  public:
    void AttachMessage(ISubclass* iwp, Handle hwnd, unsigned iMsg) { pool::AttachMessage(iwp, hwnd, iMsg); }
    void DetachMessage(ISubclass* iwp, Handle hwnd, unsigned iMsg) { pool::DetachMessage(iwp, hwnd, iMsg); }
    unsigned CurrentMessage() const { return pool::CurrentMessage(); }
    LResult CallOldWindowProc(Handle hwnd, unsigned iMsg, WParam wParam, LParam lParam) {
        return pool::CallOldWindowProc(hwnd, iMsg, wParam, lParam);
    }
};

} // namespace pool

#include "appearance/Subclass.h"

namespace pool {

namespace {

unsigned currentMessage = 0;
WindowProcedure* currentOldProc = nullptr;

WindowProcedure* AsProcedure(std::intptr_t value) {
    return reinterpret_cast<WindowProcedure*>(value);
}
ISubclass* AsHandler(std::intptr_t value) {
    return reinterpret_cast<ISubclass*>(value);
}

LResult CallProc(WindowProcedure* proc, Handle hwnd, unsigned msg, WParam wParam, LParam lParam) {
    return proc == nullptr ? 0 : proc->Call(hwnd, msg, wParam, lParam);
}

// The window procedure of every subclassed window.
class Dispatcher : public WindowProcedure {
  public:
    LResult Call(Handle hwnd, unsigned msg, WParam wParam, LParam lParam) override {
        NcWindow* window = FindNcWindow(hwnd);
        if (window == nullptr)
            return 0;
        WindowProcedure* oldProc = AsProcedure(window->GetProp(ProcPropName(hwnd)));
        const auto n = static_cast<int>(window->GetProp(HandlerCountPropName(hwnd, msg)));
        if (n <= 0)
            return CallProc(oldProc, hwnd, msg, wParam, lParam);
        LResult result = 0;
        bool oldProcCalled = false;
        for (int i = 1; i <= n; ++i) {
            // A handler may detach handlers or destroy the window; read afresh.
            window = FindNcWindow(hwnd);
            ISubclass* handler = window ? AsHandler(window->GetProp(HandlerPropName(hwnd, msg, i))) : nullptr;
            if (handler == nullptr) {
                result = CallProc(oldProc, hwnd, msg, wParam, lParam);
                continue;
            }
            currentMessage = msg;
            currentOldProc = oldProc;
            if (i == 1 && handler->MsgResponse() == ResponseBefore) {
                CallProc(oldProc, hwnd, msg, wParam, lParam);
                oldProcCalled = true;
                currentMessage = msg;
                currentOldProc = oldProc;
            }
            result = handler->WindowProc(hwnd, msg, wParam, lParam);
            if (i == n && !oldProcCalled) {
                // The handler may have sent messages of its own meanwhile.
                currentMessage = msg;
                currentOldProc = oldProc;
                if (handler->MsgResponse() == ResponseAfter)
                    result = CallProc(oldProc, hwnd, msg, wParam, lParam);
            }
        }
        return result;
    }
};

Dispatcher dispatcher;

int FindHandler(const NcWindow& window, ISubclass* iwp, unsigned iMsg) {
    const Handle hwnd = window.hwnd();
    const auto n = static_cast<int>(window.GetProp(HandlerCountPropName(hwnd, iMsg)));
    for (int i = 1; i <= n; ++i)
        if (AsHandler(window.GetProp(HandlerPropName(hwnd, iMsg, i))) == iwp)
            return i;
    return 0;
}

} // namespace

std::string ProcPropName(Handle hwnd) {
    return std::to_string(hwnd);
}
std::string CountPropName(Handle hwnd) {
    return "C" + std::to_string(hwnd);
}
std::string HandlerCountPropName(Handle hwnd, unsigned iMsg) {
    return std::to_string(hwnd) + "#" + std::to_string(iMsg) + "C";
}
std::string HandlerPropName(Handle hwnd, unsigned iMsg, int i) {
    return std::to_string(hwnd) + "#" + std::to_string(iMsg) + "#" + std::to_string(i);
}

void AttachMessage(ISubclass* iwp, Handle hwnd, unsigned iMsg) {
    NcWindow* window = FindNcWindow(hwnd);
    if (window == nullptr)
        throw AppearanceError(kErrInvalidWindow);
    if (window->ProcessId() != NcWindow::CurrentProcessId())
        throw AppearanceError(kErrExternalWindow);
    // The duplicate is refused before anything is counted, so a refused
    // attachment leaves the window exactly as it was.
    if (FindHandler(*window, iwp, iMsg) != 0)
        throw AppearanceError(kErrAlreadyHandled);
    const std::string countName = CountPropName(hwnd);
    const std::intptr_t count = window->GetProp(countName);
    if (count != 0) {
        window->SetProp(countName, count + 1);
    } else {
        WindowProcedure* previous = window->ReplaceProcedure(&dispatcher);
        if (previous == nullptr)
            throw AppearanceError(kErrCantSubclass);
        window->SetProp(ProcPropName(hwnd), reinterpret_cast<std::intptr_t>(previous));
        window->SetProp(countName, 1);
    }
    const std::string handlersName = HandlerCountPropName(hwnd, iMsg);
    const std::intptr_t n = window->GetProp(handlersName);
    window->SetProp(HandlerPropName(hwnd, iMsg, static_cast<int>(n + 1)),
                    reinterpret_cast<std::intptr_t>(iwp));
    window->SetProp(handlersName, n + 1);
}

void DetachMessage(ISubclass* iwp, Handle hwnd, unsigned iMsg) {
    NcWindow* window = FindNcWindow(hwnd);
    if (window == nullptr)
        return;
    // Only a pair that is attached counts down; anything else would leave the
    // count and the handler lists out of step.
    const int position = FindHandler(*window, iwp, iMsg);
    if (position == 0)
        return;
    const std::string countName = CountPropName(hwnd);
    const std::intptr_t count = window->GetProp(countName);
    if (count == 1) {
        window->ReplaceProcedure(AsProcedure(window->GetProp(ProcPropName(hwnd))));
        window->RemoveProp(ProcPropName(hwnd));
        window->RemoveProp(countName);
    } else {
        window->SetProp(countName, count - 1);
    }
    const std::string handlersName = HandlerCountPropName(hwnd, iMsg);
    const auto n = static_cast<int>(window->GetProp(handlersName));
    for (int i = position; i < n; ++i)
        window->SetProp(HandlerPropName(hwnd, iMsg, i), window->GetProp(HandlerPropName(hwnd, iMsg, i + 1)));
    window->RemoveProp(HandlerPropName(hwnd, iMsg, n));
    // A count of 0 reads the same as no count; the property goes.
    if (n > 1)
        window->SetProp(handlersName, n - 1);
    else
        window->RemoveProp(handlersName);
}

unsigned CurrentMessage() {
    return currentMessage;
}

LResult CallOldWindowProc(Handle hwnd, unsigned iMsg, WParam wParam, LParam lParam) {
    return CallProc(currentOldProc, hwnd, iMsg, wParam, lParam);
}

} // namespace pool

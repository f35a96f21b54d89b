#include "appearance/AppearanceError.h"

#include <cerrno>

namespace pool {

std::string AppearanceError::TextOf(int code) {
    switch (code) {
    case kErrCantSubclass:
        return "Can't subclass window";
    case kErrAlreadyHandled:
        return "Message already handled by another class";
    case kErrInvalidWindow:
        return "Invalid window";
    case kErrExternalWindow:
        return "Can't modify external window";
    case kErrTooManyTimers:
        return "No more than 10 timers allowed per class";
    case kErrCantCreateTimer:
        return "Can't create system timer";
    default:
        return "Error " + std::to_string(code);
    }
}

AppearanceError::AppearanceError(int code)
    : std::runtime_error(TextOf(code)), code_(code),
      number_(static_cast<int32_t>(0x80040000u + static_cast<uint32_t>(code))),
      source_(std::string(program_invocation_short_name) + ".WindowProc") {}

} // namespace pool

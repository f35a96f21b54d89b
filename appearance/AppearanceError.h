#pragma once
// The run-time errors of the caption machinery: a number (the code plus
// 0x80040000), a source (the program's name and ".WindowProc") and a text.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace pool {

inline constexpr int kErrCantSubclass = 13081;
inline constexpr int kErrAlreadyHandled = 13082;
inline constexpr int kErrInvalidWindow = 13083;
inline constexpr int kErrExternalWindow = 13084;
inline constexpr int kErrTooManyTimers = 13651;
inline constexpr int kErrCantCreateTimer = 13652;

class AppearanceError : public std::runtime_error {
  public:
    explicit AppearanceError(int code);

    int Code() const { return code_; }
    int32_t Number() const { return number_; }
    const std::string& Source() const { return source_; }

    static std::string TextOf(int code);

  private:
    int code_;
    int32_t number_;
    std::string source_;
};

} // namespace pool

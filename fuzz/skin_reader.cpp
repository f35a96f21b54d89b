// Random bytes as a skin file: the reader must accept them or fail with one of
// its kinds, never crash, hang or grow the stores; what it accepts must write
// and read back to the same pictures. The same bytes followed by NUL bytes
// without end (a path naming a device, a file still growing) must stop within
// one value's bound past them.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <streambuf>
#include <string>

#include "appearance/Skin.h"

namespace {

// The input, then NUL bytes for ever; counts what the reader took.
class InputThenNul : public std::streambuf {
  public:
    InputThenNul(const uint8_t* data, size_t size) {
        char* begin = reinterpret_cast<char*>(const_cast<uint8_t*>(data));
        setg(begin, begin, begin + size);
        served_ = size;
    }
    uint64_t Served() const { return served_; }

  protected:
    int_type underflow() override {
        served_ += sizeof nul_;
        setg(nul_, nul_, nul_ + sizeof nul_);
        return 0;
    }

  private:
    char nul_[256] = {};
    uint64_t served_;
};

bool StoresKeepTheirSize(const pool::Surface& caption, const pool::Surface& border) {
    return caption.Width() == 640 && caption.Height() == 48 && border.Width() == 70 && border.Height() == 10;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        InputThenNul endless(data, size);
        std::istream in(&endless);
        pool::Surface caption(640, 48);
        pool::Surface border(70, 10);
        try {
            pool::ReadSkin(in, caption, border);
        } catch (const pool::SkinFileError&) {
        }
        if (endless.Served() > size + pool::kSkinValueMaxBytes + 512 || !StoresKeepTheirSize(caption, border))
            __builtin_trap();
    }

    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    pool::Surface caption(640, 48);
    pool::Surface border(70, 10);
    try {
        pool::ReadSkin(in, caption, border);
    } catch (const pool::SkinFileError& error) {
        if (error.Failure() == pool::AppearanceFailure::None ||
            error.Failure() == pool::AppearanceFailure::Other ||
            error.Failure() == pool::AppearanceFailure::BadSettingsFile)
            __builtin_trap();
        if (!StoresKeepTheirSize(caption, border))
            __builtin_trap();
        return 0;
    }
    if (!StoresKeepTheirSize(caption, border))
        __builtin_trap();
    std::stringstream file;
    pool::WriteSkin(file, caption, border);
    pool::Surface caption2(640, 48);
    pool::Surface border2(70, 10);
    pool::ReadSkin(file, caption2, border2);
    if (!(caption2 == caption) || !(border2 == border))
        __builtin_trap();
    return 0;
}

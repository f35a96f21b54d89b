// Random bytes as a skin file: the reader must accept them or fail with one of
// its kinds, never crash, hang or grow the stores; what it accepts must write
// and read back to the same pictures.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "appearance/Skin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    pool::Surface caption(640, 48);
    pool::Surface border(70, 10);
    try {
        pool::ReadSkin(in, caption, border);
    } catch (const pool::SkinFileError& error) {
        if (error.Failure() == pool::AppearanceFailure::None ||
            error.Failure() == pool::AppearanceFailure::Other)
            __builtin_trap();
        if (caption.Width() != 640 || caption.Height() != 48 || border.Width() != 70 || border.Height() != 10)
            __builtin_trap();
        return 0;
    }
    if (caption.Width() != 640 || caption.Height() != 48 || border.Width() != 70 || border.Height() != 10)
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

// Random bytes as a progress file: the reader must refuse or accept them
// without crashing, and whatever it accepts must store and load again to the
// same file.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "progress/ProgressFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const pool::ProgressReadResult read = pool::ReadProgressText(bytes);
    if (!read.record) {
        if (read.error.line < 1 || read.error.line > pool::kProgressLineCount + 1 ||
            read.error.reason.empty())
            __builtin_trap();
        return 0;
    }
    // A number may need more than 15 digits or sit at the very end of the
    // double range; a record the writer takes must come back unchanged.
    const std::optional<std::string> written = pool::WriteProgressText(*read.record);
    if (!written)
        return 0;
    const pool::ProgressReadResult again = pool::ReadProgressText(*written);
    if (!again.record)
        __builtin_trap();
    const std::optional<std::string> rewritten = pool::WriteProgressText(*again.record);
    if (!rewritten || *rewritten != *written)
        __builtin_trap();
    return 0;
}

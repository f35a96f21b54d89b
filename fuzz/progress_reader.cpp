// Random bytes as a progress file: the reader must refuse or accept them
// without crashing, refuse anything over the size limit (also as the loader
// hands it over, cut one byte past the limit), accept no decimal beyond the
// range of a double, and whatever it accepts must store and load again to the
// same file.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "progress/ProgressFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const pool::ProgressReadResult read = pool::ReadProgressText(bytes);
    if (!read.record) {
        // A file over the size limit is refused at the line where it goes
        // over; any other at a line of the table or the one after it.
        const bool oversize = size > pool::kProgressFileMaxBytes;
        const int lastLine = oversize ? static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n')) + 1
                                      : pool::kProgressLineCount + 1;
        if (read.error.line < 1 || read.error.line > lastLine || read.error.reason.empty())
            __builtin_trap();
        // What the loader hands over of a file over the limit, its first
        // bytes and one more, is refused as well.
        if (oversize && pool::ReadProgressText(bytes.substr(0, pool::kProgressFileMaxBytes + 1)).record)
            __builtin_trap();
        return 0;
    }
    if (size > pool::kProgressFileMaxBytes)
        __builtin_trap();
    // No decimal of an accepted file lies beyond the range of a double, by
    // the C library's own reading of it.
    std::vector<std::string> lines;
    for (size_t start = 0; start <= bytes.size();) {
        size_t end = bytes.find('\n', start);
        end = end == std::string_view::npos ? bytes.size() : end;
        std::string line(bytes.substr(start, end - start));
        line.erase(0, line.find_first_not_of(" \t"));
        line.erase(line.find_last_not_of(" \t\r") + 1);
        lines.push_back(line);
        start = end + 1;
    }
    for (int ball = 0; ball < pool::kBallCount; ++ball)
        for (int k = 2; k < 7; ++k) {
            errno = 0;
            const double value =
                std::strtod(lines.at(static_cast<size_t>(2 + 7 * ball + k)).c_str(), nullptr);
            if (errno == ERANGE && std::isinf(value))
                __builtin_trap();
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

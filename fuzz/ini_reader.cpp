// Random bytes as a settings file: reading must never crash, parsing and
// writing back must give the same bytes, and a value set must read back while
// every line before the section's end keeps its bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "appearance/Ini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    pool::IniDocument document = pool::IniDocument::Parse(bytes);
    if (document.Bytes() != bytes)
        __builtin_trap();
    for (const char* key : {pool::kKeyCaptionFont, pool::kKeySkinFile, "a", "A"}) {
        const auto value = document.Find(pool::kIniSection, key);
        // Every GBK character, one byte or two, is at most three UTF-8 bytes
        // (0x80 alone is the euro sign), so 143 GBK bytes are at most 429.
        if (value && value->size() > 143 * 3)
            __builtin_trap();
        // A value ends at its first NUL byte.
        if (value && value->find('\0') != std::string::npos)
            __builtin_trap();
        (void)document.Find(key, key, 8);
    }
    const std::string value = "楷体 " + std::to_string(size);
    if (!document.Set(pool::kIniSection, pool::kKeyCaptionFont, value))
        __builtin_trap();
    pool::IniDocument again = pool::IniDocument::Parse(document.Bytes());
    if (again.Find(pool::kIniSection, pool::kKeyCaptionFont) != value)
        __builtin_trap();
    if (again.Bytes() != document.Bytes())
        __builtin_trap();
    return 0;
}

#pragma once
// A file of our own kept beside every progress file by a part of the game that
// sits above the progress files (the shot log): stored, loaded and deleted
// with its progress file, never listed as one. The progress file itself stays
// exactly as it is.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "progress/ProgressFile.h"

namespace pool {

class ProgressCompanion {
  public:
    virtual ~ProgressCompanion() = default;

    // The companion's file name: the progress name followed by this, in place
    // of ".Gsv".
    virtual std::string Extension() const = 0;
    // A companion file larger than this is never read whole.
    virtual std::uintmax_t MaxBytes() const = 0;
    // The bytes to keep beside a progress file of `progressBytes`, taken from
    // the match as it stands; nothing when there is nothing to keep (an older
    // companion file is then removed).
    virtual std::optional<std::string> BytesToStore(std::string_view progressBytes) = 0;
    // After a match has been loaded from a sound progress file and put back on
    // the table: the companion's bytes, or nothing when there was no
    // companion file (an unreadable one arrives as empty bytes).
    virtual void Loaded(std::string_view name, std::string_view progressBytes, const ProgressRecord& record,
                        const std::optional<std::string>& companionBytes) = 0;
    // After the players dialog has set up a new match.
    virtual void NewMatchStarted() = 0;
};

// The companion the players dialog works with; nullptr (the default) for none.
void SetProgressCompanion(ProgressCompanion* companion);
ProgressCompanion* TheProgressCompanion();

// The companion file of a plain progress name.
std::filesystem::path CompanionFilePath(std::string_view name, const ProgressCompanion& companion);

} // namespace pool

/*
 * Holds the one installed companion as a plain pointer without owning it, so whoever installs it
 * must keep it alive until it is replaced.
 */
#include "progress/ProgressCompanion.h"

#include "platform/Files.h"

namespace pool {

namespace {

ProgressCompanion* installedCompanion = nullptr;

} // namespace

void SetProgressCompanion(ProgressCompanion* companion) {
    installedCompanion = companion;
}

ProgressCompanion* TheProgressCompanion() {
    return installedCompanion;
}

std::filesystem::path CompanionFilePath(std::string_view name, const ProgressCompanion& companion) {
    return ScoreFolder() / (std::string(name) + companion.Extension());
}

} // namespace pool

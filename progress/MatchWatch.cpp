/*
 * Keeps the one installed watch and forwards to it; an unset callback gives no refusal and hears
 * nothing.
 */
#include "progress/MatchWatch.h"

#include <utility>

namespace pool {

namespace {

MatchWatch watch;

} // namespace

void SetMatchWatch(MatchWatch newWatch) {
    watch = std::move(newWatch);
}

std::string MatchReplacementRefusal() {
    return watch.refusal ? watch.refusal() : std::string();
}

void MatchReplaced() {
    if (watch.replaced)
        watch.replaced();
}

} // namespace pool

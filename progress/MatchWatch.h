#pragma once
// A match set up or loaded from the players dialog, as others who share the
// match see it: a network peer may refuse it on this machine (the guest of a
// network match, or while the other machine's shot is on its way) and hears
// when it has happened (to send the new match to the other machine).

#include <functional>
#include <string>

namespace pool {

struct MatchWatch {
    // Why the match may not be replaced here now; empty when it may.
    std::function<std::string()> refusal;
    // Called after a new match or a load has put its match on the table.
    std::function<void()> replaced;
};

// Installs the watch; an empty one watches nothing.
void SetMatchWatch(MatchWatch watch);

std::string MatchReplacementRefusal();
void MatchReplaced();

} // namespace pool

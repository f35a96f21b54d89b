#pragma once
// For network tests of nine-ball: while one lives, the host's new matches are
// nine-ball on the classic table and, as the window has it during a network
// match, nobody answers the rules' questions at the end of a shot (the
// session asks the player at the table once both tables agree).

#include "progress/PanelModel.h"
#include "rules/RulesPlay.h"

namespace pool::test {

struct NetworkNineBall {
    NetworkNineBall() {
        SetMatchChoiceMemory(
            [] {
                return MatchChoice{TableKind::Classic, GameKind::NineBall, kDefaultRaceTo};
            },
            nullptr);
        SetRulesQuestions([](bool) { return Answerer::Nobody; });
    }
    ~NetworkNineBall() {
        SetMatchChoiceMemory(nullptr, nullptr);
        SetRulesQuestions(nullptr);
    }
    NetworkNineBall(const NetworkNineBall&) = delete;
    NetworkNineBall& operator=(const NetworkNineBall&) = delete;
};

} // namespace pool::test

#include "window/MatchSetup.h"

#include "appearance/Ini.h"
#include "history/History.h"
#include "progress/PanelModel.h"
#include "rules/RulesPlay.h"
#include "rules/Seats.h"
#include "table/GameState.h"

namespace pool {

void InstallMatchSetup() {
    SetMatchChoiceMemory(
        [] {
            MatchChoice choice;
            choice.table = static_cast<TableKind>(ReadIniNumber(kIniSection, kKeyTableKind, 0) == 1 ? 1 : 0);
            const int kind = ReadIniNumber(kIniSection, kKeyGameKind, 0);
            choice.game = static_cast<GameKind>(kind >= 0 && kind <= 2 ? kind : 0);
            choice.raceTo = ReadIniNumber(kIniSection, kKeyRaceTo, kDefaultRaceTo);
            return choice;
        },
        [](const MatchChoice& choice) {
            const MatchChoice before = RecalledMatchChoice();
            // Only what changed is written, so a file without the keys stays as it was
            // for as long as the defaults are played.
            if (choice.table != before.table)
                WriteIniNumber(kIniSection, kKeyTableKind, static_cast<int>(choice.table));
            if (choice.game != before.game)
                WriteIniNumber(kIniSection, kKeyGameKind, static_cast<int>(choice.game));
            if (choice.raceTo != before.raceTo)
                WriteIniNumber(kIniSection, kKeyRaceTo, choice.raceTo);
        });
    SetRulesQuestions([](bool playerA) {
        if (!LogCommandsAllowed())
            return Answerer::Nobody;
        return playerA || !ComputerLevelOf(game).has_value() ? Answerer::Person : Answerer::Computer;
    });
}

} // namespace pool

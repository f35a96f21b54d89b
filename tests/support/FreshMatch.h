#pragma once
// A clean program state with the artwork loaded and a new match racked for
// two players, the starting point of most table and rules tests.

#include "assets/DeskPictures.h"
#include "platform/Desk.h"
#include "rules/Rounds.h"
#include "table/GameState.h"
#include "table/Rack.h"

namespace pool::test {

inline void RackFreshMatch(const char* playerA = "甲", const char* playerB = "乙") {
    game = GameState{};
    desk = Desk{};
    LoadDeskPictures(desk);
    game.PlayerAName = playerA;
    game.PlayerBName = playerB;
    StartRound();
}

} // namespace pool::test

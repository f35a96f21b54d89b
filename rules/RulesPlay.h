#pragma once
// Eight-ball and nine-ball at the table: a match set up on its table, every
// drawn stroke judged by the game's rules, the messages, ball in hand, the
// push-out question, racks and the race, and what the score panel and the
// status bar show of it. The points game never comes here: its end of a shot
// is EndShot.

#include <cstdint>
#include <functional>
#include <string>

#include "rules/GameRules.h"
#include "rules/Rounds.h"
#include "table/Physics.h"
#include "table/TableDescription.h"

namespace pool {

// The names the players choose from.
inline constexpr const char* kTableNames[2] = {kClassicTable.name, kRealTable.name};
inline constexpr const char* kGameNames[3] = {"积分赛", "八球", "九球"};
const char* TableName(TableKind table);
const char* GameName(GameKind game);
// "抢5局".
std::string RaceName(int raceTo);

// Titles of the rules' message boxes.
inline constexpr const char* kFoulTitle = "犯规";
inline constexpr const char* kRackOverTitle = "本局结束";
inline constexpr const char* kPushOutTitle = "推杆";

// The foul, as the message names it ("犯规：未先击中目标球").
std::string FoulText(Foul foul);

// Who answers the rules' questions (push out? shoot after a push-out?) for a
// player: a person, in a message box; the computer player, on its own turn
// and without a box (DeclarePushOut and AnswerAfterPushOut, as a person's
// answer); or nobody at the end of the shot, in a network match: the question
// stands until both tables agree on the shot, and the player at the table
// answers it then on their own machine, the same box (AskPushOutQuestion).
enum class Answerer : uint8_t { Nobody, Person, Computer };
// Unset, a person answers for player one and for a player two who is not the
// computer, and the computer for a player two who is.
void SetRulesQuestions(std::function<Answerer(bool playerA)> who);
Answerer AnswererFor(bool playerA);

// The player at the table says the next stroke is a push-out (nine-ball, the
// shot after the break, while it is offered); shows it on the panel. False,
// changing nothing, when no push-out is offered.
bool DeclarePushOut();
// After the other player's push-out, the player at the table shoots (true) or
// hands the table back (false); shows who is at the table. False, changing
// nothing, when there is no push-out to answer.
bool AnswerAfterPushOut(bool shoot);
// The player at the table lets the offered push-out go: the next stroke is
// an ordinary one, and the offer is no longer open. False, changing nothing,
// when no push-out is offered.
bool DeclinePushOut();
// The box that asks the player at the table the push-out question that
// stands (PushOut::Available or PushOut::Choosing): true for yes.
bool AskPushOutQuestion(PushOut question);

// After StartRound has set up the players: the first rack of a match of
// eight-ball or nine-ball, first to `raceTo` racks, with a fresh seed, drawn
// with its panel. For the points game only the game and its panel are set.
void StartRulesMatch(GameKind kind, int raceTo);

// The score panel's two lines and the status fields of the match, from the
// match as it stands: empty lines and the points game's own status fields for
// the points game.
void ShowRulesPanel();
// A table that racks a game but plays none of its rules (the practice table)
// keeps its own status fields: while `noRules` says so, ShowRulesPanel only
// empties the panel. Unset, every table plays its game's rules.
void SetNoRulesTable(std::function<bool()> noRules);
// The empty cloth (GreenDesk) for the match's game: the head string drawn
// faintly across it for eight-ball and nine-ball, the artwork as it is for
// the points game. Draw the table afresh after it.
void ShowClothForGame();
// The status field that names the round (局数), with the game and the table
// when they are not the points game on the classic table.
std::string RoundStatusText();

// What the rules made of the stroke, for the shot log.
struct RulesShotReport {
    bool turnPassed = false;
    bool rackEnded = false;
    bool matchEnded = false;
};

// The end of a drawn stroke in eight-ball or nine-ball, in place of EndShot:
// judges it with the facts of `result` and the balls that lay on the table
// before it, puts balls back on their spot, gives ball in hand (the cue ball
// is taken off the cloth to be placed), asks the push-out questions, shows
// the messages and starts the next rack or match when one is over.
RulesShotReport EndRulesShot(const ShotResult& result, BallSet onTableBefore);

// The note when a loaded match of eight-ball or nine-ball has the cue ball in
// hand: the other player's foul left it to the player at the table, to be
// placed where the rules say (behind the head string or anywhere).
std::string BallInHandRestoredText();

// The message for a judged stroke (empty when there is nothing to say):
// `before` is the turn before it, `after` after it, names from the match.
std::string OutcomeText(const TurnState& before, const TurnState& after, const ShotOutcome& outcome,
                        const std::string& nameA, const std::string& nameB);

} // namespace pool

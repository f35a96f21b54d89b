/*
 * Carries out the players dialog without drawing it. A menu entry first passes MenuMayOpenPanel,
 * Show then sets the mode and the controls, and Command1 runs the new match, the store or the load
 * by that mode. These three test for a running shot again, since one may have started while the
 * dialog stood open. A load checks the whole progress file before it changes the shared game
 * state. Refused, they leave the dialog open; finished, they close it.
 */
#include "progress/PanelModel.h"

#include <optional>
#include <unistd.h>
#include <utility>

#include "platform/Desk.h"
#include "platform/Files.h"
#include "platform/Screen.h"
#include "progress/MatchFile.h"
#include "progress/MatchWatch.h"
#include "progress/ProgressCompanion.h"
#include "progress/ProgressFile.h"
#include "progress/RestoreMatch.h"
#include "rules/Rounds.h"
#include "rules/RulesPlay.h"
#include "rules/Seats.h"
#include "table/Aim.h"
#include "table/GameState.h"
#include "table/Rack.h"

namespace pool {

namespace {

// Takes off plain blanks only; a tab counts as part of the name. The result is a view into the
// caller's text and must not outlive it.
std::string_view TrimSpaces(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

void Warn(const std::string& text, const char* title) {
    TheScreen().MessageBox(text, title, MessageIcon::Exclamation, MessageButtons::Ok);
}

bool AskYes(const char* text, const char* title) {
    return TheScreen().MessageBox(text, title, MessageIcon::Question, MessageButtons::YesNo) ==
           MessageAnswer::Yes;
}

void FileFailed() {
    TheScreen().MessageBox(kFileFailedMessage, "", MessageIcon::None, MessageButtons::Ok);
}

std::string Quoted(std::string_view name) {
    return "“" + std::string(name) + "”";
}

// A match shared with another machine may not be replaced from here now.
bool RefusedByWatch() {
    // The reason is shown here, so a caller only has to stop when the answer is true.
    const std::string refusal = MatchReplacementRefusal();
    if (refusal.empty())
        return false;
    TheScreen().MessageBox(refusal, "", MessageIcon::Exclamation, MessageButtons::Ok);
    return true;
}

// Both stay unset until SetMatchChoiceMemory is called. An unset one is skipped, so the dialog
// also works without stored settings.
std::function<MatchChoice()> recallChoice;
std::function<void(const MatchChoice&)> rememberChoice;

} // namespace

void SetMatchChoiceMemory(std::function<MatchChoice()> recall,
                          std::function<void(const MatchChoice&)> remember) {
    recallChoice = std::move(recall);
    rememberChoice = std::move(remember);
}

MatchChoice RecalledMatchChoice() {
    // Each field is checked on its own, so one bad value does not cost the others: nine-ball with
    // a race of 0 comes back as nine-ball with the default race.
    MatchChoice choice = recallChoice ? recallChoice() : MatchChoice{};
    const MatchChoice defaults;
    if (choice.table != TableKind::Classic && choice.table != TableKind::Real)
        choice.table = defaults.table;
    if (choice.game != GameKind::Points && choice.game != GameKind::EightBall &&
        choice.game != GameKind::NineBall)
        choice.game = defaults.game;
    if (choice.raceTo < 1 || choice.raceTo > kMaxRaceTo)
        choice.raceTo = defaults.raceTo;
    return choice;
}

std::string ProgressName(std::string_view text3) {
    return std::string(TrimSpaces(text3));
}

bool IsPlainProgressName(std::string_view name) {
    // The length 10 is given because the set ends in a NUL, which would otherwise end the string
    // early. Without slashes a name cannot point into another folder.
    return name.find_first_of(std::string_view("\\/:*?\"<>|\0", 10)) == std::string_view::npos;
}

std::filesystem::path ProgressFilePath(std::string_view name) {
    return ScoreFolder() / (std::string(name) + kProgressFileExtension);
}

bool ProgressFileExists(std::string_view name) {
    std::error_code error;
    // symlink_status looks at the entry itself, so a link whose target is gone still counts as
    // there, and a store asks before replacing it. A lookup that fails counts as not there.
    return std::filesystem::exists(std::filesystem::symlink_status(ProgressFilePath(name), error));
}

std::vector<std::string> ListProgressNames() {
    std::vector<std::string> names;
    const std::string_view extension = kProgressFileExtension;
    std::error_code error;
    // The error_code forms keep a missing or unreadable folder from throwing: the loop ends and
    // the names found so far are returned.
    for (std::filesystem::directory_iterator it(ScoreFolder(), error), end; !error && it != end;
         it.increment(error)) {
        const std::string file = it->path().filename().string();
        std::error_code typeError;
        // Case matters: Match.Gsv is listed as Match, while Match.gsv is passed over.
        if (file.size() < extension.size() || !file.ends_with(extension) || it->is_directory(typeError))
            continue;
        names.push_back(file.substr(0, file.size() - extension.size()));
    }
    return names;
}

std::string WithoutDoubleQuotes(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != '"')
            out += c;
    return out;
}

bool MenuMayOpenPanel(int mode) {
    // Who may not replace the match here hears why at once (the guest of a
    // network match: the host starts new matches and loads).
    if ((mode == kPanelNewMatch || mode == kPanelLoad) && !game.ShotRunning && RefusedByWatch())
        return false;
    switch (mode) {
    case kPanelNewMatch:
        if (game.ShotRunning)
            return false;
        return game.RoundNo <= 0 || AskYes(kAbandonMatchQuestion, kAbandonMatchTitle);
    case kPanelStore:
        // A running shot does not keep this entry shut; Store tests for it and tells the player
        // why it must wait.
        return game.GameActive;
    case kPanelLoad:
        return !game.ShotRunning;
    default:
        return false;
    }
}

void PanelModel::Show(int mode) {
    // The fresh model has shown at false, so the flag is set only after this assignment.
    if (!shown)
        *this = PanelModel{};
    shown = true;
    game.PanelMode = mode;
    switch (mode) {
    case kPanelNewMatch:
        caption = kPanelCaptionNewMatch;
        // A new match uses no progress file, so the name box, the list and the delete button are
        // off.
        Text3Enabled = List1Enabled = Command3Enabled = false;
        // Levels count from 0 and Opponent from 1, so level 2 is passed on below as 3. A computer
        // opponent already picked in an open dialog is kept.
        Choice = RecalledMatchChoice();
        // A new match against the computer offers the computer again.
        if (const std::optional<int> level = ComputerLevelOf(game); level && Opponent == 0)
            ChooseOpponent(*level + 1);
        break;
    case kPanelStore:
        caption = kPanelCaptionStore;
        Text1Enabled = Text2Enabled = OpponentEnabled = ChoiceEnabled = false;
        // The points game has no race, so the default fills that field.
        Choice = {game.Table, game.Game, game.Game == GameKind::Points ? kDefaultRaceTo : game.Rules.RaceTo};
        ShowPlayersOfMatch();
        break;
    case kPanelLoad:
        caption = kPanelCaptionLoad;
        Text1Enabled = Text2Enabled = OpponentEnabled = ChoiceEnabled = false;
        ShowPlayersOfMatch();
        break;
    default:
        break;
    }
    FillList();
}

void PanelModel::ShowPlayersOfMatch() {
    // Without a match on the table the texts stay as they are.
    if (!game.GameActive)
        return;
    Text1 = game.PlayerAName;
    Text2 = game.PlayerBName;
    const std::optional<int> level = ComputerLevelOf(game);
    Opponent = level ? *level + 1 : 0;
}

void PanelModel::FillList() {
    List1 = ListProgressNames();
}

void PanelModel::ChooseOpponent(int opponent) {
    // Picking the opponent already set returns here, so Text2 is left as typed.
    if (opponent < 0 || opponent > kComputerLevels || opponent == Opponent)
        return;
    // Opponent 3 takes the name at index 2. Going back to a person replaces Text2 only if it holds
    // a computer's name; left standing, that name would be taken for a computer player again.
    if (opponent > 0)
        Text2 = kComputerPlayerNames[opponent - 1];
    else if (ComputerLevelOfName(Text2))
        Text2 = kDefaultPlayerTwo;
    Opponent = opponent;
    Text2Enabled = opponent == 0;
}

void PanelModel::ChooseTable(int index) {
    if (ChoiceEnabled && (index == 0 || index == 1))
        Choice.table = index == 1 ? TableKind::Real : TableKind::Classic;
}

void PanelModel::ChooseGame(int index) {
    // The cast needs the values of GameKind to run 0, 1, 2 in the order of the dialog's entries.
    if (ChoiceEnabled && index >= 0 && index <= 2)
        Choice.game = static_cast<GameKind>(index);
}

void PanelModel::ChooseRace(int raceTo) {
    // While the points game is picked a race is ignored, so the game has to be chosen before the
    // race.
    if (RaceEnabled() && raceTo >= 1 && raceTo <= kMaxRaceTo)
        Choice.raceTo = raceTo;
}

void PanelModel::ClickList(int index) {
    if (index < 0 || static_cast<size_t>(index) >= List1.size())
        return;
    Text3 = List1[static_cast<size_t>(index)];
    if (game.PanelMode == kPanelLoad)
        ShowStoredMatch();
}

void PanelModel::ShowStoredMatch() {
    // The players, the table, the game and the race of the match chosen in
    // the list. A file that cannot be read leaves them: the load says why.
    const std::string name = ProgressName(Text3);
    std::string bytes;
    // The name is tested before it is made into a path, and no control changes until the file has
    // been read as a match.
    if (!IsPlainProgressName(name) || !ProgressFileExists(name) ||
        LoadProgressBytes(ProgressFilePath(name), bytes) != FileOutcome::Done)
        return;
    const MatchReadResult read = ReadMatchText(bytes);
    if (!read.record)
        return;
    Text1 = read.record->PlayerAName;
    Text2 = read.record->PlayerBName;
    // The opponent is worked out from player two's stored name: a computer name of level 0 gives
    // 1, a name that is no computer's gives 0.
    const std::optional<int> level = ComputerLevelOfName(Text2);
    Opponent = level ? *level + 1 : 0;
    const bool points = read.rules.game == GameKind::Points;
    Choice = {read.rules.table, read.rules.game, points ? kDefaultRaceTo : read.rules.rules.RaceTo};
}

void PanelModel::Command1() {
    switch (game.PanelMode) {
    case kPanelNewMatch:
        NewMatch();
        break;
    case kPanelStore:
        Store();
        break;
    case kPanelLoad:
        Load();
        break;
    default:
        Close();
        break;
    }
}

void PanelModel::Command2() {
    Close();
}

void PanelModel::NewMatch() {
    // A shot that started after the dialog opened finishes first.
    if (game.ShotRunning)
        return;
    // Only this test ignores blanks; a typed name goes into the match with the blanks it has.
    if (TrimSpaces(Text1).empty() || TrimSpaces(Text2).empty()) {
        Warn(kNameMissingMessage, kNameMissingTitle);
        return;
    }
    // Asked again because the answer may have changed since the dialog opened. Nothing in the
    // match has been touched yet, so a refusal leaves it whole.
    if (RefusedByWatch())
        return;
    game.RoundNo = 0;
    game.PlayerAName = Text1;
    // A computer player gets its name from the table of names, whatever Text2 holds.
    game.PlayerBName = Opponent > 0 ? kComputerPlayerNames[Opponent - 1] : Text2;
    // The match's table and game: the points game on the classic table is
    // the match it always was.
    game.Table = Choice.table;
    game.Game = Choice.game;
    ShowClothForGame();
    StartRound();
    StartRulesMatch(Choice.game, Choice.raceTo);
    desk.pictures.deskcopy = desk.pictures.background;
    if (rememberChoice)
        rememberChoice(Choice);
    // The companion hears of the match before the watch does. MatchReplaced comes last, when the
    // state that others may want to send on is complete.
    if (ProgressCompanion* companion = TheProgressCompanion())
        companion->NewMatchStarted();
    Close();
    MatchReplaced();
}

void PanelModel::Store() {
    const std::string name = ProgressName(Text3);
    if (!IsPlainProgressName(name))
        return;
    // Only a table at rest is stored.
    if (game.ShotRunning) {
        Warn(kStoreDuringShotMessage, kStoreDuringShotTitle);
        return;
    }
    if (ProgressFileExists(name) && !AskYes(kReplaceQuestion, kAskTitle))
        return;
    // A points match on the classic table is the plain 131 lines; any other
    // match a file of its own kind.
    const std::optional<std::string> bytes = WriteMatchText(TakeProgress(game), TakeMatchRules(game));
    // The text is made in memory first, so a match that cannot be written stops here with no file
    // touched.
    if (!bytes) {
        Warn(kNameNotStorableMessage, kNotStoredTitle);
        return;
    }
    // The old files are replaced only once the new ones are complete.
    ProgressCompanion* companion = TheProgressCompanion();
    // With a companion both files go through one call, which writes both before it replaces
    // either. If BytesToStore gives nothing, an older companion file is removed.
    const FileOutcome stored =
        companion ? ReplaceProgressFiles(ProgressFilePath(name), *bytes, CompanionFilePath(name, *companion),
                                         companion->BytesToStore(*bytes))
                  : ReplaceProgressFile(ProgressFilePath(name), *bytes);
    if (stored != FileOutcome::Done) {
        FileFailed();
        return;
    }
    Close();
}

void PanelModel::Load() {
    if (game.ShotRunning)
        return;
    const std::string name = ProgressName(Text3);
    if (!IsPlainProgressName(name))
        return;
    if (!ProgressFileExists(name)) {
        Warn(kLoadMissingMessage, kLoadMissingTitle);
        return;
    }
    std::string bytes;
    if (LoadProgressBytes(ProgressFilePath(name), bytes) != FileOutcome::Done) {
        FileFailed();
        return;
    }
    // The whole file is checked before any of it reaches the match.
    const MatchReadResult read = ReadMatchText(bytes);
    // A file of a newer version gets its own message; for other faults the player is told the line
    // where reading failed.
    if (!read.record) {
        if (read.newerVersion)
            Warn("进度表" + Quoted(name) + "由更新版本的游戏存储，无法载入。当前的比赛保持不变。",
                 kNotLoadedTitle);
        else
            Warn("进度表" + Quoted(name) + "已损坏或不完整（第" + std::to_string(read.error.line) +
                     "行），无法载入。当前的比赛保持不变。",
                 kNotLoadedTitle);
        return;
    }
    // Asked once the file is known to be good, and before the first change to the match.
    if (RefusedByWatch())
        return;
    // What is kept beside the progress file; a missing one is no fault.
    ProgressCompanion* companion = TheProgressCompanion();
    // Three cases must stay distinct for the companion: no value for a missing file, an empty
    // string for one that could not be read, and otherwise the bytes found.
    std::optional<std::string> companionBytes;
    if (companion) {
        std::string kept;
        switch (ReadRegularFile(CompanionFilePath(name, *companion), companion->MaxBytes(), kept)) {
        case FileRead::NotFound:
            break;
        case FileRead::Done:
        case FileRead::TooLarge: // its first bytes tell the companion it is too large
            companionBytes = std::move(kept);
            break;
        case FileRead::NotRegular:
        case FileRead::Failed:
            companionBytes = std::string(); // refused like a damaged one
            break;
        }
    }
    // From here on the load no longer turns back. The record and the rules go into the game state
    // first, RestoreMatch follows, and the companion is told only after that.
    CommitProgress(*read.record, game);
    CommitMatchRules(read.rules, game);
    RestoreMatch();
    if (companion)
        companion->Loaded(name, bytes, *read.record, companionBytes);
    // The loaded table shows its route line at once, as after any shot: a
    // turn by nothing from the aim the load set.
    TurnAim("Clockwise", game.AimLineLength, 0, game.AimOriginX, game.AimOriginY, game.AimAngle);
    TheScreen().Repaint(RepaintArea::Table);
    Close();
    MatchReplaced();
}

void PanelModel::Command3() {
    const std::string name = ProgressName(Text3);
    if (!IsPlainProgressName(name))
        return;
    if (!ProgressFileExists(name)) {
        Warn(kDeleteMissingMessage, kDeleteMissingTitle);
        return;
    }
    if (!AskYes(kDeleteQuestion, kAskTitle))
        return;
    // unlink removes exactly this one entry and never a folder. What is kept
    // beside the file goes with it.
    if (unlink(ProgressFilePath(name).c_str()) != 0)
        Warn("进度文件" + Quoted(name) + "无法删除，请检查该文件是否被保护。", kDeleteFailedTitle);
    else if (ProgressCompanion* companion = TheProgressCompanion())
        unlink(CompanionFilePath(name, *companion).c_str());
    // Filled again even when the deletion failed, so the list shows what the folder holds. The
    // dialog stays open for another choice.
    FillList();
}

} // namespace pool

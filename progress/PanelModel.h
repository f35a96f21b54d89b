#pragma once
// The players dialog `Panel` as data: what its three menu entries do, its
// controls, and what its buttons carry out. The Qt dialog shows this model
// and passes its clicks and edits to it.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "table/GameKind.h"
#include "table/TableKind.h"

namespace pool {

// The dialog's modes, kept in game.PanelMode.
inline constexpr int kPanelNewMatch = 1;
inline constexpr int kPanelStore = 2;
inline constexpr int kPanelLoad = 3;

inline constexpr const char* kPanelCaptionNewMatch = "新游戏-请输入双方用户名";
inline constexpr const char* kPanelCaptionStore = "存储进度";
inline constexpr const char* kPanelCaptionLoad = "载入以前游戏进度";

inline constexpr const char* kDefaultPlayerOne = "蓝色海豚";
inline constexpr const char* kDefaultPlayerTwo = "晨光灰鹦鹉";
inline constexpr const char* kDefaultProgressName = "Ball_Game";
inline constexpr int kPlayerNameMaxLength = 6;
inline constexpr int kProgressNameMaxLength = 20;

inline constexpr const char* kProgressFileExtension = ".Gsv";

// Questions and refusals of the dialog.
inline constexpr const char* kAbandonMatchQuestion = "您确定将放弃当前比赛，并重新开局吗？";
inline constexpr const char* kAbandonMatchTitle = "终止？";
inline constexpr const char* kNameMissingMessage = "您必须输入用户名称。";
inline constexpr const char* kNameMissingTitle = "暂停";
inline constexpr const char* kReplaceQuestion = "该进度表已经存在，是否要覆盖该游戏进度表？";
inline constexpr const char* kAskTitle = "询问？";
inline constexpr const char* kLoadMissingMessage = "该进度表不存在，无法打开此文件！";
inline constexpr const char* kLoadMissingTitle = "不存在！";
inline constexpr const char* kDeleteMissingMessage = "该进度文件不存在，无法删除。";
inline constexpr const char* kDeleteMissingTitle = "文件不存在";
inline constexpr const char* kDeleteQuestion = "您真的想把该游戏进度从进度表中删除吗？";
inline constexpr const char* kFileFailedMessage =
    "文件在存储或打开过程中失败，请检查文件名称及是否该文件正被其他文件使用。";
inline constexpr const char* kStoreDuringShotMessage = "球还在滚动，请等所有的球停下后再存储进度。";
inline constexpr const char* kStoreDuringShotTitle = "暂停";
inline constexpr const char* kNameNotStorableMessage = "球员名称中含有无法存入进度表的字符，进度没有存储。";
inline constexpr const char* kNotStoredTitle = "无法存储";
inline constexpr const char* kNotLoadedTitle = "无法载入";
inline constexpr const char* kDeleteFailedTitle = "无法删除";

// Text3 without the blanks at both ends.
std::string ProgressName(std::string_view text3);
// True when the name holds none of \ / : * ? " < > | (nor a NUL), so it is a
// plain file name inside "Score" once ".Gsv" is added.
bool IsPlainProgressName(std::string_view name);
// The progress file of a plain name.
std::filesystem::path ProgressFilePath(std::string_view name);
// Whether that exact file is there (a pattern is never used).
bool ProgressFileExists(std::string_view name);
// The progress names of the "*.Gsv" files in "Score", in listing order.
std::vector<std::string> ListProgressNames();

// A player name as its text box keeps it: without double quotes.
std::string WithoutDoubleQuotes(std::string_view text);
// The progress name's text box swallows this key.
inline bool SwallowedInProgressName(char32_t typed) {
    return typed == U'.';
}

// The menu entry of a mode asks whether the dialog may open: a new match and
// a load never during a shot nor where the match may not be replaced (said in
// a message), a new match only after "Yes" when a match is under way, a store
// only once a match has been set up.
bool MenuMayOpenPanel(int mode);

// The table and the game of a new match, and for eight-ball and nine-ball
// the race (first to RaceTo racks, 1 .. kMaxRaceTo).
struct MatchChoice {
    TableKind table = TableKind::Classic;
    GameKind game = GameKind::Points;
    int raceTo = kDefaultRaceTo;
    bool operator==(const MatchChoice&) const = default;
};

// The choice a new match offers first: the last one made, as `recall` gives
// it (kept in the settings by the window), the defaults when unset. `remember`
// hears every new match's choice. Values out of range come back as defaults.
void SetMatchChoiceMemory(std::function<MatchChoice()> recall,
                          std::function<void(const MatchChoice&)> remember);
MatchChoice RecalledMatchChoice();

struct PanelModel {
    // The controls.
    std::string caption = kPanelCaptionNewMatch;
    std::string Text1 = kDefaultPlayerOne;
    std::string Text2 = kDefaultPlayerTwo;
    std::string Text3 = kDefaultProgressName;
    std::vector<std::string> List1;
    bool Text1Enabled = true;
    bool Text2Enabled = true;
    bool Text3Enabled = true;
    bool List1Enabled = true;
    bool Command3Enabled = true;
    // Who plays player two: 0 a person, 1 .. 4 the computer at level 初级,
    // 中级, 高级, 大师 (its name then stands in Text2). Only a new match chooses.
    int Opponent = 0;
    bool OpponentEnabled = true;
    // The table, the game and the race of a new match; only a new match
    // chooses, and the race only for eight-ball and nine-ball.
    MatchChoice Choice{};
    bool ChoiceEnabled = true;
    bool RaceEnabled() const { return ChoiceEnabled && Choice.game != GameKind::Points; }
    bool shown = false;

    // Shows the dialog in a mode (after MenuMayOpenPanel). A closed dialog
    // comes back with its defaults; an open one keeps its texts and the
    // controls it has disabled. Storing and loading show the players of the
    // match on the table, as they are.
    void Show(int mode);
    void FillList();
    void ChooseOpponent(int opponent);
    void ChooseTable(int index); // 0 经典球台, 1 真实球台
    void ChooseGame(int index);  // 0 积分赛, 1 八球, 2 九球
    void ChooseRace(int raceTo);
    // A click in the list copies the entry; loading, it also shows that
    // stored match's players, table, game and race.
    void ClickList(int index);
    void ShowStoredMatch();
    void Command1(); // 确定
    void Command2(); // 取消, and the close box
    void Command3(); // 删除进度

  private:
    void ShowPlayersOfMatch();
    void NewMatch();
    void Store();
    void Load();
    void Close() { shown = false; }
};

} // namespace pool

#include "history/Replay.h"

#include <string>
#include <utility>

#include "history/History.h"
#include "history/ShotLog.h"
#include "platform/Desk.h"
#include "platform/Screen.h"
#include "rules/Shot.h"
#include "table/GameState.h"

namespace pool {

namespace {

struct ReplayFlags {
    bool running = false;
    bool stop = false;
    bool paused = false;
    bool skip = false; // the rest of this shot at once
    bool fast = false;
    ReplayPace pace = ReplayPace::Normal;
};
ReplayFlags flags;
ReplayReport report;
std::string statusLabel;

bool Hurried() {
    return flags.stop || flags.skip;
}

void ShowStatus() {
    desk.BottomBar[0] = flags.paused ? statusLabel + "（暂停）" : statusLabel;
    TheScreen().Repaint(RepaintArea::StatusBar);
}

// The screen while a replay runs: everything as usual, but the steps held to
// the replay's pace; none held and none shown once the replay hurries on.
class ReplayScreen final : public Screen {
  public:
    explicit ReplayScreen(Screen& inner) : inner_(inner) {}

    MessageAnswer MessageBox(const std::string& text, const std::string& title, MessageIcon icon,
                             MessageButtons buttons) override {
        return inner_.MessageBox(text, title, icon, buttons);
    }
    void PassEvents() override { inner_.PassEvents(); }
    void WaitForNextStep() override {
        while (flags.paused && !Hurried()) {
            inner_.WaitForNextStep();
            inner_.PassEvents();
        }
        ++steps_;
        if (Hurried() || !Shown())
            return;
        inner_.WaitForNextStep();
        if (flags.pace == ReplayPace::Half && !flags.fast)
            inner_.WaitForNextStep();
    }
    void Repaint(RepaintArea area) override {
        // The last picture of a hurried shot is shown by whatever follows it.
        if (!Hurried() && Shown())
            inner_.Repaint(area);
    }
    void SetTableCursor(bool placementCursor) override { inner_.SetTableCursor(placementCursor); }
    double Random() override { return inner_.Random(); }
    void SeedRandomFromClock() override { inner_.SeedRandomFromClock(); }

  private:
    bool Shown() const { return !flags.fast || steps_ % kReplayFastFactor == 0; }
    Screen& inner_;
    long steps_ = 0;
};

// The window as the game shows it: what a replay draws over and must put back.
struct TableView {
    Surface background, deskcopy, Oldsonball, Picture2;
    std::array<std::string, 4> manname01;
    std::array<std::string, 7> BottomBar;
    std::array<std::string, 2> RulesPanel;
    int Image1Top = 0;
    std::array<int, 5> ScoreA1{}, ScoreA2{}, ScoreB1{}, ScoreB2{};
    std::array<std::string, 2> StrengthValue;
    int Image25 = 0, Image26 = 0, Image27 = 0;
    bool highaimTicked = false, middleaimTicked = false, lowaimTicked = false;
    bool tableCursorPlacing = false;
};

TableView TakeView() {
    const DeskPictures& p = desk.pictures;
    return {p.background,       p.deskcopy,           p.Oldsonball,      p.Picture2,
            desk.manname01,     desk.BottomBar,       desk.RulesPanel,   desk.Image1Top,
            desk.ScoreA1,       desk.ScoreA2,         desk.ScoreB1,      desk.ScoreB2,
            desk.StrengthValue, desk.Image25,         desk.Image26,      desk.Image27,
            desk.highaimTicked, desk.middleaimTicked, desk.lowaimTicked, desk.tableCursorPlacing};
}

void PutView(TableView&& v) {
    DeskPictures& p = desk.pictures;
    p.background = std::move(v.background);
    p.deskcopy = std::move(v.deskcopy);
    p.Oldsonball = std::move(v.Oldsonball);
    p.Picture2 = std::move(v.Picture2);
    desk.manname01 = std::move(v.manname01);
    desk.BottomBar = std::move(v.BottomBar);
    desk.RulesPanel = std::move(v.RulesPanel);
    desk.Image1Top = v.Image1Top;
    desk.ScoreA1 = v.ScoreA1;
    desk.ScoreA2 = v.ScoreA2;
    desk.ScoreB1 = v.ScoreB1;
    desk.ScoreB2 = v.ScoreB2;
    desk.StrengthValue = std::move(v.StrengthValue);
    desk.Image25 = v.Image25;
    desk.Image26 = v.Image26;
    desk.Image27 = v.Image27;
    desk.highaimTicked = v.highaimTicked;
    desk.middleaimTicked = v.middleaimTicked;
    desk.lowaimTicked = v.lowaimTicked;
    desk.tableCursorPlacing = v.tableCursorPlacing;
}

// One replay from start to end: the match and the window kept aside, the
// replay's screen in place, the table busy; afterwards all of it put back.
class ReplaySession {
  public:
    explicit ReplaySession(ReplayPace pace)
        : savedGame_(game), savedView_(TakeView()), inner_(TheScreen()), screen_(inner_) {
        flags = ReplayFlags{};
        flags.running = true;
        flags.pace = pace;
        report = ReplayReport{};
        SetScreen(&screen_);
        HistoryChanged();
    }
    ~ReplaySession() {
        // What the game keeps beside the match may have changed meanwhile.
        savedGame_.PanelMode = game.PanelMode;
        savedGame_.LocalAddress = game.LocalAddress;
        savedGame_.IniPath = game.IniPath;
        game = std::move(savedGame_);
        PutView(std::move(savedView_));
        SetScreen(&inner_);
        flags = ReplayFlags{};
        inner_.SetTableCursor(desk.tableCursorPlacing);
        inner_.Repaint(RepaintArea::Everything);
        HistoryChanged();
    }
    ReplaySession(const ReplaySession&) = delete;
    ReplaySession& operator=(const ReplaySession&) = delete;

  private:
    GameState savedGame_;
    TableView savedView_;
    Screen& inner_;
    ReplayScreen screen_;
};

// Holds the table still for `steps` steps of the screen, events passing.
void Hold(int steps) {
    Screen& screen = TheScreen();
    for (int i = 0; i < steps && !Hurried(); ++i) {
        screen.WaitForNextStep();
        screen.PassEvents();
    }
}

// One move of the log shown again: the table before it, then the stroke.
void ReplayMove(const Move& move) {
    ShowSnapshot(move.before);
    game.ShotRunning = true;
    ShowStatus();
    if (move.kind != MoveKind::Stroke) {
        Hold(kReplayHoldPlacement);
        return;
    }
    Hold(kReplayHoldBefore);
    game.BallAngle[0] = move.angle;
    game.BallSpeed[0] = move.speed;
    game.Tip = move.tip;
    PlayShot();
    game.ShotRunning = true;
    const TableState rest = TableFromGame(game);
    ++report.strokes;
    if (TableFingerprint(rest) == move.outcome.restFingerprint)
        ++report.identical;
    report.lastRest = rest;
    TheScreen().Repaint(RepaintArea::Table);
    Hold(kReplayHoldAfter);
}

} // namespace

bool CanReplay() {
    return game.GameActive && !HistoryBusy() && LogCommandsAllowed() &&
           shotLog.LastStroke(shotLog.Position()).has_value();
}

bool ReplayLastShot(ReplayPace pace) {
    if (!CanReplay())
        return false;
    const size_t stroke = *shotLog.LastStroke(shotLog.Position());
    int number = 0;
    for (size_t i = 0; i <= stroke; ++i)
        number += shotLog.Moves()[i].kind == MoveKind::Stroke;
    ReplaySession session(pace);
    statusLabel = "回放第" + std::to_string(number) + "杆";
    ReplayMove(shotLog.Moves()[stroke]);
    return true;
}

bool ReplayWholeMatch() {
    if (!CanReplay())
        return false;
    const size_t end = shotLog.Position();
    int strokes = 0;
    for (size_t i = 0; i < end; ++i)
        strokes += shotLog.Moves()[i].kind == MoveKind::Stroke;
    ReplaySession session(ReplayPace::Normal);
    int number = 0;
    for (size_t i = 0; i < end && !flags.stop; ++i) {
        flags.skip = false;
        const Move& move = shotLog.Moves()[i];
        number += move.kind == MoveKind::Stroke;
        statusLabel = "回放第" + std::to_string(std::max(number, 1)) + "/" + std::to_string(strokes) + "杆";
        ReplayMove(move);
    }
    return true;
}

bool ReplayRunning() {
    return flags.running;
}

void StopReplay() {
    if (flags.running)
        flags.stop = true;
}

void ToggleReplayPause() {
    if (!flags.running)
        return;
    flags.paused = !flags.paused;
    ShowStatus();
}

bool ReplayPaused() {
    return flags.paused;
}

void NextReplayShot() {
    if (flags.running)
        flags.skip = true;
}

void ToggleReplayFast() {
    if (flags.running)
        flags.fast = !flags.fast;
}

bool ReplayFast() {
    return flags.fast;
}

const ReplayReport& LastReplay() {
    return report;
}

} // namespace pool

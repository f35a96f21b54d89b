/*
 * Runs eight-ball and nine-ball around the rules engine: it sets up a match, hands a finished
 * stroke to PlayRules and turns the result into messages, ball in hand, push-out questions and the
 * next rack. The match lives in the global game, while desk holds the panel lines, status fields
 * and cloth picture derived from it. State is therefore changed first, and ShowTurn or
 * ShowFreshRack then rebuilds the texts and repaints. The end of a stroke works from two snapshots
 * of the turn, before and after judging, because its message names both the old shooter and the
 * new one.
 */
#include "rules/RulesPlay.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

#include "platform/Desk.h"
#include "platform/Screen.h"
#include "rules/Rounds.h"
#include "rules/Seats.h"
#include "table/Aim.h"
#include "table/GameState.h"
#include "table/Rack.h"

namespace pool {

namespace {

// Empty until SetRulesQuestions fills it; AnswererFor then chooses by itself.
std::function<Answerer(bool)> answerer;

// Set once at start-up by the table that plays no rules: kept where it is
// made on first use, so that it is there before any other start-up code.
std::function<bool()>& NoRulesTable() {
    static std::function<bool()> noRules;
    return noRules;
}

// Where a cue ball taken up in hand waits: off the cloth, as a dropped one.
constexpr double kInHandPark = 10000;

// The head string on the cloth (where the centre of a cue ball behind it may
// lie at most): one column of pixels between the cushions,
// a little lighter than the cloth under it.
constexpr int kHeadStringColumn = static_cast<int>(kHeadStringX);
// The bottom row is exclusive: the line covers rows 51 to 365.
constexpr int kClothTop = 51, kClothBottom = 366;
// The artwork's faint line (and the spot on it, which stays).
constexpr int kArtworkLineColumn = 133;
// Both ends are inclusive, so rows 205 to 210 keep the artwork's spot.
constexpr int kArtworkSpotTop = 205, kArtworkSpotBottom = 210;

// The cloth as the artwork drew it, kept while the head string is on it; and
// the cloth with the line, to know the line is still ours to take away.
Surface clothWithoutLine;
Surface clothWithLine;

// Moves each colour part three tenths of the way to 255, in whole numbers: 100 becomes 100 + 465 /
// 10 = 146. A part of 255 stays, so no part can spill into its neighbour. The top byte comes out
// as 0.
uint32_t Lighter(uint32_t rgb) {
    auto part = [&](int shift) {
        const uint32_t c = (rgb >> shift) & 0xFF;
        return (c + (255 - c) * 3 / 10) << shift;
    };
    return part(16) | part(8) | part(0);
}

void ShowHeadString(bool wanted) {
    Surface& cloth = desk.pictures.GreenDesk;
    // Judged by comparing the pictures rather than by a flag: if the cloth has been replaced since
    // the line was drawn, it counts as not shown, and an old saved cloth is not put over the new
    // one.
    const bool shown = clothWithLine.Width() > 0 && cloth == clothWithLine;
    if (wanted == shown || cloth.Width() <= kHeadStringColumn)
        return;
    if (!wanted) {
        cloth = clothWithoutLine;
        // Emptied so that the next call sees the line as not shown.
        clothWithLine = Surface();
        return;
    }
    // Must be saved before the loop changes any pixel, since this copy is what hiding the line
    // puts back.
    clothWithoutLine = cloth;
    for (int y = kClothTop; y < kClothBottom && y < cloth.Height(); ++y) {
        cloth.SetPixel(kHeadStringColumn, y, Lighter(cloth.Pixel(kHeadStringColumn, y)));
        // The artwork's own faint line through the cue ball's place would be a
        // second line across the cloth: the cloth beside it covers it.
        if (y < kArtworkSpotTop || y > kArtworkSpotBottom)
            cloth.SetPixel(kArtworkLineColumn, y, cloth.Pixel(kArtworkLineColumn - 1, y));
    }
    clothWithLine = cloth;
}

const std::string& NameOf(bool playerA) {
    return playerA ? game.PlayerAName : game.PlayerBName;
}

uint32_t FreshSeed() {
    Screen& screen = TheScreen();
    screen.SeedRandomFromClock();
    const double r = screen.Random();
    // The clamp keeps the product within 32 bits, as converting a larger or negative double would
    // be undefined. A value of 0.5 gives 2147483647.
    return static_cast<uint32_t>(std::clamp(r, 0.0, 1.0) * 4294967295.0);
}

std::string Count(int n) {
    return std::to_string(n);
}

std::string GroupName(BallGroup group) {
    return group == BallGroup::Solids ? "全色球（1-7）" : "花色球（9-15）";
}

// Takes the turn before the stroke because BreakShot must describe the stroke just played. An end
// without a sentence of its own gives an empty text, which OutcomeText leaves out.
std::string RackEndText(const TurnState& before, const ShotOutcome& o, const std::string& shooter) {
    switch (o.rackEnd) {
    case RackEnd::EightPotted:
        return shooter + "打进黑8，赢得本局！";
    case RackEnd::EightEarly:
        return "黑8提前落袋，" + shooter + "输掉本局。";
    case RackEnd::EightWithFoul:
        return FoulText(o.foul) + "，黑8同时落袋，" + shooter + "输掉本局。";
    case RackEnd::NinePotted:
        return shooter + (before.rules.BreakShot ? "开球打进9号球" : "打进9号球") + "，赢得本局！";
    case RackEnd::ThreeFouls:
        return FoulText(o.foul) + "。" + shooter + "连续三次犯规，输掉本局。";
    case RackEnd::TableCleared:
    case RackEnd::None:
        break;
    }
    return "";
}

// Where the cue ball in hand goes.
std::string InHandPlaceText(BallInHand inHand) {
    return inHand == BallInHand::BehindHeadString ? "请在开球线后放置主球。" : "请在台面上任意放置主球。";
}

// Takes the cue ball up to be placed by hand.
void TakeCueBallInHand() {
    game.BallX[0] = game.BallY[0] = kInHandPark;
    game.BallVX[0] = game.BallVY[0] = game.BallSpeed[0] = 0;
    game.CueInHand = true;
}

// The table drawn afresh after the rules moved balls, with the aim from the
// cue ball as after any shot.
void RedrawAfterRules() {
    DrawTableAtRest();
    // Adding 13 turns the stored corner into the centre, the reverse of what PlaceCueBall does.
    game.AimOriginX = game.BallX[0] + 13;
    game.AimOriginY = game.BallY[0] + 13;
    // A ball in hand is parked at 10000, so there is no line to draw from it; PlaceCueBall sets
    // the origin again when the ball is put down.
    if (!game.CueInHand)
        TurnAim("Clockwise", game.AimLineLength, game.AimStep, game.AimOriginX, game.AimOriginY,
                game.AimAngle);
    TheScreen().Repaint(RepaintArea::Table);
}

// ShowShooter fills the marker and the first status field, ShowRulesPanel the rest, so both must
// run before the repaints.
void ShowTurn() {
    Screen& screen = TheScreen();
    ShowShooter();
    ShowRulesPanel();
    screen.Repaint(RepaintArea::Panel);
    screen.Repaint(RepaintArea::StatusBar);
}

// A new rack on the table: drawn, the aim and meter reset, the panel shown.
void ShowFreshRack() {
    // Comes before DrawTableAtRest, which has to draw on the right cloth.
    ShowClothForGame();
    game.CueInHand = false;
    game.PottedThisShot = false;
    for (std::string& atRest : game.BallAtRest)
        atRest = "Yes";
    DrawTableAtRest();
    ResetAimAndStroke();
    // The breaker sees the aim as soon as the rack is up.
    TurnAim("Clockwise", game.AimLineLength, 0.0, game.AimOriginX, game.AimOriginY, game.AimAngle);
    ShowTurn();
    TheScreen().Repaint(RepaintArea::Everything);
}

// The push-out questions for the player now at the table. The computer
// answers its own when its turn comes; in a network match the question waits
// for both tables to agree on the shot.
void AskPushOut() {
    const bool a = game.Shooter != "B";
    // For the computer or nobody, Push stays as it is and the question remains open.
    if (AnswererFor(a) != Answerer::Person)
        return;
    // A yes moves Push on to Declared, while a no changes nothing here. After the other player's
    // push-out, both answers are passed on.
    if (game.Rules.Push == PushOut::Available) {
        if (AskPushOutQuestion(PushOut::Available))
            DeclarePushOut();
    } else if (game.Rules.Push == PushOut::Choosing) {
        AnswerAfterPushOut(AskPushOutQuestion(PushOut::Choosing));
    }
}

} // namespace

const char* TableName(TableKind table) {
    return DescriptionOf(table).name;
}

const char* GameName(GameKind kind) {
    switch (kind) {
    case GameKind::EightBall:
        return kGameNames[1];
    case GameKind::NineBall:
        return kGameNames[2];
    case GameKind::Points:
        break;
    }
    return kGameNames[0];
}

std::string RaceName(int raceTo) {
    return "抢" + std::to_string(raceTo) + "局";
}

// The text has no closing stop, because callers continue it with a comma or end the sentence
// themselves.
std::string FoulText(Foul foul) {
    switch (foul) {
    case Foul::CueBallPotted:
        return "犯规：主球落袋";
    case Foul::NoBallHit:
        return "犯规：主球未碰到任何球";
    case Foul::WrongBallFirst:
        return "犯规：未先击中目标球";
    case Foul::NoCushion:
        return "犯规：击球后无球碰库";
    case Foul::None:
        break;
    }
    return "";
}

void SetRulesQuestions(std::function<Answerer(bool playerA)> who) {
    answerer = std::move(who);
}

Answerer AnswererFor(bool playerA) {
    if (answerer)
        return answerer(playerA);
    return playerA || !ComputerLevelOf(game).has_value() ? Answerer::Person : Answerer::Computer;
}

// The offer must still be open, so a second call returns false without repainting.
bool DeclarePushOut() {
    if (game.Rules.Push != PushOut::Available)
        return false;
    game.Rules.Push = PushOut::Declared;
    ShowTurn();
    return true;
}

bool DeclinePushOut() {
    if (game.Rules.Push != PushOut::Available)
        return false;
    game.Rules.Push = PushOut::None;
    ShowTurn();
    return true;
}

bool AskPushOutQuestion(PushOut question) {
    // Shooter is the player being asked; in the Choosing question the other name is the one who
    // has just pushed out.
    const bool a = game.Shooter != "B";
    const std::string text =
        question == PushOut::Choosing
            ? NameOf(!a) + "推杆完毕。" + NameOf(a) + "：由您击球吗？（选“否”则由" + NameOf(!a) + "继续击球）"
            : NameOf(a) + "：开球后的这一杆可以推杆（不计碰球犯规，之后由对方决定谁来击球）。要推杆吗？";
    return TheScreen().MessageBox(text, kPushOutTitle, MessageIcon::Question, MessageButtons::YesNo) ==
           MessageAnswer::Yes;
}

bool AnswerAfterPushOut(bool shoot) {
    if (game.Rules.Push != PushOut::Choosing)
        return false;
    // The choice can change who is at the table, so the turn is shown after it.
    ChooseAfterPushOut(game, shoot);
    ShowTurn();
    return true;
}

std::string RoundStatusText() {
    const bool points = game.Game == GameKind::Points;
    // The points game counts rounds in RoundNo, the other games count racks in their rules.
    // Nine-ball's third rack on the real table reads "九球·真实 第3局".
    const int round = points ? game.RoundNo : game.Rules.RackNo;
    if (points && game.Table == TableKind::Classic)
        return "局数：第" + std::to_string(round) + "局";
    std::string label = points ? "积分" : GameName(game.Game);
    if (game.Table == TableKind::Real)
        label += "·真实";
    return label + " 第" + std::to_string(round) + "局";
}

void ShowClothForGame() {
    ShowHeadString(game.Game != GameKind::Points);
}

void SetNoRulesTable(std::function<bool()> noRules) {
    NoRulesTable() = std::move(noRules);
}

void ShowRulesPanel() {
    // Tested before it is called, since calling an empty std::function throws.
    if (NoRulesTable() && NoRulesTable()()) {
        desk.RulesPanel = {};
        return;
    }
    // Set ahead of the points game's return because both kinds of game show it; fields 2 and 3 are
    // left to ShowRoundStatus there.
    desk.BottomBar[1] = RoundStatusText();
    if (game.Game == GameKind::Points) {
        desk.RulesPanel = {};
        return;
    }
    const RackRules& r = game.Rules;
    const BallSet on = BallsOnTable(TableFromGame(game));
    const bool shooterA = game.Shooter != "B";
    for (int player = 0; player < 2; ++player) {
        const bool a = player == 0;
        std::string line = "胜" + Count(a ? r.RacksA : r.RacksB) + "局";
        if (game.Game == GameKind::EightBall) {
            const BallGroup group = GroupOf(r, a);
            if (group == BallGroup::Open) {
                line += "  未分组";
            } else {
                // Counts the balls of the player's own group still on the table. With two left the
                // line says "剩2", with none it points to the black 8.
                const int left = std::popcount(
                    static_cast<unsigned>(on & (group == BallGroup::Solids ? kSolids : kStripes)));
                line += group == BallGroup::Solids ? "  全色" : "  花色";
                line += left > 0 ? "剩" + Count(left) : "→黑8";
            }
        }
        const int fouls = a ? r.FoulsA : r.FoulsB;
        if (game.Game == GameKind::NineBall && fouls > 0)
            line += "  犯规" + Count(fouls) + "次";
        // The notes on the coming stroke go on the shooter's line alone, and are dropped once the
        // match is over.
        if (a == shooterA && !r.MatchOver) {
            // A LowestBall of 0 means there is no target to name.
            if (game.Game == GameKind::NineBall && LowestBall(on) != 0)
                line += "  目标" + Count(LowestBall(on)) + "号";
            // The break takes precedence: a cue ball in hand is not mentioned while BreakShot is
            // set.
            if (r.BreakShot)
                line += "  开球";
            else if (game.CueInHand)
                line += "  自由球";
            if (r.Push == PushOut::Declared)
                line += "  推杆";
        }
        desk.RulesPanel[static_cast<size_t>(player)] = line;
    }
    desk.BottomBar[2] = "比分 " + Count(r.RacksA) + ":" + Count(r.RacksB) + "（" + RaceName(r.RaceTo) + "）";
    desk.BottomBar[3] = "开球：" + NameOf(r.BrokeA);
}

void StartRulesMatch(GameKind kind, int raceTo) {
    if (kind == GameKind::Points) {
        game.Game = GameKind::Points;
        // Default rules, so that nothing of an earlier eight-ball or nine-ball match remains.
        game.Rules = RackRules{};
        ShowRulesPanel();
        return;
    }
    StartMatchRules(game, kind, raceTo, FreshSeed());
    game.RoundNo = 1;
    game.ScoreA = game.ScoreB = 0;
    game.PottedCount = 0;
    // Comes last because the drawing and the panel read the rack, rules and scores set above.
    ShowFreshRack();
}

std::string OutcomeText(const TurnState& before, const TurnState& after, const ShotOutcome& o,
                        const std::string& nameA, const std::string& nameB) {
    // The shooter is taken from the turn before and the next player from the turn after; they are
    // the same player when the turn did not pass.
    const std::string& shooter = before.shooterA ? nameA : nameB;
    const std::string& next = after.shooterA ? nameA : nameB;
    std::string text;
    auto add = [&](const std::string& sentence) {
        if (!sentence.empty())
            text += (text.empty() ? "" : "\n") + sentence;
    };
    if (o.rackEnd != RackEnd::None) {
        add(RackEndText(before, o, shooter));
        // True when A won, whoever shot: if B pots the black 8 early, shooterWinsRack and shooterA
        // are both false, they are equal, and A is the winner.
        const bool winnerA = o.shooterWinsRack == before.shooterA;
        add((winnerA ? nameA : nameB) + "赢得第" + std::to_string(before.rules.RackNo) + "局，比分 " +
            Count(after.rules.RacksA) + ":" + Count(after.rules.RacksB) + "。");
        if (o.matchOver)
            add((winnerA ? nameA : nameB) + "先胜" + Count(after.rules.RaceTo) + "局，赢得本场比赛！");
        // A finished rack has no next stroke, so the sentences on respotted balls, ball in hand
        // and groups are left out.
        return text;
    }
    for (int ball : o.respotted)
        add(ball == 8   ? "黑8落袋，放回置球点。"
            : ball == 9 ? "9号球落袋，放回置球点。"
                        : std::to_string(ball) + "号球放回置球点。");
    if (o.foul != Foul::None) {
        add(FoulText(o.foul) + "。");
        // The warning is for exactly two fouls; a rack lost by a third is reported through
        // RackEnd::ThreeFouls above.
        if (before.game == GameKind::NineBall && o.foulsInRow == 2)
            add(shooter + "已连续两次犯规，再犯规将输掉本局。");
        if (o.ballInHand != BallInHand::None)
            add(next + "获得自由球，" + InHandPlaceText(o.ballInHand));
    }
    if (o.groupAssigned != BallGroup::Open)
        add(shooter + "选定" + GroupName(o.groupAssigned) + "。");
    return text;
}

std::string BallInHandRestoredText() {
    const bool a = game.Shooter != "B";
    return "上次存盘时" + NameOf(!a) + "犯规，" + NameOf(a) + "获得自由球，" +
           InHandPlaceText(game.Rules.InHand);
}

RulesShotReport EndRulesShot(const ShotResult& result, BallSet onTableBefore) {
    Screen& screen = TheScreen();
    // Must be taken before PlayRules, which changes the game it is given.
    const TurnState before = TurnOf(game);
    ShotFacts facts;
    for (const Drop& drop : result.drops)
        facts.drops.push_back(drop.ball);
    // A negative value becomes 0, the cue ball's own number, which cannot be mistaken for an
    // object ball.
    facts.firstContact = std::max(result.firstContact, 0);
    facts.cushionAfterContact = result.cushionAfterContact;
    const ShotOutcome outcome = PlayRules(game, onTableBefore, facts);
    const TurnState after = TurnOf(game);

    RulesShotReport report;
    report.turnPassed = after.shooterA != before.shooterA;
    report.rackEnded = outcome.rackEnd != RackEnd::None;
    report.matchEnded = outcome.matchOver;
    const std::string text = OutcomeText(before, after, outcome, game.PlayerAName, game.PlayerBName);

    if (report.rackEnded) {
        // Shown before the box, so the final score stands on the panel while the player reads the
        // message and before the next rack replaces it.
        ShowTurn();
        screen.MessageBox(text, report.matchEnded ? "比赛结束" : kRackOverTitle, MessageIcon::Exclamation,
                          MessageButtons::Ok);
        // A finished match is followed at once by another of the same game and length, with a new
        // seed.
        if (report.matchEnded)
            StartMatchRules(game, game.Game, game.Rules.RaceTo, FreshSeed());
        else
            StartNextRack(game);
        ShowFreshRack();
        return report;
    }

    bool redraw = !outcome.respotted.empty();
    // A potted cue ball already has CueInHand set by ScorePot. This covers the other fouls, where
    // the ball still lies on the cloth and has to be taken up.
    if (game.Rules.InHand != BallInHand::None && !game.CueInHand) {
        TakeCueBallInHand();
        redraw = true;
    }
    if (redraw)
        RedrawAfterRules();
    ShowTurn();
    // Turns on the placing cursor, which PlaceCueBall turns off again once a place is accepted.
    if (game.CueInHand) {
        desk.tableCursorPlacing = true;
        screen.SetTableCursor(true);
    }
    if (!text.empty())
        screen.MessageBox(text, outcome.foul != Foul::None ? kFoulTitle : "", MessageIcon::None,
                          MessageButtons::Ok);
    // Asked last, so that the player at the table has seen the new turn and any message about the
    // stroke before deciding.
    AskPushOut();
    return report;
}

} // namespace pool

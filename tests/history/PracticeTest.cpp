// The practice table: one player and no score, balls dragged to free places,
// and "again" back to the layout before the last shot.
#include <gtest/gtest.h>

#include "history/Practice.h"
#include "history/Replay.h"
#include "progress/PanelModel.h"
#include "rules/GameRules.h"
#include "rules/RulesPlay.h"
#include "tests/history/HistoryTestSupport.h"

namespace pool {
namespace {

using test::Look;
using test::Seen;
using test::Strike;

class PracticeTest : public test::HistoryFixture {
  protected:
    void SetUp() override {
        HistoryFixture::SetUp();
        StartPractice();
        screen.messages.clear();
    }
    // Drags ball i by (dx, dy), taking it by its centre.
    bool Drag(int i, double dx, double dy) {
        const double x = game.BallX[i] + 13, y = game.BallY[i] + 13;
        if (!GrabBall(x, y))
            return false;
        DragBallTo(x + dx / 2, y + dy / 2);
        return DropBall(x + dx, y + dy);
    }
};

TEST_F(PracticeTest, OnePlayerNoScoreAndTheCueBallBackInHand) {
    EXPECT_TRUE(PracticeTable());
    EXPECT_EQ(game.PlayerAName, kPracticePlayerName);
    EXPECT_EQ(desk.BottomBar[1], kPracticeRoundLabel);
    Strike(0.8, 194); // the golden break pots ball 1
    EXPECT_EQ(game.PottedCount, 1);
    EXPECT_EQ(game.ScoreA, 0);
    EXPECT_EQ(game.RoundScoresA[0], 0);
    Strike(90, 6); // nothing potted: still the one player
    EXPECT_EQ(game.Shooter, "A");
    game.BallX[0] = 373;
    game.BallY[0] = 320;
    test::Arrange({});
    Strike(270, 60); // the cue ball into the bottom middle pocket
    EXPECT_TRUE(game.CueInHand);
    EXPECT_TRUE(desk.tableCursorPlacing);
    EXPECT_EQ(game.Shooter, "A");
    EXPECT_TRUE(screen.messages.empty()) << "no message about the opponent";
    EXPECT_EQ(desk.ScoreA2, (std::array<int, 5>{}));
}

TEST_F(PracticeTest, FreePlacesOnTheCloth) {
    // The rack: ball 1 at (500, 194.5), the cue ball at (120, 194.5).
    struct Case {
        double x, y;
        bool free;
        const char* why;
    };
    const Case cases[] = {
        {300, 200, true, "open cloth"},
        {36, 200, false, "on the left cushion line"},
        {37, 200, true, "just inside it"},
        {710, 200, false, "on the right cushion line"},
        {300, 352, false, "on the bottom cushion line"},
        {300, 36, false, "on the top cushion line"},
        {370, 37, true, "beside the top middle pocket, inside the line"},
        {37, 40, false, "in the top left pocket's reach"},
        {709, 351, false, "in the bottom right pocket's reach"},
        {700, 300, true, "clear of the bottom right pocket"},
        {474, 194.5, true, "touching ball 1 exactly"},
        {474.5, 194.5, false, "half a pixel into ball 1"},
        {480, 194.5, false, "over ball 1"},
        {120, 194.5, true, "its own place (the cue ball is the one moved)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FreePlace(0, c.x, c.y), c.free) << c.why << " (" << c.x << ", " << c.y << ")";
    EXPECT_FALSE(FreePlace(16, 300, 200));
    EXPECT_FALSE(FreePlace(1, 500, 194.5)) << "the rack's balls touch a little closer than 26 pixels";
}

TEST_F(PracticeTest, ABallDraggedToAFreePlaceStaysThereAndNowhereElse) {
    EXPECT_TRUE(Drag(1, -100, 100));
    EXPECT_EQ(game.BallX[1], 400);
    EXPECT_EQ(game.BallY[1], 294.5);
    EXPECT_EQ(desk.pictures.background, desk.pictures.deskcopy);
    ASSERT_EQ(shotLog.Moves().size(), 1u);
    EXPECT_EQ(shotLog.Moves()[0].kind, MoveKind::Placement);
    EXPECT_EQ(shotLog.Moves()[0].ball, 1);

    const Seen moved = Look();
    EXPECT_FALSE(Drag(1, game.BallX[5] - game.BallX[1], game.BallY[5] - game.BallY[1])) << "onto ball 5";
    EXPECT_FALSE(Drag(1, 0, 200)) << "off the cloth";
    EXPECT_PRED_FORMAT2(test::SameLook, Look(), moved)
        << "a refused drop puts the ball back, picture and all";
    EXPECT_FALSE(GrabBall(300, 100)) << "no ball there";
    EXPECT_EQ(shotLog.Moves().size(), 1u);

    // Only on the practice table, and never while a replay runs.
    StartShotLog(false);
    EXPECT_FALSE(GrabBall(game.BallX[2] + 13, game.BallY[2] + 13));
}

TEST_F(PracticeTest, AgainPutsBackTheLayoutBeforeTheLastShotAsOftenAsWanted) {
    EXPECT_FALSE(CanPracticeAgain()) << "no shot yet";
    ASSERT_TRUE(Drag(0, 200, 60)); // the cue ball somewhere else
    test::Aim(10);
    const Seen layout = Look();
    test::Hit(150);
    ASSERT_NE(Look().snapshot.progress, layout.snapshot.progress);
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(PracticeAgain()) << k;
        EXPECT_PRED_FORMAT2(test::SameLook, Look(), layout) << k;
        test::Hit(100 + 20 * k);
    }
    ASSERT_TRUE(PracticeAgain());
    EXPECT_PRED_FORMAT2(test::SameLook, Look(), layout);
    ASSERT_TRUE(PracticeAgain());
    EXPECT_PRED_FORMAT2(test::SameLook, Look(), layout) << "again, again: the same layout";
    ASSERT_TRUE(ReplayWholeMatch());
    EXPECT_EQ(LastReplay().identical, LastReplay().strokes);
    EXPECT_EQ(LastReplay().strokes, 4);
}

// The practice table racks the game on the table of the match before it (or
// of the players dialog's last choice when no match is set up), but plays
// none of the game's rules: no messages, no rules' panel, the cue ball that
// dropped placed anywhere.
TEST_F(PracticeTest, RacksTheGameOnTheTableOfTheMatchBeforeItWithoutItsRules) {
    struct Case {
        const char* what;
        bool matchBefore;
        TableKind table;
        GameKind game;
        BallSet racked;
    };
    const Case cases[] = {
        {"points on the classic table, after a match", true, TableKind::Classic, GameKind::Points, 0xFFFF},
        {"nine-ball on the real table, the dialog's last choice", false, TableKind::Real, GameKind::NineBall,
         0x03FF},
        {"eight-ball on the classic table, after a match", true, TableKind::Classic, GameKind::EightBall,
         0xFFFF},
        {"eight-ball on the real table, the dialog's last choice", false, TableKind::Real,
         GameKind::EightBall, 0xFFFF},
    };
    struct Forget {
        ~Forget() { SetMatchChoiceMemory(nullptr, nullptr); }
    } forget;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartShotLog(false);
        test::RackFreshMatch();
        if (c.matchBefore) {
            game.Table = c.table;
            game.Game = c.game;
            SetMatchChoiceMemory(nullptr, nullptr);
        } else {
            game.GameActive = false;
            SetMatchChoiceMemory([&c] { return MatchChoice{c.table, c.game, 7}; }, nullptr);
        }
        StartPractice();
        screen.messages.clear();
        ASSERT_TRUE(PracticeTable());
        EXPECT_EQ(game.Table, c.table);
        EXPECT_EQ(game.Game, c.game);

        // The game's own rack.
        EXPECT_EQ(BallsOnTable(TableFromGame(game)), c.racked);
        if (c.game == GameKind::Points) {
            EXPECT_EQ(game.BallX[1], 500);
            EXPECT_EQ(game.BallY[1], 194.5);
        } else {
            const TableState rack = RulesOf(c.game).Rack(game.Rules.Seed, 1);
            for (int i = 0; i < kBallCount; ++i) {
                EXPECT_EQ(game.BallX[i], rack.x[static_cast<size_t>(i)]) << "ball " << i;
                EXPECT_EQ(game.BallY[i], rack.y[static_cast<size_t>(i)]) << "ball " << i;
            }
        }
        EXPECT_EQ(desk.RulesPanel, (std::array<std::string, 2>{}));
        EXPECT_EQ(desk.BottomBar[1], kPracticeRoundLabel);

        // The break: whatever drops, no message, no panel, the one player.
        test::Strike(0.8, 194);
        EXPECT_TRUE(screen.messages.empty()) << screen.messages.front().text;
        EXPECT_EQ(desk.RulesPanel, (std::array<std::string, 2>{}));
        EXPECT_EQ(desk.BottomBar[1], kPracticeRoundLabel);
        EXPECT_EQ(game.Shooter, "A");
        EXPECT_EQ(game.ScoreA, 0);

        // The cue ball alone into the bottom middle pocket (a foul in every
        // game with rules): in hand, to be placed anywhere, without a word.
        test::Arrange({{5, 600, 100}});
        game.BallX[0] = 373;
        game.BallY[0] = 320;
        DrawTableAtRest();
        ResetAimAndStroke();
        test::Strike(270, 60);
        EXPECT_TRUE(game.CueInHand);
        EXPECT_TRUE(desk.tableCursorPlacing);
        EXPECT_TRUE(screen.messages.empty()) << screen.messages.front().text;
        PressTableLogged(560, 250); // beyond the head string
        EXPECT_FALSE(game.CueInHand);
        EXPECT_EQ(game.BallX[0], 547);
        EXPECT_EQ(game.BallY[0], 237);
        EXPECT_TRUE(screen.messages.empty()) << screen.messages.front().text;
        EXPECT_EQ(desk.RulesPanel, (std::array<std::string, 2>{}));
        EXPECT_EQ(desk.BottomBar[1], kPracticeRoundLabel);

        // Ball 5 dragged, a shot, and again: the layout back.
        ASSERT_TRUE(Drag(5, -200, 150));
        test::Aim(10);
        const Seen layout = Look();
        test::Hit(150);
        ASSERT_NE(Look().snapshot.progress, layout.snapshot.progress);
        ASSERT_TRUE(PracticeAgain());
        EXPECT_PRED_FORMAT2(test::SameLook, Look(), layout);
        EXPECT_EQ(desk.RulesPanel, (std::array<std::string, 2>{}));
        EXPECT_TRUE(screen.messages.empty()) << screen.messages.front().text;
    }
}

} // namespace
} // namespace pool

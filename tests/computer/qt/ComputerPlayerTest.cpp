// The computer at the table window: it breaks and plays through the window's
// own keys, the person's keys and clicks wait during its turn, a new match
// stops its decision, and the hint turns the person's aim without a stroke.
// Whatever comes between (a load, a new match, the person's arrows), every
// stroke it plays is the one decided for the table it is played on. In
// nine-ball it decides on the match's table and turn, sets its tip on the real
// table, and answers the push-out questions itself, with no box.
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "computer/qt/ComputerPlayer.h"
#include "history/ShotLog.h"
#include "platform/Desk.h"
#include "progress/RestoreMatch.h"
#include "rules/GameRules.h"
#include "rules/Rounds.h"
#include "rules/RulesPlay.h"
#include "rules/Seats.h"
#include "table/GameState.h"
#include "table/Rack.h"
#include "table/TablePhysics.h"
#include "table/TipGrid.h"
#include "window/Keyboard.h"
#include "window/qt/CueTipPicture.h"
#include "window/qt/DeskWindow.h"

namespace pool {
namespace {

class ComputerPlayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        game = GameState{};
        desk = Desk{};
        window = std::make_unique<DeskWindow>();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        game.PlayerAName = "甲";
        game.PlayerBName = kComputerPlayerNames[kComputerLevels - 1];
        StartRound();
        QObject::connect(window->Computer(), &ComputerPlayer::decided,
                         [this](const computer::SearchInput& input, const computer::Decision& decision) {
                             lastInput = input;
                             lastDecision = decision;
                             ++decisions;
                         });
    }
    void TearDown() override {
        boxWatch.stop();
        window.reset();
    }

    // A nine-ball match on `table`, its first rack racked, with the turn as
    // `adjust` leaves it.
    void NineBall(TableKind table, const std::function<void(TurnState&)>& adjust) {
        game.Table = table;
        StartRulesMatch(GameKind::NineBall, 5);
        TurnState turn = TurnOf(game);
        adjust(turn);
        SetTurn(game, turn);
        ShowRulesPanel();
        rack = TableFromGame(game);
    }
    // The search with its step budget alone, no limit of processor time: it
    // decides alike on a busy machine and under the sanitizers.
    static ComputerPlayer::Mind Unhurried() {
        ComputerPlayer::Mind mind;
        mind.decide = [](const computer::SearchInput& input, computer::Level level, uint64_t seed,
                         const std::atomic<bool>* cancel) {
            computer::SearchInput unhurried = input;
            unhurried.cpuLimitMs = 1e12;
            return computer::Decide(unhurried, level, seed, cancel);
        };
        return mind;
    }
    // Every message box that comes up is noted by its title and closed (a
    // question is answered no).
    void WatchBoxes() {
        QObject::connect(&boxWatch, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                boxes.push_back(box->windowTitle().toStdString());
                box->done(QDialog::Rejected);
            }
        });
        boxWatch.start(20);
    }

    // A fresh rack that the computer breaks, as after it won a round.
    void ComputerBreaks() {
        game.Shooter = "B";
        rack = TableFromGame(game);
    }
    bool TableMoved() const {
        const TableState now = TableFromGame(game);
        return now.x != rack.x || now.y != rack.y;
    }
    void Press(int key) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(window->Client(), &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(window->Client(), &up);
    }

    // The last stroke played was the last decision, on the table, aim and
    // ball in hand it was made for.
    void ExpectLastStrokeWasDecidedForItsTable() {
        ASSERT_FALSE(shotLog.Moves().empty());
        const Move& stroke = shotLog.Moves().back();
        ASSERT_EQ(stroke.kind, MoveKind::Stroke);
        EXPECT_EQ(stroke.angle, lastDecision.strokeAngle);
        EXPECT_EQ(stroke.speed, computer::SpeedOfPower(lastDecision.power));
        TableState decidedFor = lastInput.table;
        if (lastDecision.place) {
            decidedFor.x[0] = static_cast<double>(lastDecision.placeX) - 13;
            decidedFor.y[0] = static_cast<double>(lastDecision.placeY) - 13;
        }
        EXPECT_EQ(stroke.before.progress.BallX, decidedFor.x);
        EXPECT_EQ(stroke.before.progress.BallY, decidedFor.y);
        // The tip is the decided one on the real table, the centre on the classic.
        EXPECT_EQ(stroke.tip, lastInput.tableKind == TableKind::Real ? lastDecision.tip : CueTip{});
        EXPECT_EQ(stroke.before.match.table, lastInput.tableKind);
    }
    // The aim points the way the hint decided, as near as the keys reach.
    void ExpectAimOnTheHint() const {
        double gap = std::fabs(game.BallAngle[0] - lastDecision.strokeAngle);
        gap = std::min(gap, 360 - gap);
        EXPECT_LE(gap, 0.1 + 1e-9) << game.BallAngle[0] << " against " << lastDecision.strokeAngle;
    }

    std::unique_ptr<DeskWindow> window;
    TableState rack;
    computer::SearchInput lastInput;
    computer::Decision lastDecision;
    int decisions = 0;
    QTimer boxWatch;
    std::vector<std::string> boxes;
};

TEST_F(ComputerPlayerTest, BreaksAndPlaysWhileTheEventLoopKeepsRunning) {
    // Ticks of a timer of our own while the computer thinks: the window's
    // thread is free.
    int ticksWhileThinking = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { ticksWhileThinking += window->Computer()->Thinking(); });
    ticker.start(1);
    ComputerBreaks();
    ASSERT_TRUE(QTest::qWaitFor([&] { return TableMoved() && !game.ShotRunning; }, 30000));
    EXPECT_EQ(decisions, 1);
    EXPECT_GT(lastDecision.shotsTried, 0);
    EXPECT_EQ(lastDecision.power % 2, 0);
    ExpectLastStrokeWasDecidedForItsTable();
    EXPECT_GT(ticksWhileThinking, 0);
    EXPECT_EQ(game.KeyPhase, "Select");
    EXPECT_EQ(game.PowerValue, 0);
}

TEST_F(ComputerPlayerTest, AStrengthLeftChosenAtTheTableIsChosenAgain) {
    // Its turn comes with a strength chosen and Enter let go (a take-back
    // after the person chose one): it empties the meter and fills it anew.
    ComputerBreaks();
    game.PowerValue = 150;
    game.PowerDirection = "Left";
    game.KeyPhase = "Hit";
    ASSERT_TRUE(QTest::qWaitFor([&] { return TableMoved() && !game.ShotRunning; }, 30000));
    ExpectLastStrokeWasDecidedForItsTable();
    EXPECT_EQ(game.KeyPhase, "Select");
    EXPECT_EQ(game.PowerValue, 0);
}

TEST_F(ComputerPlayerTest, ThePersonsKeysAndClicksWaitDuringItsTurn) {
    ComputerBreaks();
    const double aim = game.AimAngle;
    for (int key : {Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down, Qt::Key_Return})
        Press(key);
    EXPECT_EQ(game.AimAngle, aim);
    EXPECT_EQ(game.PowerValue, 0);
    EXPECT_EQ(game.KeyPhase, "Select");
    // Ball in hand for the computer: a click of the person places nothing.
    game.CueInHand = true;
    const double cueX = game.BallX[0];
    emit window->Client()->tablePressed(300, 200);
    EXPECT_EQ(game.BallX[0], cueX);
    EXPECT_TRUE(game.CueInHand);
}

TEST_F(ComputerPlayerTest, ANewMatchStopsItsDecision) {
    ComputerBreaks();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Computer()->Busy(); }, 5000));
    // The person starts a new match: player one breaks it.
    game.RoundNo = 0;
    StartRound();
    rack = TableFromGame(game);
    QTest::qWait(3000);
    EXPECT_FALSE(TableMoved());
    EXPECT_EQ(game.AimAngle, kRackAimAngle);
    EXPECT_EQ(game.PowerValue, 0);
    EXPECT_FALSE(window->Computer()->Busy());
}

TEST_F(ComputerPlayerTest, TheHintTurnsThePersonsAimAndShowsAStrengthWithoutAStroke) {
    rack = TableFromGame(game);
    ASSERT_TRUE(ComputerPlayer::HintAvailable());
    window->Action("hint")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return desk.StrengthValue[0] != "00"; }, 10000));
    QTest::qWait(100);
    EXPECT_NE(game.AimAngle, kRackAimAngle);
    EXPECT_EQ(game.PowerValue, 0);
    EXPECT_FALSE(TableMoved());
    EXPECT_EQ(game.Shooter, "A");
    // The bar marks the strength while the person fills it.
    EXPECT_EQ(desk.StrengthHint, lastDecision.power);
    Press(Qt::Key_Return);
    EXPECT_EQ(game.PowerValue, 2);
    EXPECT_EQ(desk.StrengthHint, lastDecision.power);
    // A new rack has no hint.
    game.RoundNo = 0;
    StartRound();
    EXPECT_EQ(desk.StrengthHint, -1);
    // Not for the computer's turn.
    game.Shooter = "B";
    EXPECT_FALSE(ComputerPlayer::HintAvailable());
}

TEST_F(ComputerPlayerTest, AMatchLoadedDuringItsTurnGetsADecisionOfItsOwn) {
    // The same balls, loaded while the computer thinks or turns its aim: the
    // load puts the aim back where a rack has it, so the old plan's keys
    // would strike somewhere else.
    for (const bool whileTurning : {false, true}) {
        SCOPED_TRACE(whileTurning ? "loaded while it turns the aim" : "loaded while it thinks");
        game.RoundNo = 0;
        StartRound();
        for (int k = 0; k < 7; ++k)
            KeyDown(kKeyUp);
        ASSERT_NE(game.AimAngle, kRackAimAngle);
        ComputerBreaks();
        ComputerPlayer* computer = window->Computer();
        const auto reached = [&] {
            return whileTurning ? computer->Busy() && !computer->Thinking() : computer->Thinking();
        };
        ASSERT_TRUE(QTest::qWaitFor(reached, 60000));
        const int before = decisions;
        RestoreMatch();
        ASSERT_EQ(game.AimAngle, kRackAimAngle);
        ASSERT_TRUE(QTest::qWaitFor([&] { return TableMoved() && !game.ShotRunning; }, 60000));
        EXPECT_GT(decisions, before);
        EXPECT_EQ(lastInput.aimAngle, kRackAimAngle);
        ExpectLastStrokeWasDecidedForItsTable();
    }
}

TEST_F(ComputerPlayerTest, AHintDuringOrRightAfterAnAbandonedDecisionLandsAndNothingElseMoves) {
    for (const bool waitForTheAbandon : {false, true}) {
        SCOPED_TRACE(waitForTheAbandon ? "hint right after the abandon"
                                       : "hint during the abandoned decision");
        ComputerBreaks();
        ComputerPlayer* computer = window->Computer();
        ASSERT_TRUE(QTest::qWaitFor([&] { return computer->Thinking(); }, 10000));
        // A new match: the person breaks, and asks for a hint at once, or as
        // soon as the computer has let its decision go (its search may still
        // be winding down).
        game.RoundNo = 0;
        StartRound();
        rack = TableFromGame(game);
        desk.StrengthValue[0] = "00";
        if (waitForTheAbandon) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !computer->Busy(); }, 10000));
        }
        ASSERT_TRUE(ComputerPlayer::HintAvailable());
        window->Action("hint")->trigger();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return desk.StrengthValue[0] != "00" && !computer->Busy(); }, 60000));
        ExpectAimOnTheHint();
        EXPECT_EQ(lastInput.table, rack);
        QTest::qWait(200);
        EXPECT_FALSE(TableMoved());
        EXPECT_EQ(game.Shooter, "A");
        EXPECT_EQ(game.PowerValue, 0);
    }
}

TEST_F(ComputerPlayerTest, TheHintTurnsTheAimToItsStrokeFromWhereTheArrowsLeftIt) {
    rack = TableFromGame(game);
    window->Action("hint")->trigger();
    // The person's arrows while the hint thinks.
    for (int k = 0; k < 5; ++k)
        Press(Qt::Key_Left);
    Press(Qt::Key_Up);
    ASSERT_NE(game.AimAngle, kRackAimAngle);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return desk.StrengthValue[0] != "00" && !window->Computer()->Busy(); }, 60000));
    ExpectAimOnTheHint();
    EXPECT_FALSE(TableMoved());
}

TEST_F(ComputerPlayerTest, DecidesOnTheMatchsTableAndTurnAndStrikesWithItsTip) {
    WatchBoxes();
    for (const TableKind table : {TableKind::Classic, TableKind::Real}) {
        SCOPED_TRACE(table == TableKind::Real ? "real table" : "classic table");
        // The computer breaks a nine-ball rack; on the real table the person
        // has left the tip off centre.
        NineBall(table, [](TurnState& turn) {
            turn.shooterA = false;
            turn.rules.BrokeA = false;
        });
        if (table == TableKind::Real)
            game.Tip = GridTip(-5, 3);
        const TurnState turn = TurnOf(game);
        decisions = 0;
        ASSERT_TRUE(QTest::qWaitFor([&] { return TableMoved() && !game.ShotRunning; }, 60000));
        ASSERT_EQ(decisions, 1);
        EXPECT_EQ(lastInput.tableKind, table);
        EXPECT_EQ(lastInput.turn, turn);
        EXPECT_EQ(lastInput.table, rack);
        EXPECT_FALSE(lastInput.cueInHand);
        ExpectLastStrokeWasDecidedForItsTable();
        EXPECT_EQ(shotLog.Moves().back().before.match.rules, turn.rules);
        EXPECT_EQ(game.Tip, table == TableKind::Real ? lastDecision.tip : CueTip{});
        // Done with this table before the next: the computer may be at it again.
        game.RoundNo = 0;
        game.Table = TableKind::Classic;
        StartRound();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Computer()->Busy(); }, 10000));
    }
}

TEST_F(ComputerPlayerTest, AfterAFoulOnTheBreakItPlacesBehindTheHeadStringAndPlaysALegalStroke) {
    WatchBoxes();
    window->Computer()->SetMind(Unhurried());
    for (const TableKind table : {TableKind::Classic, TableKind::Real}) {
        SCOPED_TRACE(table == TableKind::Real ? "real table" : "classic table");
        // The person's break met no ball: the computer has the cue ball in
        // hand behind the head string, and may push out.
        NineBall(table, [](TurnState& turn) {
            turn.shooterA = false;
            turn.rules.BreakShot = false;
            turn.rules.FoulsA = 1;
            turn.rules.InHand = BallInHand::BehindHeadString;
            turn.rules.Push = PushOut::Available;
        });
        game.BallX[0] = game.BallY[0] = 10000;
        game.CueInHand = true;
        rack = TableFromGame(game);
        decisions = 0;
        boxes.clear();
        // Placing the cue ball is not yet the stroke: the object balls move.
        const auto struck = [&] {
            const TableState now = TableFromGame(game);
            return !std::equal(now.x.begin() + 1, now.x.end(), rack.x.begin() + 1) && !game.ShotRunning;
        };
        ASSERT_TRUE(QTest::qWaitFor(struck, 60000));
        ASSERT_GE(decisions, 1);
        ASSERT_FALSE(shotLog.Moves().empty());
        const Move& stroke = shotLog.Moves().back();
        ASSERT_EQ(stroke.kind, MoveKind::Stroke);
        EXPECT_LE(stroke.before.progress.BallX[0] + 13, kHeadStringX);
        EXPECT_TRUE(lastInput.cueInHand);
        EXPECT_TRUE(lastInput.behindHeadString);
        EXPECT_TRUE(lastDecision.place);
        EXPECT_FALSE(lastDecision.expectedFoul);
        ExpectLastStrokeWasDecidedForItsTable();
        // No foul: the foul count of the computer stays clear.
        EXPECT_EQ(game.Rules.FoulsB, 0) << "boxes: " << boxes.size();
        EXPECT_TRUE(boxes.empty() || boxes.front() != kFoulTitle);
        game.RoundNo = 0;
        game.Table = TableKind::Classic;
        StartRound();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Computer()->Busy(); }, 10000));
    }
}

TEST_F(ComputerPlayerTest, ItsPushOutIsDeclaredWithoutABoxAndThePersonIsAsked) {
    WatchBoxes();
    window->Computer()->SetMind(Unhurried());
    // The shot after the break, the computer's: the 2 to the 9 stand across
    // the table between the cue ball and the 1, and a push-out pays.
    NineBall(TableKind::Classic, [](TurnState& turn) {
        turn.shooterA = false;
        turn.rules.BreakShot = false;
        turn.rules.InHand = BallInHand::None;
        turn.rules.Push = PushOut::Available;
    });
    TableState wall = TableFromGame(game);
    wall.x.fill(10000);
    wall.y.fill(10000);
    const std::pair<int, std::pair<double, double>> places[] = {
        {0, {80, 180}},  {1, {600, 180}}, {2, {260, 36}},  {3, {260, 76}},  {4, {260, 116}},
        {5, {260, 156}}, {6, {260, 196}}, {7, {260, 236}}, {8, {260, 276}}, {9, {260, 316}}};
    for (const auto& [ball, at] : places) {
        wall.x[static_cast<size_t>(ball)] = at.first;
        wall.y[static_cast<size_t>(ball)] = at.second;
    }
    TableToGame(wall, game);
    DrawTableAtRest();
    rack = TableFromGame(game);
    // The push-out is declared, the stroke played, and the person chooses.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.empty(); }, 120000));
    EXPECT_EQ(boxes, std::vector<std::string>{kPushOutTitle});
    ASSERT_EQ(decisions, 1);
    EXPECT_TRUE(lastDecision.pushOut);
    EXPECT_EQ(lastInput.turn.rules.Push, PushOut::Available);
    ASSERT_FALSE(shotLog.Moves().empty());
    const Move& stroke = shotLog.Moves().back();
    ASSERT_EQ(stroke.kind, MoveKind::Stroke);
    EXPECT_EQ(stroke.before.match.rules.Push, PushOut::Declared);
    EXPECT_EQ(stroke.before.progress.Shooter, "B");
    ExpectLastStrokeWasDecidedForItsTable();
    // The person's no hands the table back to the computer.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !game.ShotRunning && game.Rules.Push == PushOut::None; }, 10000));
    EXPECT_EQ(game.Shooter, "B");
    EXPECT_EQ(game.Rules.FoulsB, 0);
}

TEST_F(ComputerPlayerTest, ItChoosesAfterThePersonsPushOutWithoutABox) {
    WatchBoxes();
    struct Case {
        const char* name;
        std::optional<bool> shoot; // unset: the search's own answer
    };
    for (const Case& c : {Case{"it shoots", true}, Case{"it hands the table back", false},
                          Case{"the search's answer", std::nullopt}}) {
        SCOPED_TRACE(c.name);
        ComputerPlayer::Mind mind;
        if (c.shoot)
            mind.shootAfterPushOut = [shoot = *c.shoot](const computer::SearchInput&, computer::Level,
                                                        const std::atomic<bool>*) { return shoot; };
        window->Computer()->SetMind(mind);
        std::optional<bool> answered;
        computer::SearchInput askedOn;
        const QMetaObject::Connection watch =
            QObject::connect(window->Computer(), &ComputerPlayer::choseAfterPushOut,
                             [&](const computer::SearchInput& input, bool shoot) {
                                 askedOn = input;
                                 answered = shoot;
                             });
        // The person has pushed out; the computer is at the table to choose.
        boxes.clear();
        decisions = 0;
        NineBall(TableKind::Real, [](TurnState& turn) {
            turn.shooterA = false;
            turn.rules.BreakShot = false;
            turn.rules.InHand = BallInHand::None;
            turn.rules.Push = PushOut::Choosing;
        });
        const TurnState turn = TurnOf(game);
        ASSERT_TRUE(QTest::qWaitFor([&] { return game.Rules.Push == PushOut::None; }, 30000));
        QObject::disconnect(watch);
        ASSERT_TRUE(answered.has_value());
        if (c.shoot) {
            EXPECT_EQ(*answered, *c.shoot);
        }
        EXPECT_EQ(askedOn.turn, turn);
        EXPECT_EQ(askedOn.tableKind, TableKind::Real);
        EXPECT_EQ(askedOn.table, rack);
        EXPECT_EQ(game.Shooter, *answered ? "B" : "A");
        EXPECT_TRUE(boxes.empty());
        if (*answered) {
            // It shoots from where the balls lie, an ordinary stroke.
            ASSERT_TRUE(QTest::qWaitFor([&] { return TableMoved() && !game.ShotRunning; }, 60000));
            EXPECT_EQ(lastInput.turn.rules.Push, PushOut::None);
            ExpectLastStrokeWasDecidedForItsTable();
        } else {
            QTest::qWait(1000);
            EXPECT_FALSE(TableMoved());
            EXPECT_EQ(decisions, 0);
            EXPECT_FALSE(window->Computer()->Busy());
        }
        game.RoundNo = 0;
        game.Table = TableKind::Classic;
        StartRound();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Computer()->Busy(); }, 10000));
    }
}

TEST_F(ComputerPlayerTest, TheHintOnTheRealTableKnowsTheRulesAndShowsItsTip) {
    // The person is at a nine-ball table after the break, has said no to the
    // push-out and has the tip off centre.
    NineBall(TableKind::Real, [](TurnState& turn) {
        turn.rules.BreakShot = false;
        turn.rules.InHand = BallInHand::None;
        turn.rules.Push = PushOut::Available;
    });
    game.Tip = GridTip(-5, 3);
    const TurnState turn = TurnOf(game);
    window->Action("hint")->trigger();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return desk.StrengthValue[0] != "00" && !window->Computer()->Busy(); }, 60000));
    EXPECT_EQ(lastInput.tableKind, TableKind::Real);
    EXPECT_EQ(lastInput.turn.game, GameKind::NineBall);
    EXPECT_TRUE(lastInput.turn.shooterA);
    EXPECT_EQ(lastInput.turn.rules.Push, PushOut::None); // an ordinary stroke
    EXPECT_FALSE(lastDecision.pushOut);
    EXPECT_FALSE(lastDecision.expectedFoul);
    // Nothing of the match moved but the aim and the tip.
    EXPECT_EQ(TurnOf(game), turn);
    EXPECT_FALSE(TableMoved());
    ExpectAimOnTheHint();
    // The stroke it shows is no foul by the rules of nine-ball.
    TableState played = lastInput.table;
    const ShotResult result = SimulateShotOn(TableKind::Real, played, lastDecision.strokeAngle,
                                             computer::SpeedOfPower(lastDecision.power), lastDecision.tip);
    ShotFacts facts;
    for (const Drop& drop : result.drops)
        facts.drops.push_back(drop.ball);
    facts.firstContact = std::max(result.firstContact, 0);
    facts.cushionAfterContact = result.cushionAfterContact;
    EXPECT_EQ(RulesOf(GameKind::NineBall).Judge(turn, BallsOnTable(lastInput.table), facts).foul, Foul::None);
    // The tip is the hint's, and the picture's red dot shows it there.
    EXPECT_EQ(game.Tip, lastDecision.tip);
    auto* picture = window->findChild<CueTipPicture*>(QStringLiteral("cuetip"));
    ASSERT_NE(picture, nullptr);
    const QImage shown = picture->grab().toImage();
    const QPointF dot = CueTipPicture::PointOf(game.Tip, picture->size());
    const QColor at =
        shown.pixelColor(static_cast<int>(std::lround(dot.x())), static_cast<int>(std::lround(dot.y())));
    EXPECT_GT(at.red(), 150);
    EXPECT_LT(at.green(), 90);
    // The strength's mark shows with it.
    EXPECT_EQ(desk.StrengthHint, lastDecision.power);
}

} // namespace
} // namespace pool

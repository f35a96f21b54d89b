#include "computer/qt/ComputerPlayer.h"

#include <QMetaObject>
#include <chrono>
#include <cmath>
#include <string>

#include "platform/Desk.h"
#include "platform/Screen.h"
#include "rules/GameRules.h"
#include "rules/Seats.h"
#include "table/GameState.h"
#include "table/StrengthMeter.h"

namespace pool {

namespace {

// The aim turns over about a second, the meter fills in about half of one.
constexpr int kAimTimeMs = 1000;
constexpr int kMeterTimeMs = 600;
constexpr int kBeforePlacingMs = 500;
constexpr int kBeforeStrokeMs = 350;
constexpr int kBeforeTipMs = 250;
constexpr int kBeforeChoosingMs = 600;

int StepDelay(int totalMs, int steps, int least, int most) {
    if (steps <= 0)
        return least;
    return std::clamp(totalMs / steps, least, most);
}

// The meter's value after one more step, as StepStrengthMeter moves it.
void MeterStep(double& value, std::string& direction) {
    if (value == 0)
        direction = "Right";
    else if (value == kMeterLength)
        direction = "Left";
    if (direction == "Right")
        value += 2;
    else if (direction == "Left")
        value -= 2;
}

computer::Level LevelAtTable() {
    const std::optional<int> level = ComputerLevelOf(game);
    return static_cast<computer::Level>(level.value_or(kComputerLevels - 1));
}

} // namespace

ComputerPlayer::ComputerPlayer(Hands hands, QObject* parent)
    : QObject(parent), hands_(std::move(hands)),
      random_(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())) {
    look_.setInterval(kLookIntervalMs);
    connect(&look_, &QTimer::timeout, this, &ComputerPlayer::Look);
    look_.start();
    act_.setSingleShot(true);
    connect(&act_, &QTimer::timeout, this, &ComputerPlayer::PlayNext);
}

ComputerPlayer::~ComputerPlayer() {
    StopWorker();
}

void ComputerPlayer::SetMind(Mind mind) {
    if (phase_ != Phase::Idle)
        Abandon();
    StopWorker();
    mind_ = std::move(mind);
}

bool ComputerPlayer::HoldsTable() {
    return ComputerAtTable(game);
}

bool ComputerPlayer::HintAvailable() {
    return game.GameActive && !game.ShotRunning && !game.CueInHand && !ComputerAtTable(game) &&
           game.Rules.Push != PushOut::Choosing;
}

void ComputerPlayer::Hint() {
    if (!HintAvailable())
        return;
    // A decision of the computer's that the match has left behind (a new or
    // loaded match, a take-back) gives way at once.
    if (phase_ != Phase::Idle && !StillOurs())
        Abandon();
    if (phase_ != Phase::Idle)
        return;
    StartThinking(true);
}

ComputerPlayer::Seen ComputerPlayer::SeenNow() {
    Seen seen;
    seen.table = TableFromGame(game);
    seen.aim = game.AimAngle;
    seen.tip = game.Tip;
    seen.turn = TurnOf(game);
    seen.shooter = game.Shooter;
    seen.cueInHand = game.CueInHand;
    seen.gameActive = game.GameActive;
    seen.playerB = game.PlayerBName;
    return seen;
}

// The match is still exactly where the decision and the computer's own moves
// left it. A hint turns the aim from wherever the person has left it, so for
// a hint the aim and the tip may have moved.
bool ComputerPlayer::StillOurs() const {
    if (game.ShotRunning || !game.GameActive)
        return false;
    if (!hint_ && !ComputerAtTable(game))
        return false;
    Seen now = SeenNow();
    if (hint_) {
        now.aim = expected_.aim;
        now.tip = expected_.tip;
    }
    // Only where the balls lie counts: a ball at rest keeps whatever speed
    // and rolling frame its last shot left it.
    for (int i = 0; i < kBallCount; ++i)
        if (now.table.x[i] != expected_.table.x[i] || now.table.y[i] != expected_.table.y[i])
            return false;
    now.table = expected_.table;
    return now == expected_;
}

void ComputerPlayer::Abandon() {
    cancel_ = true;
    ++generation_;
    actions_.clear();
    act_.stop();
    actionDue_ = false;
    phase_ = Phase::Idle;
    hint_ = false;
}

// Stops the search under way, if any, and waits for its thread: a cancelled
// search ends within one simulated shot.
void ComputerPlayer::StopWorker() {
    cancel_ = true;
    if (worker_.joinable())
        worker_.join();
}

void ComputerPlayer::Look() {
    if (game.ShotRunning)
        return;
    switch (phase_) {
    case Phase::Idle:
        if (ComputerAtTable(game) && hands_.mayAct && hands_.mayAct())
            StartThinking(false);
        break;
    case Phase::Thinking:
    case Phase::Playing:
        // A new or loaded match, a take-back or a round's end stops the
        // decision at once.
        if (!StillOurs())
            Abandon();
        break;
    }
}

void ComputerPlayer::StartThinking(bool hint) {
    StopWorker();
    hint_ = hint;
    phase_ = Phase::Thinking;
    cancel_ = false;
    // The worker decides on this copy alone: the table, the aim, ball in
    // hand, the table's physics and the game's turn.
    snapshot_ = {TableFromGame(game), game.AimAngle, game.CueInHand, game.BallAngle[0],
                 game.CueInHand && game.Rules.InHand == BallInHand::BehindHeadString};
    snapshot_.tableKind = game.Table;
    snapshot_.turn = TurnOf(game);
    // A person still offered the push-out has said no to it (or may not, in
    // a network match): the stroke the hint is for is an ordinary one.
    if (hint && snapshot_.turn.rules.Push == PushOut::Available)
        snapshot_.turn.rules.Push = PushOut::None;
    expected_ = SeenNow();
    const computer::Level level = hint ? computer::Level::Master : LevelAtTable();
    const uint64_t generation = ++generation_;
    workerGeneration_ = generation;
    const uint64_t seed = random_();
    const computer::SearchInput input = snapshot_;
    if (!hint && input.turn.rules.Push == PushOut::Choosing) {
        // The person has pushed out: the computer shoots or hands the table back.
        worker_ = std::thread([this, input, level, generation, think = mind_.shootAfterPushOut] {
            const bool shoot = think(input, level, &cancel_);
            QMetaObject::invokeMethod(
                this, [this, generation, shoot] { ChoiceMade(generation, shoot); }, Qt::QueuedConnection);
        });
        return;
    }
    worker_ = std::thread([this, input, level, seed, generation, think = mind_.decide] {
        const computer::Decision decision = think(input, level, seed, &cancel_);
        QMetaObject::invokeMethod(
            this, [this, generation, decision] { Decided(generation, decision); }, Qt::QueuedConnection);
    });
}

bool ComputerPlayer::TakeReply(uint64_t generation) {
    // The reply of the search the worker is running: its thread is done.
    if (generation == workerGeneration_ && worker_.joinable())
        worker_.join();
    if (generation != generation_ || phase_ != Phase::Thinking)
        return false;
    if (!StillOurs()) {
        Abandon();
        return false;
    }
    phase_ = Phase::Playing;
    actions_.clear();
    actionDue_ = false;
    return true;
}

void ComputerPlayer::ChoiceMade(uint64_t generation, bool shoot) {
    if (!TakeReply(generation))
        return;
    emit choseAfterPushOut(snapshot_, shoot);
    // A moment to see the push-out's balls, then the answer; the computer
    // looks at the table again afterwards, whoever is at it.
    actions_.push_back({kBeforeChoosingMs, [this, shoot] {
                            phase_ = Phase::Idle;
                            hands_.chooseAfterPushOut(shoot);
                        }});
    PlayNext();
}

void ComputerPlayer::Decided(uint64_t generation, computer::Decision decision) {
    if (!TakeReply(generation))
        return;

    if (hint_) {
        // The hint turns the aim at once, from wherever the person has
        // turned it meanwhile, puts the tip where the stroke wants it on the
        // real table (the picture's dot, and the route line's path after the
        // first ball, show it), and shows the strength (its number, and a
        // mark on the bar while the person fills it); nothing else.
        decision.aim = computer::PlanToward(game.AimAngle, decision.strokeAngle);
        snapshot_.aimAngle = game.AimAngle;
        emit decided(snapshot_, decision);
        actions_.push_back({0, [this, decision] {
                                for (int k = 0; k < std::abs(decision.aim.coarseSteps); ++k)
                                    hands_.turnAim(true, decision.aim.coarseSteps > 0);
                                for (int k = 0; k < std::abs(decision.aim.fineSteps); ++k)
                                    hands_.turnAim(false, decision.aim.fineSteps > 0);
                                if (game.Table == TableKind::Real)
                                    hands_.setTip(decision.tip);
                                const int shown = decision.power / 2;
                                const std::string text = (shown < 10 ? "0" : "") + std::to_string(shown);
                                desk.StrengthValue[0] = desk.StrengthValue[1] = text;
                                TheScreen().Repaint(RepaintArea::StrengthNumber);
                                // And a mark on the bar, to fill it up to.
                                desk.StrengthHint = decision.power;
                                TheScreen().Repaint(RepaintArea::Meter);
                            }});
        PlayNext();
        return;
    }
    emit decided(snapshot_, decision);

    if (decision.pushOut) {
        // Its yes to the push-out, before it touches the table.
        actions_.push_back({0, [this] {
                                hands_.declarePushOut();
                                expected_.turn = TurnOf(game);
                            }});
    }
    if (decision.place) {
        actions_.push_back({kBeforePlacingMs, [this, decision] {
                                hands_.pressTable(decision.placeX, decision.placeY);
                                // The cue ball now lies where it was put, or
                                // the decision is no longer for this table.
                                expected_.table.x[0] = static_cast<double>(decision.placeX) - 13;
                                expected_.table.y[0] = static_cast<double>(decision.placeY) - 13;
                                expected_.cueInHand = false;
                            }});
    }
    // The tip, where the stroke wants it; the classic table has none.
    if (game.Table == TableKind::Real && game.Tip != decision.tip) {
        actions_.push_back({kBeforeTipMs, [this, decision] {
                                hands_.setTip(decision.tip);
                                expected_.tip = game.Tip;
                            }});
    }
    const int turns = std::abs(decision.aim.coarseSteps) + std::abs(decision.aim.fineSteps);
    const int turnDelay = StepDelay(kAimTimeMs, turns, 8, 120);
    for (int k = 0; k < std::abs(decision.aim.coarseSteps); ++k)
        actions_.push_back({turnDelay, [this, decision] {
                                hands_.turnAim(true, decision.aim.coarseSteps > 0);
                                expected_.aim = game.AimAngle;
                            }});
    for (int k = 0; k < std::abs(decision.aim.fineSteps); ++k)
        actions_.push_back({turnDelay, [this, decision] {
                                hands_.turnAim(false, decision.aim.fineSteps > 0);
                                expected_.aim = game.AimAngle;
                            }});

    // The meter: Enter held until it shows the chosen strength, let go, and
    // Enter again strikes.
    double value = game.PowerValue;
    std::string direction = game.PowerDirection;
    if (game.KeyPhase == "Hit") {
        // A strength already chosen at this table is chosen again from 0.
        actions_.push_back({0, [this] { hands_.resetStrength(); }});
        value = 0;
        direction = "Right";
    }
    int meterSteps = 0;
    do {
        MeterStep(value, direction);
        ++meterSteps;
    } while (value != decision.power && meterSteps < 400);
    const int meterDelay = StepDelay(kMeterTimeMs, meterSteps, 4, 40);
    for (int k = 0; k < meterSteps; ++k)
        actions_.push_back({meterDelay, [this] { hands_.pressEnter(); }});
    actions_.push_back({meterDelay, [this] { hands_.releaseEnter(); }});
    actions_.push_back(
        {kBeforeStrokeMs, [this, decision] {
             // The aim the keys reached is the one decided on,
             // and so are the tip and the push-out.
             const bool tipAsDecided = game.Table != TableKind::Real || game.Tip == decision.tip;
             const bool pushOutAsDecided = !decision.pushOut || game.Rules.Push == PushOut::Declared;
             if (game.BallAngle[0] != decision.strokeAngle || !tipAsDecided || !pushOutAsDecided) {
                 Abandon();
                 return;
             }
             phase_ = Phase::Idle;
             hands_.pressEnter();
         }});
    PlayNext();
}

void ComputerPlayer::PlayNext() {
    if (phase_ != Phase::Playing)
        return;
    if (actions_.empty()) {
        phase_ = Phase::Idle;
        hint_ = false;
        return;
    }
    if (!StillOurs()) {
        Abandon();
        return;
    }
    // A message box or a dialog waiting for the person holds the computer's hand.
    if (hands_.mayAct && !hands_.mayAct()) {
        act_.start(100);
        return;
    }
    Action action = actions_.front();
    if (action.delayMs > 0 && !actionDue_) {
        actionDue_ = true;
        act_.start(action.delayMs);
        return;
    }
    actionDue_ = false;
    actions_.pop_front();
    action.run();
    if (phase_ == Phase::Playing)
        PlayNext();
    else
        hint_ = false;
}

} // namespace pool

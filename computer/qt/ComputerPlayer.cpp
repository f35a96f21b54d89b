#include "computer/qt/ComputerPlayer.h"

#include <QMetaObject>
#include <chrono>
#include <cmath>
#include <string>

#include "platform/Desk.h"
#include "platform/Screen.h"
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
    cancel_ = true;
    if (worker_.joinable())
        worker_.join();
}

bool ComputerPlayer::HoldsTable() {
    return ComputerAtTable(game);
}

bool ComputerPlayer::HintAvailable() {
    return game.GameActive && !game.ShotRunning && !game.CueInHand && !ComputerAtTable(game);
}

void ComputerPlayer::Hint() {
    if (!HintAvailable() || phase_ != Phase::Idle)
        return;
    StartThinking(true);
}

// The match is still where the decision was made: the same player at the
// table, the same balls where they were (the cue ball may have been placed).
bool ComputerPlayer::StillOurs() const {
    if (game.ShotRunning || !game.GameActive)
        return false;
    if (!hint_ && !ComputerAtTable(game))
        return false;
    const TableState now = TableFromGame(game);
    for (int i = 1; i < kBallCount; ++i)
        if (now.x[i] != snapshot_.table.x[i] || now.y[i] != snapshot_.table.y[i])
            return false;
    return true;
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

void ComputerPlayer::Look() {
    if (game.ShotRunning)
        return;
    switch (phase_) {
    case Phase::Idle:
        if (worker_.joinable())
            return; // an abandoned search still winding down
        if (ComputerAtTable(game) && hands_.mayAct && hands_.mayAct())
            StartThinking(false);
        break;
    case Phase::Thinking:
    case Phase::Playing:
        // A new or loaded match, or a round's end, stops the decision at once.
        if (!StillOurs())
            Abandon();
        break;
    }
}

void ComputerPlayer::StartThinking(bool hint) {
    hint_ = hint;
    phase_ = Phase::Thinking;
    cancel_ = false;
    snapshot_ = {TableFromGame(game), game.AimAngle, game.CueInHand};
    const computer::Level level = hint ? computer::Level::Expert : LevelAtTable();
    const uint64_t generation = ++generation_;
    const uint64_t seed = random_();
    const computer::SearchInput input = snapshot_;
    worker_ = std::thread([this, input, level, seed, generation] {
        const computer::Decision decision = computer::Decide(input, level, seed, &cancel_);
        QMetaObject::invokeMethod(
            this, [this, generation, decision] { Decided(generation, decision); }, Qt::QueuedConnection);
    });
}

void ComputerPlayer::Decided(uint64_t generation, computer::Decision decision) {
    if (worker_.joinable())
        worker_.join();
    if (generation != generation_ || phase_ != Phase::Thinking || !StillOurs()) {
        if (generation == generation_)
            Abandon();
        return;
    }
    emit decided(decision.shotsTried, decision.power);
    phase_ = Phase::Playing;
    actions_.clear();
    actionDue_ = false;

    if (hint_) {
        // The hint turns the aim at once and shows the strength; nothing else.
        actions_.push_back({0, [this, decision] {
                                for (int k = 0; k < std::abs(decision.aim.coarseSteps); ++k)
                                    hands_.turnAim(true, decision.aim.coarseSteps > 0);
                                for (int k = 0; k < std::abs(decision.aim.fineSteps); ++k)
                                    hands_.turnAim(false, decision.aim.fineSteps > 0);
                                const int shown = decision.power / 2;
                                const std::string text = (shown < 10 ? "0" : "") + std::to_string(shown);
                                desk.StrengthValue[0] = desk.StrengthValue[1] = text;
                                TheScreen().Repaint(RepaintArea::StrengthNumber);
                            }});
        PlayNext();
        return;
    }

    if (decision.place) {
        actions_.push_back({kBeforePlacingMs, [this, decision] {
                                hands_.pressTable(decision.placeX, decision.placeY);
                                // The cue ball now lies where it was put.
                                snapshot_.table = TableFromGame(game);
                            }});
    }
    const int turns = std::abs(decision.aim.coarseSteps) + std::abs(decision.aim.fineSteps);
    const int turnDelay = StepDelay(kAimTimeMs, turns, 8, 120);
    for (int k = 0; k < std::abs(decision.aim.coarseSteps); ++k)
        actions_.push_back(
            {turnDelay, [this, decision] { hands_.turnAim(true, decision.aim.coarseSteps > 0); }});
    for (int k = 0; k < std::abs(decision.aim.fineSteps); ++k)
        actions_.push_back(
            {turnDelay, [this, decision] { hands_.turnAim(false, decision.aim.fineSteps > 0); }});

    // The meter: Enter held until it shows the chosen strength, let go, and
    // Enter again strikes.
    double value = game.PowerValue;
    std::string direction = game.PowerDirection;
    if (game.KeyPhase == "Hit")
        actions_.push_back({0, [this] { hands_.releaseEnter(); }});
    int meterSteps = 0;
    do {
        MeterStep(value, direction);
        ++meterSteps;
    } while (value != decision.power && meterSteps < 400);
    const int meterDelay = StepDelay(kMeterTimeMs, meterSteps, 4, 40);
    for (int k = 0; k < meterSteps; ++k)
        actions_.push_back({meterDelay, [this] { hands_.pressEnter(); }});
    actions_.push_back({meterDelay, [this] { hands_.releaseEnter(); }});
    actions_.push_back({kBeforeStrokeMs, [this] {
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

#pragma once
// The computer at the table. It watches the match; when player two is the
// computer and its turn has come, it thinks on a copy of the table off the
// user-interface thread, then plays the stroke as a person would: the cue
// ball placed when in hand, the tip set on the real table, the route line
// turned in the arrow keys' steps, the meter filled, the stroke. In nine-ball
// it declares its own push-out and chooses after the person's, without a box.
// Nothing of the match changes while it thinks, and a decision is played only
// on exactly the table, aim, tip, turn and ball in hand it was made for: a new
// or loaded match, a take-back or anything else that changes them drops it,
// and the computer looks again. It also gives the person a hint at the top
// level. One search runs at a time.

#include <QObject>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include "computer/Search.h"

namespace pool {

class ComputerPlayer : public QObject {
    Q_OBJECT

  public:
    // How the computer touches the table: the same paths as the keys and the
    // mouse of a person.
    struct Hands {
        std::function<void(bool coarse, bool anticlockwise)> turnAim; // one arrow key
        std::function<void()> pressEnter;                             // meter step, or the stroke
        std::function<void()> releaseEnter;
        std::function<void()> resetStrength;                // Esc once Enter is let go: the meter back to 0
        std::function<void(double x, double y)> pressTable; // a click on the table
        std::function<void(CueTip tip)> setTip;             // the tip keys or the tip picture
        std::function<void()> declarePushOut;               // a yes to the push-out question
        std::function<void(bool shoot)> chooseAfterPushOut; // the answer after the other's push-out
        std::function<bool()> mayAct; // false while a dialog or message box waits for the person
    };

    // What the computer thinks with, on its worker thread: the search (a
    // test may wrap it).
    struct Mind {
        std::function<computer::Decision(const computer::SearchInput&, computer::Level, uint64_t,
                                         const std::atomic<bool>*)>
            decide = computer::Decide;
        std::function<bool(const computer::SearchInput&, computer::Level, const std::atomic<bool>*)>
            shootAfterPushOut = computer::ShootAfterPushOut;
    };

    explicit ComputerPlayer(Hands hands, QObject* parent = nullptr);
    ~ComputerPlayer() override;

    // A new mind, for the decisions from now on.
    void SetMind(Mind mind);

    // The computer is at the table: the person's keys and clicks on the table
    // do nothing now.
    static bool HoldsTable();
    bool Thinking() const { return worker_.joinable(); }
    bool Busy() const { return phase_ != Phase::Idle; }

    // The top level's choice for the person at the table: the route line turns
    // to it, the tip moves to its point on the real table and the strength
    // number shows the strength. Nothing is struck.
    static bool HintAvailable();
    void Hint();

    // Milliseconds between the computer's looks at the table.
    static constexpr int kLookIntervalMs = 40;

  signals:
    // A decision that is about to be played (or shown, for a hint), with the
    // table it was made for.
    void decided(const computer::SearchInput& input, const computer::Decision& decision);
    // Its answer after the person's push-out (true: it shoots), about to be given.
    void choseAfterPushOut(const computer::SearchInput& input, bool shoot);

  private:
    enum class Phase { Idle, Thinking, Playing };
    struct Action {
        int delayMs;
        std::function<void()> run;
    };

    // What a decision depends on: the match as the computer last left it.
    struct Seen {
        TableState table;
        double aim = 0;
        CueTip tip{};
        TurnState turn{};
        std::string shooter;
        bool cueInHand = false;
        bool gameActive = false;
        std::string playerB; // the computer's level
        bool operator==(const Seen&) const = default;
    };
    static Seen SeenNow();

    void Look();
    void StartThinking(bool hint);
    void StopWorker();
    void Decided(uint64_t generation, computer::Decision decision);
    void ChoiceMade(uint64_t generation, bool shoot);
    // Joins the worker that replied; false when its reply is stale (another
    // generation, or the table is no longer the one it thought about).
    bool TakeReply(uint64_t generation);
    void PlayNext();
    bool StillOurs() const;
    void Abandon();

    Hands hands_;
    Mind mind_;
    QTimer look_;
    QTimer act_;
    Phase phase_ = Phase::Idle;
    bool hint_ = false;
    std::thread worker_;
    uint64_t workerGeneration_ = 0; // the decision the worker is making
    std::atomic<bool> cancel_{false};
    uint64_t generation_ = 0;
    computer::SearchInput snapshot_;
    Seen expected_; // the match as the decision and our own moves leave it
    std::deque<Action> actions_;
    bool actionDue_ = false; // the front action's wait is over
    std::mt19937_64 random_;
};

} // namespace pool

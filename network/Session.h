#pragma once
// One side of a network match: the greeting, whose turn it is, and the
// agreement of both tables after every shot.
//
// Only strokes travel, and the answers to nine-ball's push-out questions.
// The player at the table aims, fills the meter and strikes on their own
// machine; the other machine shows the aim and the meter and plays the same
// stroke from its angle and strength. After every shot both sides hash the
// stored part of the match and exchange the hash. Nobody acts before both
// hashes of the last shot are known and equal; on a difference the host
// sends its match as a progress file and the guest restores it. Such a
// correction keeps the shot log of the shots before it; after
// kMaxCorrections of them the two machines are taken not to agree and the
// network match ends.
//
// A push-out question goes to the player at the table, on their own machine,
// once both tables agree on the shot that raised it; the keys stay shut on
// both sides until the answer is in. The answer travels and is taken like a
// stroke: it has the shot number the next stroke would have had, both tables
// take it, and both hashes after it must agree before anyone acts.
//
// The guest takes the host's match when it joins, right after a difference
// it saw itself, and between shots as a new match the host's player started
// or loaded (its player is told). A host gives a guest kGreetingLimitMs to
// greet it with the right code; until then the connection holds no seat.
//
// A match is counted in generations (each match the host sends starts one)
// and shots within a generation; the host's match text is shot 0. Messages of
// the guest that the host receives after it has started a new generation are
// stale and dropped; every other message that arrives out of turn ends the
// session without changing the match.
//
// The session is bytes in and bytes out: the transport hands it frame bodies
// and the time, and sends what the listener is given.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "network/Invitation.h"
#include "network/Protocol.h"
#include "network/RackDeck.h"
#include "progress/ProgressFile.h"
#include "table/GameKind.h"

namespace pool::net {

enum class Role { Host, Guest };

// How often a quiet side says it is there, and how long the other waits.
inline constexpr int64_t kHeartbeatMs = 2000;
inline constexpr int64_t kSilenceLimitMs = 10000;
// The other machine sees the aim at most this often.
inline constexpr int64_t kAimIntervalMs = 50;
// More aims than this in a second, late ones bunched up included, are a flood.
inline constexpr size_t kMaxAimsPerSecond = 40;
// More messages of any kind than this in a second are a flood: a game sends
// at most twenty aims and a few others.
inline constexpr int kMaxMessagesPerSecond = 100;
// How long a host waits for a new connection's greeting.
inline constexpr int64_t kGreetingLimitMs = 5000;
// Corrections a network match takes; the next difference ends it.
inline constexpr int kMaxCorrections = 3;

// What a session needs from the match it plays: the program-wide match in
// the game, a stand-in in tests.
class MatchTable {
  public:
    virtual ~MatchTable() = default;
    // A match is set up that two people can go on with over the network.
    virtual bool MatchToGoOn() = 0;
    virtual bool ShotRunning() = 0;
    virtual bool ShooterIsA() = 0;
    // Whether the cue ball is in hand and the rules take (x, y) for it.
    virtual bool MayPlaceCueBall(float x, float y) = 0;
    virtual ProgressRecord Record() = 0;
    // The match's table, game and rack, which travel beside the record; a
    // table without them plays the points game on the classic table.
    virtual MatchRulesRecord Rules() { return {}; }
    // Takes them before a Restore, Correct or Commit of the record.
    virtual void CommitRules(const MatchRulesRecord&) {}
    // Puts a checked match on the table as a loaded one is put back, with a
    // fresh shot log.
    virtual void Restore(const ProgressRecord& record) = 0;
    // The same for a spectator: nothing meant for a person at the table (the
    // note and cursor of a cue ball in hand).
    virtual void RestoreWatched(const ProgressRecord& record) { Restore(record); }
    // Puts a checked match on the table in place of the one there, which it
    // corrects or continues: the shot log keeps the moves before it.
    virtual void Correct(const ProgressRecord& record) { Restore(record); }
    // Takes the values of a checked match without drawing anything.
    virtual void Commit(const ProgressRecord& record) = 0;
    virtual void NewMatch(const std::string& playerA, const std::string& playerB) = 0;
    // This machine's aim and meter, and the stroke being played here.
    virtual Aim LocalAim() = 0;
    virtual Stroke LocalStroke() = 0;
    // The other machine's aim and meter on this table.
    virtual void ShowAim(const Aim& aim) = 0;
    virtual void PlaceCueBall(float x, float y) = 0;
    // The whole stroke: the drawn shot and its rules.
    virtual void PlayStroke(const Stroke& stroke) = 0;
    // The network's field of the status bar; empty gives the field back.
    virtual void ShowNetworkStatus(const std::string& text) = 0;
    // The frames racks take during the match, and fresh ones as a rack draws them.
    virtual RackDeck& Deck() = 0;
    virtual RackFrames DrawRackFrames() = 0;
    // Nine-ball's push-out as the match stands: Available or Choosing is a
    // question for the player at the table.
    virtual PushOut PushOutState() { return PushOut::None; }
    // Asks this machine's player, who is at the table, the question that
    // stands: true for yes (push out; shoot after the other's push-out).
    virtual bool AskPushOut(PushOut /*question*/) { return true; }
    // Takes the answer of the player at the table, as at one keyboard.
    virtual void AnswerPushOut(PushOutAnswer /*answer*/) {}

    // Lets a task that may outlive the session (a question whose box is
    // open while the connection goes) know whether the table is still there.
    std::weak_ptr<bool> Presence() const { return present_; }

  private:
    std::shared_ptr<bool> present_ = std::make_shared<bool>(true);
};

// Whether `answer` answers `question` (Available: Declare or Decline;
// Choosing: Shoot or HandBack).
bool AnswersPushOut(PushOutAnswer answer, PushOut question);
// The answer that a yes or a no to `question` gives.
PushOutAnswer PushOutAnswerOf(PushOut question, bool yes);

// How a session ended.
enum class EndReason {
    LeftHere,     // this player ended it
    PeerLeft,     // the other player ended it
    PeerClosed,   // the other player closed the window
    PeerFault,    // the other side found a fault in what this side sent
    Fault,        // this side found a fault in what it received
    NoAgreement,  // the two matches could not be made to agree
    Silence,      // nothing heard for kSilenceLimitMs
    Dropped,      // the connection broke
    Refused,      // guest: the host refused to let this side in
    RefusedGuest, // host: a try was refused (wrong code, version, physics, name, too slow)
    CannotSend,   // the match cannot be written as a progress file or is too big
    Flood,        // the other side sent far more messages than a game does
};

struct Ending {
    EndReason reason = EndReason::LeftHere;
    bool wasPlaying = false; // a network match had been running
    std::string notice;      // for this side's player
};

class SessionListener {
  public:
    virtual ~SessionListener() = default;
    virtual void Send(const std::string& frame) = 0;
    // Runs `task` later from the event loop, never inside the call that asks.
    virtual void Post(std::function<void()> task) = 0;
    // The greeting is over: the network match runs.
    virtual void Started() = 0;
    // The session is over; the connection is to be closed.
    virtual void Ended(const Ending& ending) = 0;
    // News for this side's player while the match runs.
    virtual void Note(const std::string& /*text*/) {}
};

struct SessionSetup {
    Role role = Role::Host;
    std::string name;         // this side's player
    std::string code;         // guest: the code to give
    bool resume = false;      // host: send the match on the table instead of starting one
    HostGate* gate = nullptr; // host: the door, shared by every guest that tries
    std::string address;      // host: where the guest knocks from, as the gate counts it
    uint64_t physics = 0;     // this build's physics fingerprint
};

class Session {
  public:
    Session(SessionSetup setup, MatchTable& table, SessionListener& listener);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The connection is up: a guest greets the host.
    void Start(int64_t nowMs);
    // One frame body from the other side.
    void Receive(std::string_view body, int64_t nowMs);
    // The transport's stream could not be cut into frames, or piled up more
    // than it keeps; `what` says which, for the player.
    void StreamBroken(const std::string& what = "消息长度超出限制");
    // The connection broke; `why` opens the player's notice.
    void Dropped(const std::string& why = "网络连接中断了。");
    // Heartbeat, silence and the aim waiting to go out.
    void Tick(int64_t nowMs);
    // Whether a frame of this type must wait in the transport for now: a
    // match does not replace the table while a shot on it is not over.
    bool Holds(uint8_t type) const;

    // What the table window and the keyboard tell.
    void LocalAimChanged(int64_t nowMs, bool turned);
    void LocalStrokeStarting();
    void ShotEnded();
    void LocalCueBallPlaced(float x, float y);
    // Whether a push-out question waits for the answer of the player at the table.
    bool PushOutQuestionStands() const;
    void LocalMatchReplaced();
    // This player ends the network match.
    void Leave(ByeReason reason);
    // Host: a connection still greeting is turned away with this reason.
    void TurnAway(RefuseReason reason);

    // Handshake done and not ended.
    bool Running() const { return started_ && !Ended(); }
    bool Ended() const { return state_ == State::Ended; }
    // Both tables agree on the last shot and the next may be played.
    bool Agreed() const { return state_ == State::Agreed; }
    // Whether this machine takes the keys and clicks now.
    bool LocalPlayerAtTable() const;
    // Why a new match or a load may not happen here now; empty when it may.
    std::string MatchReplacementRefusal() const;
    Role GetRole() const { return setup_.role; }
    int Resyncs() const { return resyncs_; }
    uint32_t Generation() const { return generation_; }
    uint32_t Shot() const { return shot_; }
    const std::string& PeerName() const { return peerName_; }

  private:
    enum class State { Greeting, WaitingForMatch, Agreed, Shot, Settling, Ended };

    bool LocalIsA() const { return setup_.role == Role::Host; }
    bool PeerAtTable();
    bool LocalAtTable();
    void SendMessage(const Message& message);
    void SendAim(int64_t nowMs);
    // Host: the match on the table goes to the guest; `restoreHere` puts the
    // sent text back on this table too, so both show the same.
    void SendMatch(bool restoreHere);
    void Compare();
    void End(EndReason reason, std::string notice);
    void Fault(const std::string& what);
    void OutOfTurn(const char* what);
    void ShowStatus();

    void OnHello(const Hello& m);
    // Host: the gate's answer to a greeting whose turn has come.
    void Answer(const Hello& m);
    void RefusedTry(const std::string& what);
    bool Flooded();
    void OnWelcome(const Welcome& m);
    void OnRefuse(const Refuse& m);
    void OnMatch(const Match& m);
    void OnAim(const Aim& m);
    void OnStroke(const Stroke& m);
    void OnPlace(const Place& m);
    void OnShotHash(const ShotHash& m);
    void OnRack(const Rack& m);
    void OnPushOutChoice(const PushOutChoice& m);
    // The shot is agreed: a push-out question of this side's player is asked.
    void AskPushOutHere();
    // The question of this generation and shot is still this side's to answer.
    bool AskingStill(uint32_t generation, uint32_t shot, PushOut question) const;
    // Either side's answer, on this table, and the hash after it.
    void TakePushOutAnswer(PushOutAnswer answer);
    void OnBye(const Bye& m);
    // Host: whether a guest's message belongs to an older match (and is dropped).
    bool Stale(uint32_t generation) const;
    bool CurrentGeneration(uint32_t generation, const char* what);

    SessionSetup setup_;
    MatchTable& table_;
    SessionListener& listener_;
    State state_ = State::Greeting;
    bool started_ = false;
    uint32_t generation_ = 0;
    uint32_t shot_ = 0;
    std::optional<uint64_t> localHash_;
    std::optional<uint64_t> peerHash_;
    std::optional<Hello> waitingHello_; // host: a greeting waiting for the gate's pace
    int64_t startMs_ = 0;
    int64_t floodWindowMs_ = 0;
    int floodCount_ = 0;
    int resyncs_ = 0;
    std::string peerName_;
    int64_t lastReceivedMs_ = 0;
    int64_t lastSentMs_ = 0;
    int64_t lastAimSentMs_ = -kAimIntervalMs;
    int64_t nowMs_ = 0;
    bool aimWaiting_ = false;
    std::deque<int64_t> aimsReceivedMs_; // the times of the last aims that arrived
    bool aimTurned_ = false;             // an arrow key turned the aim since the last aim sent
    bool askPosted_ = false;             // the push-out question is on its way to this side's player
    std::string shownStatus_;            // what the network's status field shows
    // Lets a posted stroke know whether the session is still there.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace pool::net

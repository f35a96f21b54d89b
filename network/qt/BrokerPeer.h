#pragma once
// One side of a network match through the game server: the lobby (the open
// tables, one's own table), the match's frames carried by the broker instead
// of a socket, and the notices for this side's player. The conversation is
// the same session as over a direct connection; only the way its frames
// travel differs.
//
// A player publishes only into its own seat of a table and listens only to
// the seat of its opponent, so nothing another client writes (a spectator, a
// stranger) reaches the session. And since anyone can connect with anyone's
// client id, nothing counts for the id it comes from alone: every frame from
// the seat on is signed by its player's key (the host's key comes from its
// signed lobby entry, the guest's with its greeting), numbered within the
// conversation and taken once, in order. A frame whose seal fails is dropped
// without a word to whoever sent it, and counted.
//
// A host answers each greeting in the guest's own inbox, one greeting at a
// time in the order they came; the others wait their turn.
//
// A private table is not in the lobby. It has an invitation instead of a join
// code, found by its door (PrivateTable.h): a guest proves it holds the
// invitation without sending it, and the match's frames and board travel
// encrypted, so only the two players and the spectators they invited can
// follow it.
//
// The session's clock stands still while this side's link to the server is
// down: a server that is away for a while is not the opponent's silence, and
// the match goes on when both are back, up to kLongestOutageMs.

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "network/BrokerTopics.h"
#include "network/Invitation.h"
#include "network/PlayerKey.h"
#include "network/PrivateTable.h"
#include "network/SealedFrame.h"
#include "network/Seat.h"
#include "network/ServerSettings.h"
#include "network/Session.h"
#include "network/Spectator.h"

namespace pool::net {

class MqttLink;

class BrokerPeer final : public QObject, public SessionListener, public SeatWatcher {
    Q_OBJECT

  public:
    // How long this side's link to the server may be down before a running
    // match ends.
    static constexpr int64_t kLongestOutageMs = 5 * 60 * 1000;
    // A lobby entry lives this long at the server and in every lobby unless
    // its host says it again; hosts say it again at a third of it.
    static constexpr int kLobbyEntrySeconds = 90;
    // A spectator's presence lives this long at the server and at the host
    // unless said again; spectators say it again at a third of it.
    static constexpr int kPresenceSeconds = 45;
    // The most tables the lobby's list shows, the newest first.
    static constexpr size_t kMaxShownTables = 200;

    explicit BrokerPeer(MatchTable& table, QObject* parent = nullptr);
    ~BrokerPeer() override;

    // The player's key, kept beside the settings; without one the peer makes
    // a key for this run. The client id is the key's.
    void SetKey(PlayerKey key) { key_ = std::move(key); }
    const PublicKey& Key();
    // Connects to the server; `online` or `offline` follows.
    void Connect(const ServerSettings& settings);
    // Ends everything on the server: the table, the match, the connection.
    void Disconnect();
    bool Online() const;
    const std::string& ClientId() const { return clientId_; }

    struct LobbyTable {
        std::string id;
        Announcement announcement;
    };
    // The tables in the lobby, the newest first and at most kMaxShownTables;
    // entries not heard again within kLobbyEntrySeconds are gone.
    std::vector<LobbyTable> Tables() const;

    // How long a join or a watch by invitation looks for its table's door.
    static constexpr int kDoorSearchMs = 10000;
    static constexpr int kDoorAgainMs = 1500;

    // Opens this player's table; a public table's join code is JoinCode(), a
    // private table's invitation InvitationToShow().
    bool OpenTable(const std::string& name, bool isPrivate, bool resume, QString* error);
    void CloseTable();
    bool TableOpen() const { return tableOpen_; }
    bool HostingPrivate() const { return tableOpen_ && own_.isPrivate; }
    const std::string& JoinCode() const { return gate_.Code(); }
    // The private table's invitation as the player copies it; empty for a public table.
    std::string InvitationToShow() const;
    int Watchers() const { return static_cast<int>(watchers_.size()); }

    // Sits down at a table in the lobby.
    bool JoinTable(const std::string& tableId, const std::string& code, const std::string& name,
                   QString* error);
    // Looks for the private table of this invitation and sits down at it; a
    // table that is not found within kDoorSearchMs is told as a notice, and
    // `waitingOver` follows.
    bool JoinByInvitation(const std::string& invitation, const std::string& name, QString* error);
    // The same, to watch its match.
    bool WatchByInvitation(const std::string& invitation, QString* error);
    bool SearchingDoor() const { return doorSearch_.has_value(); }

    // This player ends the running network match (or the greeting).
    void Leave(ByeReason reason);

    // Watches a table: its match as it stands, then every stroke.
    bool Watch(const std::string& tableId, QString* error);
    void StopWatching();
    bool Watching() const { return spectator_ != nullptr; }
    Spectator* CurrentSpectator() const { return spectator_.get(); }

    Session* CurrentSession() const { return session_.get(); }
    void SetNoticeSink(std::function<void(const std::string&)> sink) { noticeSink_ = std::move(sink); }
    void SetDealing(std::function<void()> start, std::function<void()> stop) {
        dealStart_ = std::move(start);
        dealStop_ = std::move(stop);
    }
    // Clocks: the lobby's "since" (seconds since 1970) and the session's milliseconds.
    void SetClock(std::function<int64_t()> seconds) { seconds_ = std::move(seconds); }
    MqttLink& Link() { return *link_; }
    // Messages dropped because their seal did not hold (or was not there).
    int RefusedFrames() const { return refusedFrames_; }
    // Greetings waiting for the host's answer.
    int WaitingGreetings() const { return static_cast<int>(greetings_.size()); }
    // For tests: a shorter outage limit and lobby life.
    void SetLimits(int64_t longestOutageMs, int lobbyEntrySeconds) {
        longestOutageMs_ = longestOutageMs;
        lobbyEntrySeconds_ = lobbyEntrySeconds;
    }
    void SetDoorSearchMs(int ms) { doorSearchMs_ = ms; }
    void SetPresenceSeconds(int seconds) { presenceSeconds_ = seconds; }

    // SeatWatcher
    bool NetworkMatchRunning() override;
    bool LocalPlayerAtTable() override;
    bool OnlyWatching() override { return Watching(); }
    void AimChanged(bool turned) override;
    void StrokeStarting() override;
    void StrokeEnded() override;
    void CueBallPlaced(float x, float y) override;

  signals:
    void online();
    void offline(const QString& why);
    void tablesChanged();
    // The waiting host's news (a refusal).
    void hostingNote(const QString& note);
    void waitingOver();
    void started();
    void ended();
    void watchersChanged(int count);

  private:
    // SessionListener
    void Send(const std::string& frame) override;
    void Post(std::function<void()> task) override;
    void Started() override;
    void Ended(const Ending& ending) override;
    void Note(const std::string& text) override { Notify(text); }

    struct Greeting {
        std::string client;
        PublicKey key{};
        Conversation conversation{};
        std::string body;
        MatchKey matchKey{}; // a private table's: the key of this guest's match
    };
    struct DoorSearch {
        std::string invitation;
        std::string door;
        std::string name;
        bool watch = false;
    };

    void OnMessage(const QString& topic, const QByteArray& payload);
    void OnLobby(const TopicParts& parts, const QByteArray& payload);
    void OnSeat(const TopicParts& parts, const QByteArray& payload);
    void OnWatchedSeat(const TopicParts& parts, const QByteArray& payload);
    void OnWatchedBoard(const QByteArray& payload);
    // The watched match ended or broke off: the spectator is told and stops watching.
    void WatchedMatchOver();
    // A frame of the running conversation, its seal already checked.
    void FromPeer(const OpenedFrame& opened);
    void OnGreeting(const std::string& client, const OpenedFrame& opened);
    void OnDoor(const TopicParts& parts, const QByteArray& payload);
    void DoorNotFound();
    bool SitDown(const std::string& tableId, const Announcement& entry, const std::string& code,
                 const std::string& name);
    void StartWatching(const std::string& tableId, const PublicKey& hostKey);
    bool Private() const { return !invitation_.empty(); }
    std::string DoorTopicOfOwn() const;
    void NextGreeting();
    void TurnAwayBusy(const Greeting& greeting);
    void Publish(const std::string& topic, const std::string& body, const Conversation& conversation,
                 uint64_t sequence, bool withKey, bool retain = false);
    void LinkUp();
    void LinkDown();
    void SweepLobby();
    void FollowLobby();
    void Pump();
    void Retire(std::unique_ptr<Session> over);
    void Retire(std::unique_ptr<Spectator> over);
    void Tick();
    void Announce();
    void Withdraw();
    void PublishBoard();
    void PublishDoorEntry(const std::string& signedEntry);
    void ShowWatchers();
    void SayPresence();
    void Notify(const std::string& text);
    void FlushNotices();
    void StartSession(SessionSetup setup, const std::string& table, const std::string& peer);
    // The session's time: the clock without the time this side's link was down.
    int64_t NowMs() const;

    MatchTable& table_;
    MqttLink* link_ = nullptr;
    std::optional<PlayerKey> key_;
    std::string clientId_;
    std::map<std::string, Announcement> lobby_;
    std::map<std::string, int64_t> lobbyHeardMs_; // when each entry was last heard here
    std::map<std::string, int64_t> lobbyNewest_;  // the newest entry's time from each host, gone ones too
    bool followingLobby_ = false;
    int refusedFrames_ = 0;
    int64_t longestOutageMs_ = kLongestOutageMs;
    int lobbyEntrySeconds_ = kLobbyEntrySeconds;
    int64_t downSinceMs_ = -1; // the raw clock when the link went down; -1 while up
    int64_t downTotalMs_ = 0;
    QTimer refresh_; // the host's lobby entry, said again
    QTimer sweep_;   // old lobby entries go
    // Hosting.
    bool tableOpen_ = false;
    HostGate gate_{std::string()};
    Announcement own_;
    bool resume_ = false;
    std::map<std::string, int64_t> watchers_; // each spectator and when its presence was last heard
    TableRound round_{};
    int64_t lastAt_ = 0;
    std::set<std::array<uint8_t, 8>> greetingsSeen_; // this opening's greetings, each taken once
    std::deque<Greeting> greetings_;                 // greetings waiting for their answer
    // A private table's invitation (hosted, joined or watched) and the key of
    // its match; empty for a public table. Neither is ever shown in a log.
    std::string invitation_;
    MatchKey matchKey_{};
    std::optional<DoorSearch> doorSearch_;
    QTimer doorTimer_;
    QTimer doorAgain_;
    int doorSearchMs_ = kDoorSearchMs;
    int presenceSeconds_ = kPresenceSeconds;
    QTimer presence_;                       // a spectator's presence, said again
    std::optional<Announcement> doorEntry_; // the private table's entry, as its guest last read it
    int64_t doorNewest_ = 0;
    // Watching.
    std::string watchTable_;
    std::unique_ptr<Spectator> spectator_;
    PublicKey watchHostKey_{};
    std::optional<PublicKey> watchGuestKey_;
    std::string watchGuest_;
    Conversation watchConversation_{};
    uint64_t watchBoardAt_ = 0;
    std::map<std::string, uint64_t> watchLastSequence_;
    // The match.
    std::string tableId_; // the table the session plays at
    std::string peerId_;  // the opponent's client
    PublicKey peerKey_{};
    Conversation conversation_{};
    uint64_t sent_ = 0; // the last number this side gave a frame
    SequenceGate fromPeer_;
    int64_t gapSinceMs_ = -1; // when later frames began to wait for a missing one
    std::unique_ptr<Session> session_;
    std::unique_ptr<Session> endedWhilePumping_; // goes when the handling is over
    std::vector<std::unique_ptr<Session>> retiredSessions_;
    std::vector<std::unique_ptr<Spectator>> retiredSpectators_;
    std::deque<std::string> waiting_; // bodies held until the shot is over
    bool pumping_ = false;
    bool strokeInProgress_ = false;
    bool dealing_ = false;
    QTimer tick_;
    QElapsedTimer clock_;
    std::deque<std::string> notices_;
    std::function<void(const std::string&)> noticeSink_;
    std::function<void()> dealStart_;
    std::function<void()> dealStop_;
    std::function<int64_t()> seconds_;
};

} // namespace pool::net

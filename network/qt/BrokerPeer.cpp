#include "network/qt/BrokerPeer.h"

#include <QDateTime>
#include <algorithm>

#include "network/Fingerprint.h"
#include "network/Protocol.h"
#include "network/qt/MqttLink.h"
#include "platform/Screen.h"

namespace pool::net {

namespace {

constexpr int kTickMs = 25;
// A host that vanishes without a goodbye leaves the lobby this long after.
constexpr int kWillDelaySeconds = 30;
// The most tables the lobby keeps; a flood of announcements goes no further.
constexpr size_t kMaxLobbyTables = 500;
constexpr size_t kMaxWatcherIds = static_cast<size_t>(kMaxWatchers);
// Greetings a host keeps waiting for their turn (one for each client).
constexpr size_t kMaxWaitingGreetings = 64;
// Greetings of one opening a host remembers, so none is taken twice.
constexpr size_t kMaxRememberedGreetings = 4096;
constexpr int kSweepMs = 5000;
// A frame missing this long is given up on (it went to whoever held this
// player's id at the server for a moment); the agreement after the shot
// puts right whatever it carried.
constexpr int64_t kLongestGapMs = 1500;

uint8_t TypeOfBody(std::string_view body) {
    return body.empty() ? 0 : static_cast<uint8_t>(body[0]);
}

std::string_view View(const QByteArray& bytes) {
    return std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()));
}

std::array<uint8_t, 8> GreetingPart(const Conversation& conversation) {
    std::array<uint8_t, 8> part{};
    std::copy(conversation.begin() + 8, conversation.end(), part.begin());
    return part;
}

} // namespace

BrokerPeer::BrokerPeer(MatchTable& table, QObject* parent) : QObject(parent), table_(table) {
    clock_.start();
    seconds_ = [] { return QDateTime::currentSecsSinceEpoch(); };
    tick_.setInterval(kTickMs);
    connect(&tick_, &QTimer::timeout, this, &BrokerPeer::Tick);
    connect(&refresh_, &QTimer::timeout, this, &BrokerPeer::Announce);
    sweep_.setInterval(kSweepMs);
    connect(&sweep_, &QTimer::timeout, this, &BrokerPeer::SweepLobby);
    connect(&presence_, &QTimer::timeout, this, &BrokerPeer::SayPresence);
    doorTimer_.setSingleShot(true);
    connect(&doorTimer_, &QTimer::timeout, this, &BrokerPeer::DoorNotFound);
    // A door's entry the server had no room for (a lobby storm fills every
    // queue) is asked for again: a new subscription brings the retained entry.
    doorAgain_.setInterval(kDoorAgainMs);
    connect(&doorAgain_, &QTimer::timeout, this, [this] {
        if (!doorSearch_ || !link_) {
            doorAgain_.stop();
            return;
        }
        link_->Unsubscribe(DoorFilter(doorSearch_->door));
        link_->Subscribe(DoorFilter(doorSearch_->door));
    });
}

const PublicKey& BrokerPeer::Key() {
    if (!key_)
        key_ = PlayerKey::Generate();
    return key_->Public();
}

int64_t BrokerPeer::NowMs() const {
    const int64_t raw = clock_.elapsed();
    return raw - downTotalMs_ - (downSinceMs_ >= 0 ? raw - downSinceMs_ : 0);
}

BrokerPeer::~BrokerPeer() {
    session_.reset();
    spectator_.reset();
    endedWhilePumping_.reset();
    retiredSessions_.clear();
    retiredSpectators_.clear();
}

// An ended session or watch goes once the tasks it posted have run; one still
// waiting when the peer itself goes is freed with it.
template <typename Owned>
static void RetireLater(QObject* owner, std::vector<std::unique_ptr<Owned>>& retired,
                        std::unique_ptr<Owned> over) {
    Owned* raw = over.get();
    retired.push_back(std::move(over));
    QTimer::singleShot(0, owner, [&retired, raw] {
        std::erase_if(retired, [raw](const std::unique_ptr<Owned>& held) { return held.get() == raw; });
    });
}

void BrokerPeer::Retire(std::unique_ptr<Session> over) {
    RetireLater(this, retiredSessions_, std::move(over));
}

void BrokerPeer::Retire(std::unique_ptr<Spectator> over) {
    RetireLater(this, retiredSpectators_, std::move(over));
}

// ------------------------------------------------------------------ the server

void BrokerPeer::Connect(const ServerSettings& settings) {
    if (link_)
        Disconnect();
    Key();
    // The same id on every connection: the server resumes this player's
    // session instead of keeping an orphan of each. On a server with accounts
    // the id is the account's name, which the server binds to the account.
    clientId_ = !settings.user.empty() && IsClientId(settings.user) ? settings.user : key_->ClientId();
    lobby_.clear();
    lobbyHeardMs_.clear();
    lobbyNewest_.clear();
    downSinceMs_ = -1;
    link_ = new MqttLink(this);
    connect(link_, &MqttLink::connected, this, [this] {
        LinkUp();
        emit online();
    });
    connect(link_, &MqttLink::failed, this, [this](const QString& why) {
        if (link_) {
            link_->deleteLater();
            link_ = nullptr;
        }
        emit offline(why);
    });
    connect(link_, &MqttLink::message, this, &BrokerPeer::OnMessage);
    connect(link_, &MqttLink::connectionLost, this, &BrokerPeer::LinkDown);
    // A host that drops off for good takes its table out of the lobby.
    MqttLink::Will will;
    will.topic = LobbyTopic(clientId_);
    will.retain = true;
    will.delaySeconds = kWillDelaySeconds;
    FollowLobby();
    // A host's answers to this player's greetings.
    link_->Subscribe(InboxFilter(clientId_));
    link_->Open(settings, clientId_, will);
    sweep_.start();
}

void BrokerPeer::LinkDown() {
    if (downSinceMs_ < 0)
        downSinceMs_ = clock_.elapsed();
    if (session_ && session_->Running())
        table_.ShowNetworkStatus("网络：与服务器的连接中断，正在重连…");
}

void BrokerPeer::LinkUp() {
    if (downSinceMs_ >= 0) {
        downTotalMs_ += clock_.elapsed() - downSinceMs_;
        downSinceMs_ = -1;
        ShowWatchers();
    }
    // Whatever was said under this id while this side was away (an impostor
    // erasing the entry), the table is announced again at once.
    Announce();
}

// While this side plays, the lobby is left alone: a storm of entries there
// must not hold up the opponent's messages. The guest keeps its host's entry,
// which counts the spectators.
void BrokerPeer::FollowLobby() {
    if (!link_)
        return;
    // A search for a private table's door leaves the lobby too: its entry must not wait behind a storm.
    const bool playing = (session_ && session_->Running()) || doorSearch_;
    if (!playing && !followingLobby_) {
        link_->Subscribe(LobbyFilter());
        followingLobby_ = true;
    } else if (playing && followingLobby_) {
        link_->Unsubscribe(LobbyFilter());
        followingLobby_ = false;
    }
    if (session_ && session_->Running() && session_->GetRole() == Role::Guest && !Private())
        link_->Subscribe(LobbyTopic(tableId_));
}

void BrokerPeer::SweepLobby() {
    const int64_t now = clock_.elapsed();
    const int64_t life = int64_t{lobbyEntrySeconds_} * 1000;
    // Spectators whose presence was not said again have gone (their game stopped without a word).
    const size_t watching = watchers_.size();
    std::erase_if(watchers_, [&](const auto& w) {
        return downSinceMs_ < 0 && now - w.second > int64_t{presenceSeconds_} * 1000;
    });
    if (watchers_.size() != watching) {
        Announce();
        ShowWatchers();
        emit watchersChanged(Watchers());
    }
    bool changed = false;
    for (auto it = lobbyHeardMs_.begin(); it != lobbyHeardMs_.end();) {
        // Entries are not swept while this side's link is down: nobody could have said them again.
        if (downSinceMs_ < 0 && now - it->second > life && it->first != tableId_) {
            changed = lobby_.erase(it->first) > 0 || changed;
            it = lobbyHeardMs_.erase(it);
        } else {
            ++it;
        }
    }
    if (changed)
        emit tablesChanged();
}

void BrokerPeer::Disconnect() {
    StopWatching();
    doorTimer_.stop();
    doorAgain_.stop();
    doorSearch_.reset();
    if (session_ && !session_->Ended())
        Leave(ByeReason::Disconnect);
    CloseTable();
    if (link_) {
        link_->Close();
        link_->disconnect(this);
        link_->deleteLater();
        link_ = nullptr;
    }
    lobby_.clear();
    lobbyHeardMs_.clear();
    followingLobby_ = false;
    sweep_.stop();
    emit tablesChanged();
}

bool BrokerPeer::Online() const {
    return link_ && link_->Connected();
}

std::vector<BrokerPeer::LobbyTable> BrokerPeer::Tables() const {
    std::vector<LobbyTable> tables;
    for (const auto& [id, announcement] : lobby_)
        tables.push_back({id, announcement});
    std::stable_sort(tables.begin(), tables.end(), [](const LobbyTable& a, const LobbyTable& b) {
        return a.announcement.since > b.announcement.since;
    });
    if (tables.size() > kMaxShownTables)
        tables.resize(kMaxShownTables);
    return tables;
}

void BrokerPeer::OnLobby(const TopicParts& parts, const QByteArray& payload) {
    if (parts.table == clientId_)
        return;
    // An empty entry is anyone's to send under any id: it erases nothing
    // here. A table that is gone says so signed, or is no longer said again.
    if (payload.isEmpty())
        return;
    ReadAnnouncement read = OpenAnnouncement(parts.table, View(payload));
    if (!read.announcement) {
        ++refusedFrames_;
        return;
    }
    // An old entry said again by someone else changes nothing.
    const auto newest = lobbyNewest_.find(parts.table);
    if (newest != lobbyNewest_.end() && read.announcement->at <= newest->second)
        return;
    if (newest == lobbyNewest_.end() && lobbyNewest_.size() >= 4 * kMaxLobbyTables)
        lobbyNewest_.clear(); // a flood of ids: forget, the entries' own times still order each host
    lobbyNewest_[parts.table] = read.announcement->at;
    if (read.announcement->gone) {
        if (spectator_ && parts.table == watchTable_)
            WatchedMatchOver();
        lobbyHeardMs_.erase(parts.table);
        if (lobby_.erase(parts.table))
            emit tablesChanged();
        return;
    }
    if (lobby_.size() >= kMaxLobbyTables && !lobby_.count(parts.table)) {
        // The list is full: the oldest table heard makes room for this newer one.
        auto oldest = std::min_element(lobbyHeardMs_.begin(), lobbyHeardMs_.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
        if (oldest == lobbyHeardMs_.end() || oldest->first == tableId_)
            return;
        lobby_.erase(oldest->first);
        lobbyHeardMs_.erase(oldest);
    }
    lobby_[parts.table] = std::move(*read.announcement);
    lobbyHeardMs_[parts.table] = clock_.elapsed();
    if (parts.table == tableId_)
        ShowWatchers(); // the guest learns of spectators from the host's announcement
    emit tablesChanged();
}

void BrokerPeer::OnMessage(const QString& topic, const QByteArray& payload) {
    const std::optional<TopicParts> parts = ParseTopic(topic.toStdString());
    if (!parts)
        return; // nothing the game asked for
    switch (parts->kind) {
    case TopicParts::Kind::Lobby:
        OnLobby(*parts, payload);
        return;
    case TopicParts::Kind::Watch: {
        if (!tableOpen_ || parts->table != clientId_)
            return;
        // A presence counts while it is said again; an empty one (said on leaving) ends it.
        const size_t before = watchers_.size();
        if (payload.isEmpty())
            watchers_.erase(parts->client);
        else if (watchers_.size() < kMaxWatcherIds || watchers_.count(parts->client))
            watchers_[parts->client] = clock_.elapsed();
        if (watchers_.size() != before) {
            Announce();
            ShowWatchers();
            emit watchersChanged(Watchers());
        }
        return;
    }
    case TopicParts::Kind::Seat:
        if (spectator_ && parts->table == watchTable_) {
            OnWatchedSeat(*parts, payload);
            return;
        }
        OnSeat(*parts, payload);
        return;
    case TopicParts::Kind::Inbox: {
        // A host's answer to this player's greeting, and only to it.
        if (parts->table != clientId_ || !session_ || session_->Ended() ||
            session_->GetRole() != Role::Guest || parts->client != tableId_)
            return;
        const std::optional<OpenedFrame> opened = ReadSealedFrame(topic.toStdString(), View(payload));
        if (!opened || opened->frame.conversation != conversation_ || !SealHolds(*opened, peerKey_)) {
            ++refusedFrames_;
            return;
        }
        FromPeer(*opened);
        return;
    }
    case TopicParts::Kind::Door:
        OnDoor(*parts, payload);
        return;
    case TopicParts::Kind::Board:
        if (spectator_ && parts->table == watchTable_) {
            if (payload.isEmpty())
                WatchedMatchOver(); // the host closed its table
            else
                OnWatchedBoard(payload);
        }
        return;
    }
}

// ------------------------------------------------------------------ hosting

void BrokerPeer::Announce() {
    if (!tableOpen_ || !link_)
        return;
    own_.watchers = std::min(Watchers(), kMaxWatchers);
    own_.playing = session_ && session_->Running();
    lastAt_ = std::max(lastAt_ + 1, static_cast<int64_t>(QDateTime::currentMSecsSinceEpoch()));
    own_.at = lastAt_;
    const std::optional<std::string> text = SignAnnouncement(own_, *key_);
    if (!text)
        return;
    if (own_.isPrivate)
        PublishDoorEntry(*text);
    else
        link_->Publish(LobbyTopic(clientId_), QByteArray::fromStdString(*text), true,
                       static_cast<uint32_t>(lobbyEntrySeconds_));
}

std::string BrokerPeer::DoorTopicOfOwn() const {
    return DoorTopic(DoorName(invitation_), clientId_);
}

// A private table's entry: its number, then the host's id and its signed
// entry, closed under the invitation's door key.
void BrokerPeer::PublishDoorEntry(const std::string& signedEntry) {
    const uint64_t number = static_cast<uint64_t>(lastAt_);
    std::string payload(8, '\0');
    for (int i = 0; i < 8; ++i)
        payload[i] = static_cast<char>(number >> (56 - 8 * i));
    payload += CloseBox(DoorKeyOf(invitation_), Writer::Door, number, clientId_ + "\n" + signedEntry);
    link_->Publish(DoorTopicOfOwn(), QByteArray::fromStdString(payload), true,
                   static_cast<uint32_t>(lobbyEntrySeconds_));
}

void BrokerPeer::Withdraw() {
    if (!link_)
        return;
    // Said signed, so that nobody else can say it; it lives no longer than an entry.
    Announcement gone = own_;
    lastAt_ = std::max(lastAt_ + 1, static_cast<int64_t>(QDateTime::currentMSecsSinceEpoch()));
    gone.at = lastAt_;
    gone.gone = true;
    if (const std::optional<std::string> text = SignAnnouncement(gone, *key_)) {
        if (gone.isPrivate)
            PublishDoorEntry(*text);
        else
            link_->Publish(LobbyTopic(clientId_), QByteArray::fromStdString(*text), true,
                           static_cast<uint32_t>(lobbyEntrySeconds_));
    }
    link_->Publish(BoardTopic(clientId_), QByteArray(), true);
}

void BrokerPeer::Publish(const std::string& topic, const std::string& body, const Conversation& conversation,
                         uint64_t sequence, bool withKey, bool retain) {
    if (!link_ || !key_)
        return;
    SealedFrame frame;
    if (withKey)
        frame.key = key_->Public();
    frame.conversation = conversation;
    frame.sequence = sequence;
    frame.body = body;
    link_->Publish(topic, QByteArray::fromStdString(SealFrame(*key_, topic, frame)), retain);
}

void BrokerPeer::PublishBoard() {
    if (!link_ || !session_ || session_->GetRole() != Role::Host || !IsClientId(peerId_))
        return;
    RackDeck& deck = table_.Deck();
    if (deck.Left() < kBallCount)
        return;
    const ProgressRecord record = table_.Record();
    const MatchRulesRecord rules = table_.Rules();
    const std::optional<std::string> text = WriteMatchText(record, rules);
    if (!text)
        return;
    const Board board{peerId_, session_->Shot(),
                      Match{session_->Generation(), deck.Front(), *text, record, rules}};
    const std::optional<std::string> bytes = EncodeBoard(board);
    if (!bytes)
        return;
    // The guest's key goes in front, so spectators can check the guest's frames too.
    lastAt_ = std::max(lastAt_ + 1, static_cast<int64_t>(QDateTime::currentMSecsSinceEpoch()));
    std::string body = std::string(reinterpret_cast<const char*>(peerKey_.data()), peerKey_.size()) + *bytes;
    if (Private())
        body = CloseBox(DoorKeyOf(invitation_), Writer::Board, static_cast<uint64_t>(lastAt_), body);
    Publish(BoardTopic(clientId_), body, conversation_, static_cast<uint64_t>(lastAt_), false, true);
}

void BrokerPeer::ShowWatchers() {
    if (!session_ || !session_->Running())
        return;
    int count = Watchers();
    if (session_->GetRole() == Role::Guest) {
        const auto found = lobby_.find(tableId_);
        count = Private()               ? (doorEntry_ ? doorEntry_->watchers : 0)
                : found == lobby_.end() ? 0
                                        : found->second.watchers;
    }
    table_.ShowNetworkStatus(count > 0 ? "网络：连线中　观众" + std::to_string(count) + "人"
                                       : "网络：连线中");
}

bool BrokerPeer::OpenTable(const std::string& name, bool isPrivate, bool resume, QString* error) {
    const auto refuse = [&](const char* why) {
        if (error)
            *error = QString::fromUtf8(why);
        return false;
    };
    if (!link_)
        return refuse("还没有连接到服务器。");
    if (tableOpen_ || (session_ && !session_->Ended()))
        return refuse("已经在进行网络游戏。");
    if (!IsPlayerName(name))
        return refuse("请输入一到六个字的名字（不能含引号）。");
    // A private table's greetings carry, encrypted, the six digits its
    // invitation gives; what lets a guest in is the proof of the invitation.
    invitation_ = isPrivate ? NewInvitation() : std::string();
    gate_ = HostGate(isPrivate ? SeatCodeOf(invitation_) : NewJoinCode());
    own_ = Announcement{};
    own_.host = name;
    own_.since = seconds_();
    own_.isPrivate = isPrivate;
    if (isPrivate)
        own_.tag = CodeTag(clientId_, gate_.Code()); // read only by those who hold the invitation
    else
        own_.code = gate_.Code();
    RandomBytes(round_.data(), round_.size());
    own_.round = round_;
    resume_ = resume;
    tableOpen_ = true;
    watchers_.clear();
    greetings_.clear();
    greetingsSeen_.clear();
    link_->Subscribe(SeatFilter(clientId_));
    link_->Subscribe(WatchFilter(clientId_));
    Announce();
    refresh_.start(lobbyEntrySeconds_ * 1000 / 3);
    return true;
}

void BrokerPeer::CloseTable() {
    if (!tableOpen_)
        return;
    tableOpen_ = false;
    refresh_.stop();
    Withdraw();
    greetings_.clear();
    if (link_) {
        link_->Unsubscribe(WatchFilter(clientId_));
        if (!session_ || session_->Ended())
            link_->Unsubscribe(SeatFilter(clientId_));
    }
    // A guest still being greeted goes too.
    if (session_ && !session_->Running() && !session_->Ended())
        session_->Leave(ByeReason::Disconnect);
    watchers_.clear();
    if (!session_ || session_->Ended())
        invitation_.clear();
    emit watchersChanged(0);
}

std::string BrokerPeer::InvitationToShow() const {
    return HostingPrivate() ? InvitationText(invitation_) : std::string();
}

void BrokerPeer::OnSeat(const TopicParts& parts, const QByteArray& payload) {
    if (parts.client == clientId_)
        return;
    const bool atOwnTable = parts.table == clientId_;
    const bool fromPeer =
        session_ && !session_->Ended() && parts.table == tableId_ && parts.client == peerId_;
    if (!fromPeer && !(atOwnTable && tableOpen_))
        return; // a seat this side does not listen to
    const std::string topic = SeatTopic(parts.table, parts.client);
    const std::optional<OpenedFrame> opened = ReadSealedFrame(topic, View(payload));
    if (!opened) {
        ++refusedFrames_;
        return;
    }
    if (fromPeer && opened->frame.conversation == conversation_) {
        if (!SealHolds(*opened, peerKey_)) {
            ++refusedFrames_;
            return;
        }
        FromPeer(*opened);
        return;
    }
    // A greeting carries its sender's key; a private table's is closed, and its type is read once opened.
    if (atOwnTable && tableOpen_ && opened->frame.key &&
        (Private() || TypeOfBody(opened->frame.body) == static_cast<uint8_t>(MessageType::Hello))) {
        OnGreeting(parts.client, *opened);
        return;
    }
    ++refusedFrames_; // another conversation's, or nobody's
}

void BrokerPeer::OnGreeting(const std::string& client, const OpenedFrame& opened) {
    // A greeting holds when its key is the one its seat is named after, it is
    // signed by that key for this opening of the table, and it is new.
    const PublicKey& key = *opened.frame.key;
    const std::array<uint8_t, 8> nonce = GreetingPart(opened.frame.conversation);
    if (!KeyMayUseId(key, client) || RoundOf(opened.frame.conversation) != round_ ||
        opened.frame.sequence != 1 || greetingsSeen_.count(nonce) || !SealHolds(opened, key)) {
        ++refusedFrames_;
        return;
    }
    Greeting greeting{client, key, opened.frame.conversation, opened.frame.body};
    if (Private()) {
        // At a private table the greeting proves the invitation, and the rest is closed under the
        // match's key; a guess that fails is dropped without an answer.
        const std::string_view body = opened.frame.body;
        Proof proof{};
        if (body.size() < kProofBytes + kSecretBoxOverhead) {
            ++refusedFrames_;
            return;
        }
        std::copy(body.begin(), body.begin() + kProofBytes, proof.begin());
        if (!ProofHolds(proof, invitation_, opened.frame.conversation, key, key_->Public())) {
            ++refusedFrames_;
            return;
        }
        greeting.matchKey = MatchKeyOf(invitation_, opened.frame.conversation, key_->Public(), key);
        std::optional<std::string> hello =
            OpenBox(greeting.matchKey, Writer::Guest, 1, body.substr(kProofBytes));
        if (!hello) {
            ++refusedFrames_;
            return;
        }
        if (TypeOfBody(*hello) != static_cast<uint8_t>(MessageType::Hello)) {
            ++refusedFrames_;
            return;
        }
        greeting.body = std::move(*hello);
    }
    if (greetingsSeen_.size() >= kMaxRememberedGreetings)
        return; // the table has had more greetings than anyone would send it
    greetingsSeen_.insert(nonce);
    if (session_ && session_->Running()) {
        TurnAwayBusy(greeting);
        return;
    }
    // One waiting greeting for each client: a newer one takes its place.
    for (Greeting& waiting : greetings_)
        if (waiting.client == client) {
            waiting = std::move(greeting);
            return;
        }
    if (greetings_.size() >= kMaxWaitingGreetings)
        return;
    greetings_.push_back(std::move(greeting));
    if (!session_ || session_->Ended())
        NextGreeting();
}

void BrokerPeer::NextGreeting() {
    if (!tableOpen_ || greetings_.empty() || (session_ && !session_->Ended()) || endedWhilePumping_)
        return;
    Greeting greeting = std::move(greetings_.front());
    greetings_.pop_front();
    SessionSetup setup;
    setup.role = Role::Host;
    setup.name = own_.host;
    setup.resume = resume_;
    setup.gate = &gate_;
    setup.physics = GameFingerprint();
    setup.address = greeting.client;
    peerKey_ = greeting.key;
    conversation_ = greeting.conversation;
    matchKey_ = greeting.matchKey;
    StartSession(std::move(setup), clientId_, greeting.client);
    fromPeer_.Offer(1, std::move(greeting.body)); // the greeting is number 1
    while (std::optional<std::string> body = fromPeer_.Take())
        waiting_.push_back(std::move(*body));
    Pump();
}

void BrokerPeer::TurnAwayBusy(const Greeting& greeting) {
    const std::optional<std::string> frame = EncodeFrame(Refuse{RefuseReason::Busy});
    if (!frame)
        return;
    std::string body = frame->substr(kFrameHeaderBytes);
    if (Private())
        body = CloseBox(greeting.matchKey, Writer::Host, 1, body);
    Publish(InboxTopic(greeting.client, clientId_), body, greeting.conversation, 1, false);
}

void BrokerPeer::FromPeer(const OpenedFrame& opened) {
    std::string body = opened.frame.body;
    if (Private()) {
        const Writer writer = session_->GetRole() == Role::Host ? Writer::Guest : Writer::Host;
        std::optional<std::string> plain = OpenBox(matchKey_, writer, opened.frame.sequence, body);
        if (!plain) {
            ++refusedFrames_;
            return;
        }
        body = std::move(*plain);
    }
    switch (fromPeer_.Offer(opened.frame.sequence, std::move(body))) {
    case SequenceGate::Verdict::Duplicate:
        return; // said before (a copy, or someone playing it again)
    case SequenceGate::Verdict::Overflow:
        session_->StreamBroken("对方的消息缺了一段，后面的等得太多");
        return;
    case SequenceGate::Verdict::Held:
    case SequenceGate::Verdict::Ready:
        break;
    }
    while (std::optional<std::string> body = fromPeer_.Take()) {
        if (body->empty() || body->size() > kMaxFrameBytes) {
            session_->StreamBroken();
            return;
        }
        if (waiting_.size() >= kMaxWaitingBytes / 16) {
            session_->StreamBroken("对方发来的消息太多，来不及处理");
            return;
        }
        waiting_.push_back(std::move(*body));
    }
    gapSinceMs_ = fromPeer_.Waiting() ? (gapSinceMs_ < 0 ? NowMs() : gapSinceMs_) : -1;
    Pump();
}

// ------------------------------------------------------------------ joining

bool BrokerPeer::JoinTable(const std::string& tableId, const std::string& code, const std::string& name,
                           QString* error) {
    const auto refuse = [&](const char* why) {
        if (error)
            *error = QString::fromUtf8(why);
        return false;
    };
    if (!link_)
        return refuse("还没有连接到服务器。");
    if (tableOpen_ || (session_ && !session_->Ended()))
        return refuse("已经在进行网络游戏。");
    if (!IsPlayerName(name))
        return refuse("请输入一到六个字的名字（不能含引号）。");
    if (!IsClientId(tableId) || tableId == clientId_)
        return refuse("找不到这张球台。");
    if (!IsJoinCode(code))
        return refuse("请输入六位数字的加入码。");
    // The host is the key its signed lobby entry names.
    const auto entry = lobby_.find(tableId);
    if (entry == lobby_.end() || entry->second.isPrivate)
        return refuse("找不到这张球台。");
    invitation_.clear();
    return SitDown(tableId, entry->second, code, name);
}

bool BrokerPeer::SitDown(const std::string& tableId, const Announcement& entry, const std::string& code,
                         const std::string& name) {
    peerKey_ = entry.key;
    std::array<uint8_t, 8> nonce{};
    RandomBytes(nonce.data(), nonce.size());
    conversation_ = MakeConversation(entry.round, nonce);
    if (Private())
        matchKey_ = MatchKeyOf(invitation_, conversation_, peerKey_, key_->Public());
    SessionSetup setup;
    setup.role = Role::Guest;
    setup.name = name;
    setup.code = code;
    setup.physics = GameFingerprint();
    link_->Subscribe(SeatTopic(tableId, tableId));
    StartSession(std::move(setup), tableId, tableId);
    return true;
}

bool BrokerPeer::JoinByInvitation(const std::string& invitation, const std::string& name, QString* error) {
    const auto refuse = [&](const char* why) {
        if (error)
            *error = QString::fromUtf8(why);
        return false;
    };
    if (!link_)
        return refuse("还没有连接到服务器。");
    if (tableOpen_ || (session_ && !session_->Ended()) || spectator_ || doorSearch_)
        return refuse("已经在进行网络游戏。");
    if (!IsPlayerName(name))
        return refuse("请输入一到六个字的名字（不能含引号）。");
    const std::optional<std::string> read = ParseInvitation(invitation);
    if (!read)
        return refuse("邀请的格式不对：请把主机给您的邀请原样粘贴进来。");
    doorSearch_ = DoorSearch{*read, DoorName(*read), name, false};
    doorNewest_ = 0;
    link_->Subscribe(DoorFilter(doorSearch_->door));
    doorTimer_.start(doorSearchMs_);
    doorAgain_.start();
    FollowLobby();
    return true;
}

bool BrokerPeer::WatchByInvitation(const std::string& invitation, QString* error) {
    const std::optional<std::string> read = ParseInvitation(invitation);
    if (!link_ || tableOpen_ || (session_ && !session_->Ended()) || spectator_ || doorSearch_ || !read) {
        if (error)
            *error = read ? QStringLiteral("现在无法观看这张球台。")
                          : QStringLiteral("邀请的格式不对：请把主机给您的邀请原样粘贴进来。");
        return false;
    }
    doorSearch_ = DoorSearch{*read, DoorName(*read), std::string(), true};
    doorNewest_ = 0;
    link_->Subscribe(DoorFilter(doorSearch_->door));
    doorTimer_.start(doorSearchMs_);
    doorAgain_.start();
    FollowLobby();
    return true;
}

void BrokerPeer::DoorNotFound() {
    if (!doorSearch_)
        return;
    if (link_)
        link_->Unsubscribe(DoorFilter(doorSearch_->door));
    doorSearch_.reset();
    doorAgain_.stop();
    FollowLobby();
    Notify("没有找到这个邀请的球台：邀请不对，球台已经关闭，或已经有人坐下了。");
    emit waitingOver();
}

void BrokerPeer::OnDoor(const TopicParts& parts, const QByteArray& payload) {
    // Only the door this side looks for or sits at; its entry opens only with the invitation.
    const bool searching = doorSearch_ && parts.table == doorSearch_->door;
    const bool seated = !searching && Private() && session_ && !session_->Ended() &&
                        session_->GetRole() == Role::Guest && parts.client == tableId_ &&
                        parts.table == DoorName(invitation_);
    if ((!searching && !seated) || payload.size() < 8 + static_cast<int>(kSecretBoxOverhead) ||
        payload.size() > static_cast<int>(kMaxAnnouncementBytes + 64))
        return;
    const std::string& invitation = searching ? doorSearch_->invitation : invitation_;
    uint64_t number = 0;
    for (int i = 0; i < 8; ++i)
        number = number << 8 | static_cast<uint8_t>(payload[i]);
    const std::optional<std::string> text =
        OpenBox(DoorKeyOf(invitation), Writer::Door, number, View(payload).substr(8));
    const size_t newline = text ? text->find('\n') : std::string::npos;
    if (!text || newline == std::string::npos || text->substr(0, newline) != parts.client) {
        ++refusedFrames_;
        return;
    }
    ReadAnnouncement read = OpenAnnouncement(parts.client, std::string_view(*text).substr(newline + 1));
    if (!read.announcement || !read.announcement->isPrivate || read.announcement->at <= doorNewest_) {
        ++refusedFrames_;
        return;
    }
    doorNewest_ = read.announcement->at;
    if (seated) {
        doorEntry_ = std::move(read.announcement);
        ShowWatchers();
        return;
    }
    if (read.announcement->gone || (read.announcement->playing && !doorSearch_->watch) ||
        parts.client == clientId_)
        return; // not this table's turn; the search goes on until its time is up
    const DoorSearch search = std::move(*doorSearch_);
    doorSearch_.reset();
    doorTimer_.stop();
    doorAgain_.stop();
    invitation_ = search.invitation;
    if (search.watch) {
        link_->Unsubscribe(DoorFilter(search.door));
        StartWatching(parts.client, read.announcement->key);
        FollowLobby();
        return;
    }
    doorEntry_ = read.announcement;
    SitDown(parts.client, *read.announcement, SeatCodeOf(invitation_), search.name);
}

// ------------------------------------------------------------------ the match

void BrokerPeer::StartSession(SessionSetup setup, const std::string& table, const std::string& peer) {
    tableId_ = table;
    peerId_ = peer;
    waiting_.clear();
    sent_ = 0;
    fromPeer_.Reset();
    gapSinceMs_ = -1;
    session_ = std::make_unique<Session>(std::move(setup), table_, *this);
    tick_.start();
    session_->Start(NowMs());
}

void BrokerPeer::Pump() {
    if (pumping_)
        return;
    pumping_ = true;
    while (session_ && !session_->Ended() && !waiting_.empty()) {
        const uint8_t type = static_cast<uint8_t>(waiting_.front()[0]);
        if (session_->Holds(type))
            break;
        const std::string body = std::move(waiting_.front());
        waiting_.pop_front();
        session_->Receive(body, NowMs());
    }
    pumping_ = false;
    if (endedWhilePumping_)
        Retire(std::move(endedWhilePumping_));
}

void BrokerPeer::Tick() {
    if (!session_ || session_->Ended()) {
        tick_.stop();
        return;
    }
    if (downSinceMs_ >= 0) {
        // The session waits while the server is away, but not for ever.
        if (session_->Running() && clock_.elapsed() - downSinceMs_ >= longestOutageMs_)
            session_->Dropped("与服务器的连接中断了" +
                              (longestOutageMs_ >= 60000 ? std::to_string(longestOutageMs_ / 60000) + "分钟"
                                                         : std::to_string(longestOutageMs_ / 1000) + "秒") +
                              "以上，网络比赛结束。");
        return;
    }
    if (gapSinceMs_ >= 0 && NowMs() - gapSinceMs_ >= kLongestGapMs) {
        gapSinceMs_ = -1;
        fromPeer_.SkipGap();
        while (std::optional<std::string> body = fromPeer_.Take())
            waiting_.push_back(std::move(*body));
        Pump();
        if (!session_ || session_->Ended())
            return;
    }
    session_->Tick(NowMs());
}

void BrokerPeer::Send(const std::string& frame) {
    if (!link_ || frame.size() <= kFrameHeaderBytes)
        return;
    // The broker keeps messages apart; the length in front is the stream's.
    const std::string body = frame.substr(kFrameHeaderBytes);
    const bool greeting = TypeOfBody(body) == static_cast<uint8_t>(MessageType::Hello);
    // A host answers a guest that is still greeting in that guest's own inbox.
    const bool answer = session_ && session_->GetRole() == Role::Host && !session_->Running();
    const uint64_t number = ++sent_;
    std::string carried = body;
    if (Private()) {
        const bool host = session_ && session_->GetRole() == Role::Host;
        carried = CloseBox(matchKey_, host ? Writer::Host : Writer::Guest, number, body);
        if (greeting) {
            const Proof proof = GreetingProof(invitation_, conversation_, key_->Public(), peerKey_);
            carried.insert(0, reinterpret_cast<const char*>(proof.data()), proof.size());
        }
    }
    Publish(answer ? InboxTopic(peerId_, clientId_) : SeatTopic(tableId_, clientId_), carried, conversation_,
            number, greeting);
    // After the host's match and after every shot, spectators find the match as it stands.
    const auto type = static_cast<MessageType>(frame[kFrameHeaderBytes]);
    if (type == MessageType::Match || type == MessageType::ShotHash)
        PublishBoard();
}

void BrokerPeer::Post(std::function<void()> task) {
    QTimer::singleShot(0, this, std::move(task));
}

void BrokerPeer::Started() {
    if (tableOpen_) {
        Announce(); // the table is playing now
        for (const Greeting& greeting : greetings_)
            TurnAwayBusy(greeting);
        greetings_.clear();
    }
    FollowLobby();
    QTimer::singleShot(0, this, [this] { ShowWatchers(); });
    emit started();
}

void BrokerPeer::Ended(const Ending& ending) {
    tick_.stop();
    waiting_.clear();
    const bool host = session_ && session_->GetRole() == Role::Host;
    if (session_) {
        // The session goes once the tasks it posted have run, and never under
        // a message of its own still being handled (a message box it raised
        // runs its own event loop).
        if (pumping_)
            endedWhilePumping_ = std::move(session_);
        else
            Retire(std::move(session_));
    }
    if (!host && link_ && !tableId_.empty()) {
        link_->Unsubscribe(SeatTopic(tableId_, tableId_));
        if (Private())
            link_->Unsubscribe(DoorFilter(DoorName(invitation_)));
        else if (ending.wasPlaying)
            link_->Unsubscribe(LobbyTopic(tableId_));
    }
    if (!host) {
        invitation_.clear();
        doorEntry_.reset();
    }
    tableId_.clear();
    peerId_.clear();
    FollowLobby();
    if (host && !ending.wasPlaying && tableOpen_) {
        // Whoever was turned away, the table stays open, and the next greeting has its turn.
        if (!ending.notice.empty())
            emit hostingNote(QString::fromStdString(ending.notice));
        QTimer::singleShot(0, this, [this] { NextGreeting(); });
        return;
    }
    if (host)
        CloseTable();
    if (!ending.notice.empty())
        Notify(ending.notice);
    if (ending.wasPlaying)
        emit ended();
    else
        emit waitingOver();
}

// ------------------------------------------------------------------ watching

bool BrokerPeer::Watch(const std::string& tableId, QString* error) {
    if (!link_ || tableOpen_ || (session_ && !session_->Ended()) || spectator_ || !IsClientId(tableId) ||
        tableId == clientId_) {
        if (error)
            *error = QStringLiteral("现在无法观看这张球台。");
        return false;
    }
    const auto entry = lobby_.find(tableId);
    if (entry == lobby_.end() || entry->second.isPrivate) {
        if (error)
            *error = QStringLiteral("找不到这张球台。");
        return false;
    }
    invitation_.clear();
    StartWatching(tableId, entry->second.key);
    return true;
}

void BrokerPeer::StartWatching(const std::string& tableId, const PublicKey& hostKey) {
    watchHostKey_ = hostKey;
    watchGuestKey_.reset();
    watchGuest_.clear();
    watchBoardAt_ = 0;
    watchLastSequence_.clear();
    watchTable_ = tableId;
    spectator_ = std::make_unique<Spectator>(tableId, table_, [this](std::function<void()> task) {
        QTimer::singleShot(0, this, std::move(task));
    });
    link_->Subscribe(BoardTopic(tableId));
    link_->Subscribe(SeatFilter(tableId));
    SayPresence();
    presence_.start(presenceSeconds_ * 1000 / 3);
    emit started();
}

void BrokerPeer::SayPresence() {
    if (link_ && spectator_)
        link_->Publish(WatchTopic(watchTable_, clientId_), QByteArray("1"), true,
                       static_cast<uint32_t>(presenceSeconds_));
}

void BrokerPeer::StopWatching() {
    presence_.stop();
    if (!spectator_)
        return;
    if (link_) {
        link_->Publish(WatchTopic(watchTable_, clientId_), QByteArray(), true);
        link_->Unsubscribe(BoardTopic(watchTable_));
        link_->Unsubscribe(SeatFilter(watchTable_));
    }
    Retire(std::move(spectator_));
    watchTable_.clear();
    invitation_.clear();
    table_.ShowNetworkStatus("");
    emit ended();
}

void BrokerPeer::WatchedMatchOver() {
    if (!spectator_)
        return;
    StopWatching();
    Notify("您观看的网络比赛已经结束或中断，观看到此为止。");
}

void BrokerPeer::OnWatchedBoard(const QByteArray& payload) {
    // The board is the host's, signed; newer than the one before; the guest's key in front.
    const std::optional<OpenedFrame> opened = ReadSealedFrame(BoardTopic(watchTable_), View(payload));
    if (!opened || !SealHolds(*opened, watchHostKey_) || opened->frame.body.size() <= kPublicKeyBytes) {
        ++refusedFrames_;
        return;
    }
    if (opened->frame.sequence <= watchBoardAt_)
        return;
    std::string body = opened->frame.body;
    if (Private()) {
        std::optional<std::string> plain =
            OpenBox(DoorKeyOf(invitation_), Writer::Board, opened->frame.sequence, body);
        if (!plain || plain->size() <= kPublicKeyBytes) {
            ++refusedFrames_;
            return;
        }
        body = std::move(*plain);
    }
    watchBoardAt_ = opened->frame.sequence;
    PublicKey guestKey{};
    std::copy(body.begin(), body.begin() + kPublicKeyBytes, guestKey.begin());
    const std::string_view board = std::string_view(body).substr(kPublicKeyBytes);
    const ReadBoard read = DecodeBoard(board);
    if (!read.board || !KeyMayUseId(guestKey, read.board->guest))
        return;
    if (opened->frame.conversation != watchConversation_ || read.board->guest != watchGuest_)
        watchLastSequence_.clear(); // another match at this table
    watchGuestKey_ = guestKey;
    watchGuest_ = read.board->guest;
    watchConversation_ = opened->frame.conversation;
    if (Private())
        matchKey_ = MatchKeyOf(invitation_, watchConversation_, watchHostKey_, guestKey);
    const bool first = !spectator_->Watching();
    spectator_->OnBoard(board);
    if (first && spectator_->Watching())
        table_.ShowNetworkStatus("网络：观看中");
}

void BrokerPeer::OnWatchedSeat(const TopicParts& parts, const QByteArray& payload) {
    const PublicKey* key = parts.client == watchTable_                     ? &watchHostKey_
                           : watchGuestKey_ && parts.client == watchGuest_ ? &*watchGuestKey_
                                                                           : nullptr;
    if (!key)
        return; // not one of the players
    const std::optional<OpenedFrame> opened =
        ReadSealedFrame(SeatTopic(parts.table, parts.client), View(payload));
    if (!opened || opened->frame.conversation != watchConversation_ || !SealHolds(*opened, *key) ||
        opened->frame.body.size() > kMaxFrameBytes + kSecretBoxOverhead) {
        ++refusedFrames_;
        return;
    }
    uint64_t& last = watchLastSequence_[parts.client];
    if (opened->frame.sequence <= last)
        return; // seen already
    std::string body = opened->frame.body;
    if (Private()) {
        const Writer writer = parts.client == watchTable_ ? Writer::Host : Writer::Guest;
        std::optional<std::string> plain = OpenBox(matchKey_, writer, opened->frame.sequence, body);
        if (!plain) {
            ++refusedFrames_;
            return;
        }
        body = std::move(*plain);
    }
    last = opened->frame.sequence;
    spectator_->OnSeat(parts.client, body);
    if (TypeOfBody(body) == static_cast<uint8_t>(MessageType::Bye))
        WatchedMatchOver(); // one of the players left
}

// ------------------------------------------------------------------ this machine

void BrokerPeer::Leave(ByeReason reason) {
    StopWatching();
    if (!session_ || session_->Ended()) {
        CloseTable();
        return;
    }
    session_->Leave(reason);
}

bool BrokerPeer::NetworkMatchRunning() {
    return spectator_ || (session_ && session_->Running());
}

bool BrokerPeer::LocalPlayerAtTable() {
    if (spectator_)
        return false; // a spectator's keys and clicks reach nobody
    return !session_ || session_->LocalPlayerAtTable();
}

void BrokerPeer::AimChanged(bool turned) {
    if (session_)
        session_->LocalAimChanged(NowMs(), turned);
}

void BrokerPeer::StrokeStarting() {
    strokeInProgress_ = true;
    if (spectator_ && dealStart_) {
        dealStart_();
        dealing_ = true;
    }
    if (session_ && session_->Running()) {
        if (dealStart_) {
            dealStart_();
            dealing_ = true;
        }
        session_->LocalStrokeStarting();
    }
}

void BrokerPeer::StrokeEnded() {
    strokeInProgress_ = false;
    if (dealing_) {
        dealing_ = false;
        if (dealStop_)
            dealStop_();
    }
    if (session_)
        session_->ShotEnded();
    if (spectator_)
        spectator_->ShotEnded();
    QTimer::singleShot(0, this, [this] {
        Pump();
        FlushNotices();
    });
}

void BrokerPeer::CueBallPlaced(float x, float y) {
    if (session_)
        session_->LocalCueBallPlaced(x, y);
}

// ------------------------------------------------------------------ notices

void BrokerPeer::Notify(const std::string& text) {
    if (text.empty())
        return;
    notices_.push_back(text);
    QTimer::singleShot(0, this, [this] { FlushNotices(); });
}

void BrokerPeer::FlushNotices() {
    while (!strokeInProgress_ && !notices_.empty()) {
        const std::string text = notices_.front();
        notices_.pop_front();
        if (noticeSink_)
            noticeSink_(text);
        else
            TheScreen().MessageBox(text, "网上对局", MessageIcon::Exclamation, MessageButtons::Ok);
    }
}

} // namespace pool::net

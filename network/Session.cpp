#include "network/Session.h"

#include <type_traits>
#include <utility>
#include <variant>

#include "network/Fingerprint.h"
#include "rules/Seats.h"

namespace pool::net {

namespace {

constexpr const char* kGoesOnHere = "比赛在本机继续，可以存储。";

std::string RefusalNotice(RefuseReason reason) {
    switch (reason) {
    case RefuseReason::WrongCode:
        return "加入码不对，主机拒绝了连接。";
    case RefuseReason::TooManyCodes:
        return "加入码错了太多次，主机不再接受从这台电脑加入。";
    case RefuseReason::WrongVersion:
        return "双方的游戏版本不同，无法一起比赛。";
    case RefuseReason::WrongPhysics:
        return "双方游戏的台球计算结果不一致（版本不同），无法一起比赛。";
    case RefuseReason::Busy:
        return "主机已经有对手了。";
    case RefuseReason::BadName:
        return "主机不接受这个名字：名字要一到六个字，不能含引号或控制字符，也不能是电脑玩家的名字。";
    }
    return "主机拒绝了连接。";
}

// What the waiting host's notice says of a try it refused.
std::string RefusedTryText(RefuseReason reason) {
    switch (reason) {
    case RefuseReason::WrongCode:
        return "加入码不对";
    case RefuseReason::TooManyCodes:
        return "这个地址的加入码已错" + std::to_string(kWrongCodesPerAddress) + "次，不再接受它的尝试";
    case RefuseReason::WrongVersion:
    case RefuseReason::WrongPhysics:
        return "对方的游戏版本不同";
    case RefuseReason::BadName:
        return "对方的名字无法使用";
    case RefuseReason::Busy:
        break;
    }
    return "主机已经有对手了";
}

} // namespace

bool AnswersPushOut(PushOutAnswer answer, PushOut question) {
    switch (answer) {
    case PushOutAnswer::Declare:
    case PushOutAnswer::Decline:
        return question == PushOut::Available;
    case PushOutAnswer::Shoot:
    case PushOutAnswer::HandBack:
        return question == PushOut::Choosing;
    }
    return false;
}

PushOutAnswer PushOutAnswerOf(PushOut question, bool yes) {
    if (question == PushOut::Choosing)
        return yes ? PushOutAnswer::Shoot : PushOutAnswer::HandBack;
    return yes ? PushOutAnswer::Declare : PushOutAnswer::Decline;
}

Session::Session(SessionSetup setup, MatchTable& table, SessionListener& listener)
    : setup_(std::move(setup)), table_(table), listener_(listener) {}

Session::~Session() {
    *alive_ = false;
}

// ------------------------------------------------------------------ helpers

bool Session::PeerAtTable() {
    return table_.ShooterIsA() != LocalIsA();
}

bool Session::LocalAtTable() {
    return table_.ShooterIsA() == LocalIsA();
}

bool Session::LocalPlayerAtTable() const {
    if (!Running())
        return true;
    return state_ == State::Agreed && table_.ShooterIsA() == LocalIsA() && !PushOutQuestionStands();
}

bool Session::PushOutQuestionStands() const {
    const PushOut push = table_.PushOutState();
    return push == PushOut::Available || push == PushOut::Choosing;
}

std::string Session::MatchReplacementRefusal() const {
    if (!Running())
        return {};
    if (setup_.role == Role::Guest)
        return "网络对局中，新游戏和载入进度由主机一方决定。";
    if (state_ == State::Shot)
        return "球还在滚动，请等这一杆打完。";
    return {};
}

void Session::SendMessage(const Message& message) {
    const std::optional<std::string> frame = EncodeFrame(message);
    if (!frame)
        return; // the callers only build messages that pass
    listener_.Send(*frame);
    lastSentMs_ = nowMs_;
}

void Session::ShowStatus() {
    if (!Running()) {
        shownStatus_.clear();
        table_.ShowNetworkStatus("");
        return;
    }
    std::string text = resyncs_ == 0 ? "网络：连线中" : "网络：校正" + std::to_string(resyncs_) + "次";
    // The other player is answering a push-out question on their machine.
    if (state_ == State::Agreed && PeerAtTable() && PushOutQuestionStands())
        text = table_.PushOutState() == PushOut::Available ? "网络：对方在考虑是否推杆"
                                                           : "网络：对方在选择由谁击球";
    shownStatus_ = text;
    table_.ShowNetworkStatus(text);
}

void Session::End(EndReason reason, std::string notice) {
    if (state_ == State::Ended)
        return;
    const bool wasPlaying = started_;
    state_ = State::Ended;
    aimWaiting_ = false;
    if (wasPlaying) {
        shownStatus_.clear();
        table_.ShowNetworkStatus("");
    }
    listener_.Ended(Ending{reason, wasPlaying, std::move(notice)});
}

void Session::Fault(const std::string& what) {
    if (state_ == State::Ended)
        return;
    SendMessage(Bye{ByeReason::Fault});
    std::string notice = "收到了有误的网络消息（" + what + "），网络连接已断开。";
    if (started_)
        notice += kGoesOnHere;
    End(EndReason::Fault, std::move(notice));
}

void Session::OutOfTurn(const char* what) {
    Fault(std::string("对方不该在这时") + what);
}

bool Session::Stale(uint32_t generation) const {
    return setup_.role == Role::Host && generation < generation_;
}

bool Session::CurrentGeneration(uint32_t generation, const char* what) {
    if (generation == generation_)
        return true;
    OutOfTurn(what);
    return false;
}

// ------------------------------------------------------------------ transport

void Session::Start(int64_t nowMs) {
    nowMs_ = lastReceivedMs_ = startMs_ = floodWindowMs_ = nowMs;
    if (setup_.role == Role::Guest)
        SendMessage(Hello{kProtocolVersion, setup_.physics, setup_.code, setup_.name});
}

bool Session::Holds(uint8_t type) const {
    return type == static_cast<uint8_t>(MessageType::Match) && state_ == State::Shot;
}

void Session::StreamBroken(const std::string& what) {
    Fault(what);
}

void Session::Dropped(const std::string& why) {
    if (state_ == State::Ended)
        return;
    if (!started_) {
        End(setup_.role == Role::Guest ? EndReason::Dropped : EndReason::RefusedGuest,
            setup_.role == Role::Guest ? "与主机的连接中断了。" : "");
        return;
    }
    End(EndReason::Dropped, why + kGoesOnHere);
}

void Session::Tick(int64_t nowMs) {
    nowMs_ = nowMs;
    if (state_ == State::Ended)
        return;
    if (nowMs - lastReceivedMs_ >= kSilenceLimitMs) {
        if (!started_) {
            End(setup_.role == Role::Guest ? EndReason::Silence : EndReason::RefusedGuest,
                setup_.role == Role::Guest ? "主机没有响应。" : "");
            return;
        }
        End(EndReason::Silence, std::string("对方已经10秒没有响应，网络连接已断开。") + kGoesOnHere);
        return;
    }
    if (setup_.role == Role::Host && state_ == State::Greeting && setup_.gate) {
        if (waitingHello_) {
            if (setup_.gate->Ready(nowMs)) {
                const Hello hello = std::move(*waitingHello_);
                waitingHello_.reset();
                Answer(hello);
                if (state_ == State::Ended)
                    return;
            }
        } else if (nowMs - startMs_ >= kGreetingLimitMs) {
            // Whatever else it sent, a connection that names no code in time holds no seat.
            setup_.gate->CountRefusal();
            RefusedTry("连接后" + std::to_string(kGreetingLimitMs / 1000) + "秒内没有报上加入码");
            return;
        }
    }
    if (aimWaiting_ && nowMs - lastAimSentMs_ >= kAimIntervalMs)
        SendAim(nowMs);
    if (nowMs - lastSentMs_ >= kHeartbeatMs)
        SendMessage(Ping{});
}

void Session::Receive(std::string_view body, int64_t nowMs) {
    nowMs_ = lastReceivedMs_ = nowMs;
    if (state_ == State::Ended || Flooded())
        return;
    Decoded decoded = DecodeBody(body);
    if (!decoded.message) {
        Fault(decoded.error);
        return;
    }
    std::visit(
        [this](const auto& m) {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, Hello>)
                OnHello(m);
            else if constexpr (std::is_same_v<T, Welcome>)
                OnWelcome(m);
            else if constexpr (std::is_same_v<T, Refuse>)
                OnRefuse(m);
            else if constexpr (std::is_same_v<T, Match>)
                OnMatch(m);
            else if constexpr (std::is_same_v<T, Aim>)
                OnAim(m);
            else if constexpr (std::is_same_v<T, Stroke>)
                OnStroke(m);
            else if constexpr (std::is_same_v<T, Place>)
                OnPlace(m);
            else if constexpr (std::is_same_v<T, ShotHash>)
                OnShotHash(m);
            else if constexpr (std::is_same_v<T, Rack>)
                OnRack(m);
            else if constexpr (std::is_same_v<T, Bye>)
                OnBye(m);
            else if constexpr (std::is_same_v<T, PushOutChoice>)
                OnPushOutChoice(m);
            // A ping only shows the other side is there.
        },
        *decoded.message);
}

bool Session::Flooded() {
    if (nowMs_ - floodWindowMs_ >= 1000) {
        floodWindowMs_ = nowMs_;
        floodCount_ = 0;
    }
    if (++floodCount_ <= kMaxMessagesPerSecond)
        return false;
    SendMessage(Bye{ByeReason::Flood});
    std::string notice = "对方一秒内发来了" + std::to_string(kMaxMessagesPerSecond) +
                         "条以上的网络消息，远多于游戏所需，网络连接已断开。";
    if (started_)
        notice += kGoesOnHere;
    else if (setup_.role == Role::Host)
        notice.clear(); // a stranger at the door: the host goes on waiting
    End(started_ || setup_.role == Role::Guest ? EndReason::Flood : EndReason::RefusedGuest,
        std::move(notice));
    return true;
}

// ------------------------------------------------------------------ greeting

void Session::OnHello(const Hello& m) {
    if (setup_.role != Role::Host || state_ != State::Greeting || !setup_.gate || waitingHello_) {
        OutOfTurn("打招呼");
        return;
    }
    // Tries are looked at one a second; a blocked address is answered at once.
    if (!setup_.gate->Ready(nowMs_) && !setup_.gate->Blocked(setup_.address)) {
        waitingHello_ = m;
        return;
    }
    Answer(m);
}

void Session::RefusedTry(const std::string& what) {
    End(EndReason::RefusedGuest,
        "已拒绝" + std::to_string(setup_.gate->Refusals()) + "次加入尝试（最近一次：" + what + "）。");
}

void Session::Answer(const Hello& m) {
    const HostGate::Answer answer = setup_.gate->Check(m, setup_.physics, setup_.address, nowMs_);
    if (answer.verdict != HostGate::Verdict::Accept) {
        SendMessage(Refuse{answer.reason});
        RefusedTry(RefusedTryText(answer.reason));
        return;
    }
    peerName_ = m.name;
    SendMessage(Welcome{kProtocolVersion, setup_.physics, setup_.name});
    started_ = true;
    // The host is player one and breaks; a match interrupted before goes on.
    const bool resume = setup_.resume && table_.MatchToGoOn();
    if (!resume)
        table_.NewMatch(setup_.name, peerName_);
    listener_.Started();
    if (state_ == State::Ended)
        return;
    SendMatch(resume);
    ShowStatus();
}

void Session::OnWelcome(const Welcome& m) {
    if (setup_.role != Role::Guest || state_ != State::Greeting) {
        OutOfTurn("应答");
        return;
    }
    if (m.version != kProtocolVersion || m.physics != setup_.physics) {
        End(EndReason::Refused, RefusalNotice(m.version != kProtocolVersion ? RefuseReason::WrongVersion
                                                                            : RefuseReason::WrongPhysics));
        return;
    }
    peerName_ = m.name;
    state_ = State::WaitingForMatch;
    started_ = true;
    listener_.Started();
    ShowStatus();
}

void Session::OnRefuse(const Refuse& m) {
    if (setup_.role != Role::Guest || state_ != State::Greeting) {
        OutOfTurn("拒绝");
        return;
    }
    End(EndReason::Refused, RefusalNotice(m.reason));
}

// ------------------------------------------------------------------ the match

void Session::SendMatch(bool restoreHere) {
    const ProgressRecord own = table_.Record();
    const MatchRulesRecord ownRules = table_.Rules();
    const std::optional<std::string> text = WriteMatchText(own, ownRules);
    const MatchReadResult read = text ? ReadMatchText(*text) : MatchReadResult{};
    if (!read.record) {
        // Only a name can keep the match from being written; what is written
        // and not read back is the match's own fault, told with its line.
        SendMessage(Bye{ByeReason::NoAgreement});
        End(EndReason::CannotSend,
            (text ? "这场比赛的资料无法读回（第" + std::to_string(read.error.line) +
                        "行），无法发给对方，网络连接已断开。"
                  : std::string("球员名称中含有无法传送的字符，无法把比赛发给对方，网络连接已断开。")) +
                kGoesOnHere);
        return;
    }
    // Both tables go on from the text that travels, to the last bit.
    if (restoreHere) {
        table_.CommitRules(read.rules);
        table_.Correct(*read.record); // the log of the shots before stays
    } else if (*read.record != own || read.rules != ownRules) {
        table_.CommitRules(read.rules);
        table_.Commit(*read.record);
    }
    RackDeck& deck = table_.Deck();
    if (deck.Left() < kBallCount)
        deck.Replace(table_.DrawRackFrames());
    ++generation_;
    shot_ = 0;
    const Match match{generation_, deck.Front(), *text, *read.record, read.rules};
    const std::optional<std::string> frame = EncodeFrame(match);
    if (!frame) {
        SendMessage(Bye{ByeReason::NoAgreement});
        End(EndReason::CannotSend,
            std::string("这场比赛的资料太大，无法发给对方，网络连接已断开。") + kGoesOnHere);
        return;
    }
    listener_.Send(*frame);
    lastSentMs_ = nowMs_;
    localHash_ = MatchHash(table_.Record(), table_.Rules());
    peerHash_.reset();
    aimWaiting_ = false;
    state_ = State::Settling;
}

void Session::OnMatch(const Match& m) {
    if (setup_.role != Role::Guest || m.generation <= generation_) {
        OutOfTurn("发来比赛");
        return;
    }
    // Checked whole by the decoder with the progress file's reader.
    // The table, game and rack travel with the match; they go first, so the
    // match is drawn as what it is.
    if (state_ == State::WaitingForMatch && generation_ == 0) {
        table_.CommitRules(m.rules);
        table_.Restore(m.record); // joining
    } else if (state_ == State::WaitingForMatch) {
        table_.CommitRules(m.rules);
        table_.Correct(m.record); // the difference this side saw after its last shot
    } else if (state_ == State::Agreed || state_ == State::Settling) {
        // Between shots: the host's player started or loaded another match.
        table_.CommitRules(m.rules);
        table_.Restore(m.record);
        listener_.Note("主机一方换了一场比赛（新游戏或载入进度），请继续比赛。");
    } else {
        OutOfTurn("发来比赛");
        return;
    }
    table_.Deck().Replace(m.next);
    generation_ = m.generation;
    shot_ = 0;
    const uint64_t hash = MatchHash(table_.Record(), table_.Rules());
    SendMessage(ShotHash{generation_, 0, hash});
    shot_ = 1;
    localHash_.reset();
    peerHash_.reset();
    aimWaiting_ = false;
    state_ = State::Agreed;
    AskPushOutHere();
}

void Session::LocalMatchReplaced() {
    if (!Running() || setup_.role != Role::Host || state_ == State::Shot)
        return;
    if (ComputerLevelOfName(table_.Record().PlayerBName)) {
        // A match against the computer is played at one keyboard.
        SendMessage(Bye{ByeReason::Disconnect});
        End(EndReason::LeftHere, "与电脑的比赛只能在本机进行，网络连接已断开。");
        return;
    }
    SendMatch(false);
}

// ------------------------------------------------------------------ turns

void Session::OnAim(const Aim& m) {
    if (Stale(m.generation))
        return;
    if (!CurrentGeneration(m.generation, "瞄准"))
        return;
    if (state_ != State::Agreed || !PeerAtTable()) {
        OutOfTurn("瞄准");
        return;
    }
    aimsReceivedMs_.push_back(nowMs_);
    if (aimsReceivedMs_.size() > kMaxAimsPerSecond) {
        aimsReceivedMs_.pop_front();
        if (nowMs_ - aimsReceivedMs_.front() < 1000) {
            Fault("瞄准消息太频繁");
            return;
        }
    }
    table_.ShowAim(m);
}

void Session::OnStroke(const Stroke& m) {
    if (Stale(m.generation))
        return;
    if (!CurrentGeneration(m.generation, "击球"))
        return;
    // A push-out question is answered before the next stroke.
    if (state_ != State::Agreed || !PeerAtTable() || m.shot != shot_ || table_.ShotRunning() ||
        PushOutQuestionStands()) {
        OutOfTurn("击球");
        return;
    }
    state_ = State::Shot;
    // The drawn shot starts from the event loop, never inside the pass of
    // events that brought the stroke.
    listener_.Post([alive = std::weak_ptr<bool>(alive_), table = &table_, m] {
        if (alive.lock())
            table->PlayStroke(m);
    });
}

void Session::OnPlace(const Place& m) {
    if (Stale(m.generation))
        return;
    if (!CurrentGeneration(m.generation, "放置白球"))
        return;
    if (state_ != State::Agreed || !PeerAtTable() || PushOutQuestionStands()) {
        OutOfTurn("放置白球");
        return;
    }
    if (!table_.MayPlaceCueBall(m.x, m.y)) {
        Fault("白球放在了规则不允许的地方");
        return;
    }
    table_.PlaceCueBall(m.x, m.y);
}

void Session::OnPushOutChoice(const PushOutChoice& m) {
    if (Stale(m.generation))
        return;
    if (!CurrentGeneration(m.generation, "选择推杆"))
        return;
    // Only the player at the table answers, once, the question that stands.
    if (state_ != State::Agreed || !PeerAtTable() || m.shot != shot_ || table_.ShotRunning() ||
        !AnswersPushOut(m.answer, table_.PushOutState())) {
        OutOfTurn("选择推杆");
        return;
    }
    TakePushOutAnswer(m.answer);
}

void Session::OnRack(const Rack& m) {
    if (setup_.role != Role::Guest) {
        OutOfTurn("发来球的花色");
        return;
    }
    if (!CurrentGeneration(m.generation, "发来球的花色"))
        return;
    if ((state_ != State::Shot && state_ != State::Settling) || !table_.Deck().Add(m.next))
        OutOfTurn("发来球的花色");
}

void Session::OnShotHash(const ShotHash& m) {
    if (Stale(m.generation))
        return;
    if (!CurrentGeneration(m.generation, "报告结果"))
        return;
    if ((state_ != State::Shot && state_ != State::Settling) || m.shot != shot_ || peerHash_) {
        OutOfTurn("报告结果");
        return;
    }
    peerHash_ = m.hash;
    if (state_ == State::Settling)
        Compare();
}

void Session::OnBye(const Bye& m) {
    const char* what = "对方断开了网络连接。";
    EndReason reason = EndReason::PeerLeft;
    switch (m.reason) {
    case ByeReason::Disconnect:
        break;
    case ByeReason::WindowClosed:
        what = "对方关闭了游戏窗口，网络连接已断开。";
        reason = EndReason::PeerClosed;
        break;
    case ByeReason::Fault:
        what = "对方收到了有误的网络消息，断开了连接。";
        reason = EndReason::PeerFault;
        break;
    case ByeReason::NoAgreement:
        what = "两台电脑上的比赛无法保持一致，网络连接已断开。";
        reason = EndReason::NoAgreement;
        break;
    case ByeReason::Flood:
        what = "对方收到的网络消息太多太快，断开了连接。";
        reason = EndReason::PeerFault;
        break;
    }
    End(reason, started_ ? std::string(what) + kGoesOnHere : std::string(what));
}

void Session::Compare() {
    if (!localHash_ || !peerHash_)
        return;
    if (*localHash_ == *peerHash_) {
        ++shot_;
        localHash_.reset();
        peerHash_.reset();
        state_ = State::Agreed;
        AskPushOutHere();
        return;
    }
    if (shot_ == 0) {
        // The match text itself came out differently: nothing to fall back on.
        SendMessage(Bye{ByeReason::NoAgreement});
        End(EndReason::NoAgreement,
            std::string("两台电脑上的比赛无法保持一致，网络连接已断开。") + kGoesOnHere);
        return;
    }
    if (resyncs_ >= kMaxCorrections) {
        // Both sides count the same differences and stop at the same one.
        SendMessage(Bye{ByeReason::NoAgreement});
        End(EndReason::NoAgreement, "两台电脑上的比赛校正了" + std::to_string(kMaxCorrections) +
                                        "次仍然不一致，网络连接已断开。" + kGoesOnHere);
        return;
    }
    ++resyncs_;
    ShowStatus();
    if (setup_.role == Role::Host) {
        SendMatch(true);
    } else {
        localHash_.reset();
        peerHash_.reset();
        state_ = State::WaitingForMatch;
    }
}

// ------------------------------------------------------------------ this side

void Session::SendAim(int64_t nowMs) {
    Aim aim = table_.LocalAim();
    aim.generation = generation_;
    aim.turned = aimTurned_;
    SendMessage(aim);
    lastAimSentMs_ = nowMs;
    aimWaiting_ = false;
    aimTurned_ = false;
}

void Session::LocalAimChanged(int64_t nowMs, bool turned) {
    nowMs_ = nowMs;
    if (!Running() || state_ != State::Agreed || !LocalAtTable())
        return;
    aimWaiting_ = true;
    aimTurned_ = aimTurned_ || turned;
    if (nowMs - lastAimSentMs_ >= kAimIntervalMs)
        SendAim(nowMs);
}

void Session::LocalStrokeStarting() {
    if (!Running() || state_ != State::Agreed || !LocalAtTable())
        return; // the other side's stroke, played here, or no match to share
    Stroke stroke = table_.LocalStroke();
    stroke.generation = generation_;
    stroke.shot = shot_;
    aimWaiting_ = false; // the stroke carries the aim
    aimTurned_ = false;
    SendMessage(stroke);
    state_ = State::Shot;
}

void Session::ShotEnded() {
    if (state_ != State::Shot)
        return;
    if (setup_.role == Role::Host && table_.Deck().Left() < kBallCount) {
        // The shot ended a round: the frames of the rack after the next one.
        RackDeck& deck = table_.Deck();
        deck.Replace(table_.DrawRackFrames());
        SendMessage(Rack{generation_, deck.Front()});
    }
    localHash_ = MatchHash(table_.Record(), table_.Rules());
    SendMessage(ShotHash{generation_, shot_, *localHash_});
    state_ = State::Settling;
    Compare();
}

void Session::LocalCueBallPlaced(float x, float y) {
    if (!Running() || state_ != State::Agreed || !LocalAtTable())
        return;
    SendMessage(Place{generation_, x, y});
}

// ------------------------------------------------------------------ the push-out

void Session::AskPushOutHere() {
    // The status says when the other player is the one answering, and stops
    // saying it once the answer is in.
    const bool peerAnswers = PeerAtTable() && PushOutQuestionStands();
    if (peerAnswers || shownStatus_.find("对方在") != std::string::npos)
        ShowStatus();
    if (askPosted_ || !Running() || state_ != State::Agreed || !LocalAtTable() || !PushOutQuestionStands())
        return;
    askPosted_ = true;
    // The box opens from the event loop, never inside the handling of the
    // message that settled the shot.
    listener_.Post([alive = std::weak_ptr<bool>(alive_), this, table = &table_, present = table_.Presence(),
                    generation = generation_, shot = shot_] {
        if (!alive.lock())
            return;
        askPosted_ = false;
        const PushOut question = table->PushOutState();
        if (!AskingStill(generation, shot, question))
            return;
        const bool yes = table->AskPushOut(question);
        const PushOutAnswer answer = PushOutAnswerOf(question, yes);
        // The session may have ended or gone, or the match moved on, while the player thought.
        if (alive.lock() && AskingStill(generation, shot, question)) {
            SendMessage(PushOutChoice{generation_, shot_, answer});
            TakePushOutAnswer(answer);
            return;
        }
        // Without the network match, the match goes on at this keyboard with the answer.
        if ((!alive.lock() || Ended()) && present.lock() && table->PushOutState() == question)
            table->AnswerPushOut(answer);
    });
}

bool Session::AskingStill(uint32_t generation, uint32_t shot, PushOut question) const {
    return Running() && state_ == State::Agreed && generation_ == generation && shot_ == shot &&
           table_.ShooterIsA() == LocalIsA() &&
           (question == PushOut::Available || question == PushOut::Choosing) &&
           table_.PushOutState() == question;
}

void Session::TakePushOutAnswer(PushOutAnswer answer) {
    table_.AnswerPushOut(answer);
    localHash_ = MatchHash(table_.Record(), table_.Rules());
    SendMessage(ShotHash{generation_, shot_, *localHash_});
    state_ = State::Settling;
    Compare();
}

void Session::Leave(ByeReason reason) {
    if (state_ == State::Ended)
        return;
    SendMessage(Bye{reason});
    End(EndReason::LeftHere, started_ ? std::string("网络连接已断开。") + kGoesOnHere : std::string());
}

void Session::TurnAway(RefuseReason reason) {
    if (setup_.role != Role::Host || state_ != State::Greeting)
        return;
    SendMessage(Refuse{reason});
    End(EndReason::RefusedGuest, "");
}

} // namespace pool::net

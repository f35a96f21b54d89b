#pragma once
// One machine of a network match inside a test process: its own match and
// window model (swapped in for the program-wide ones while it works), its own
// game table, and its side of the network through the game server.
#include <functional>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "assets/DeskPictures.h"
#include "network/GameTable.h"
#include "network/Seat.h"
#include "network/Session.h"
#include "network/qt/BrokerPeer.h"
#include "platform/Desk.h"
#include "table/GameState.h"
#include "window/Keyboard.h"

namespace pool::test {

class BrokerMachine final : public net::MatchTable {
  public:
    BrokerMachine() : table_([] { pool::PlayStroke(); }), peer(*this) {
        match = GameState{};
        window = Desk{};
        LoadDeskPictures(window);
        peer.SetDealing([this] { table_.DealRacks(); }, [this] { table_.StopDealing(); });
        peer.SetNoticeSink([this](const std::string& text) { notices.push_back(text); });
    }

    // The program-wide match and model are this machine's until Leave.
    void Enter() {
        if (depth_++ > 0)
            return;
        std::swap(game, match);
        std::swap(desk, window);
        SetSeatWatcher(&peer);
    }
    void Leave() {
        if (--depth_ > 0)
            return;
        SetSeatWatcher(nullptr);
        std::swap(game, match);
        std::swap(desk, window);
    }
    template <typename F> auto In(F f) {
        Enter();
        if constexpr (std::is_void_v<decltype(f())>) {
            f();
            Leave();
        } else {
            auto result = f();
            Leave();
            return result;
        }
    }

    bool MatchToGoOn() override {
        return In([&] { return table_.MatchToGoOn(); });
    }
    bool ShotRunning() override {
        return In([&] { return table_.ShotRunning(); });
    }
    bool ShooterIsA() override {
        return In([&] { return table_.ShooterIsA(); });
    }
    bool MayPlaceCueBall(float x, float y) override {
        return In([&] { return table_.MayPlaceCueBall(x, y); });
    }
    ProgressRecord Record() override {
        return In([&] { return table_.Record(); });
    }
    MatchRulesRecord Rules() override {
        return In([&] { return table_.Rules(); });
    }
    void CommitRules(const MatchRulesRecord& r) override {
        In([&] { table_.CommitRules(r); });
    }
    void Restore(const ProgressRecord& r) override {
        In([&] { table_.Restore(r); });
    }
    void RestoreWatched(const ProgressRecord& r) override {
        In([&] { table_.RestoreWatched(r); });
    }
    void Correct(const ProgressRecord& r) override {
        In([&] { table_.Correct(r); });
    }
    void Commit(const ProgressRecord& r) override {
        In([&] { table_.Commit(r); });
    }
    void NewMatch(const std::string& a, const std::string& b) override {
        In([&] { table_.NewMatch(a, b); });
    }
    net::Aim LocalAim() override {
        return In([&] { return table_.LocalAim(); });
    }
    net::Stroke LocalStroke() override {
        return In([&] { return table_.LocalStroke(); });
    }
    void ShowAim(const net::Aim& aim) override {
        In([&] { table_.ShowAim(aim); });
    }
    void PlaceCueBall(float x, float y) override {
        In([&] { table_.PlaceCueBall(x, y); });
    }
    void PlayStroke(const net::Stroke& s) override {
        ++strokesPlayed;
        In([&] { table_.PlayStroke(s); });
    }
    void ShowNetworkStatus(const std::string& text) override {
        In([&] { table_.ShowNetworkStatus(text); });
    }
    net::RackDeck& Deck() override { return table_.Deck(); }
    net::RackFrames DrawRackFrames() override {
        return In([&] { return table_.DrawRackFrames(); });
    }
    PushOut PushOutState() override {
        return In([&] { return table_.PushOutState(); });
    }
    bool AskPushOut(PushOut question) override {
        ++questionsAsked;
        return In([&] { return table_.AskPushOut(question); });
    }
    void AnswerPushOut(net::PushOutAnswer answer) override {
        ++pushOutAnswers;
        In([&] { table_.AnswerPushOut(answer); });
    }

    // The player at this machine's keyboard.
    void Keys(std::initializer_list<int> keys) {
        In([&] {
            for (int key : keys) {
                KeyDown(key);
                KeyUp(key);
            }
        });
    }
    void Strike(double power) {
        In([&] {
            game.PowerValue = power;
            game.KeyPhase = "Hit";
            KeyDown(kKeyEnter);
        });
    }
    void Click(double x, double y) {
        In([&] { PressTableHere(x, y); });
    }

    net::Session* session() const { return peer.CurrentSession(); }
    bool Agreed() const { return session() && session()->Agreed(); }

    GameState match;
    Desk window;

  private:
    net::GameTable table_;
    int depth_ = 0;

  public:
    net::BrokerPeer peer;
    std::vector<std::string> notices;
    int strokesPlayed = 0;
    int questionsAsked = 0; // push-out questions put to this machine's player
    int pushOutAnswers = 0; // push-out answers this table took, its own or another's
};

} // namespace pool::test

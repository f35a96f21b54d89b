#pragma once
// The program-wide match as a network session plays it.

#include <functional>
#include <memory>

#include "network/RackDeck.h"
#include "network/Session.h"

namespace pool::net {

class GameTable final : public MatchTable {
  public:
    // `playStroke` plays the stroke that the match's values describe, as the
    // Enter key does (the window's stroke, with its hooks).
    explicit GameTable(std::function<void()> playStroke);
    ~GameTable() override;

    // From the start of a stroke to its end, racks take the deck's frames.
    void DealRacks();
    void StopDealing();

    bool MatchToGoOn() override;
    bool ShotRunning() override;
    bool ShooterIsA() override;
    bool MayPlaceCueBall(float x, float y) override;
    ProgressRecord Record() override;
    MatchRulesRecord Rules() override;
    void CommitRules(const MatchRulesRecord& rules) override;
    void Restore(const ProgressRecord& record) override;
    void RestoreWatched(const ProgressRecord& record) override;
    void Correct(const ProgressRecord& record) override;
    void Commit(const ProgressRecord& record) override;
    void NewMatch(const std::string& playerA, const std::string& playerB) override;
    Aim LocalAim() override;
    Stroke LocalStroke() override;
    void ShowAim(const Aim& aim) override;
    void PlaceCueBall(float x, float y) override;
    void PlayStroke(const Stroke& stroke) override;
    void ShowNetworkStatus(const std::string& text) override;
    RackDeck& Deck() override { return deck_; }
    RackFrames DrawRackFrames() override;
    PushOut PushOutState() override;
    bool AskPushOut(PushOut question) override;
    void AnswerPushOut(PushOutAnswer answer) override;

  private:
    Screen& PlainScreen();

    std::function<void()> playStroke_;
    RackDeck deck_;
    std::unique_ptr<DealingScreen> dealing_;
};

} // namespace pool::net

#pragma once
// A screen for tests: records every message box, repaint and cursor change,
// and answers questions from a script (then "No" once the script runs out).

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/Screen.h"

namespace pool::test {

struct RecordedMessage {
    std::string text;
    std::string title;
    MessageIcon icon;
    MessageButtons buttons;
};

class RecordingScreen final : public Screen {
  public:
    RecordingScreen() { SetScreen(this); }
    ~RecordingScreen() override { SetScreen(nullptr); }
    RecordingScreen(const RecordingScreen&) = delete;
    RecordingScreen& operator=(const RecordingScreen&) = delete;

    MessageAnswer MessageBox(const std::string& text, const std::string& title, MessageIcon icon,
                             MessageButtons buttons) override {
        messages.push_back({text, title, icon, buttons});
        if (buttons == MessageButtons::Ok)
            return MessageAnswer::Ok;
        if (answers.empty())
            return MessageAnswer::No;
        const MessageAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void PassEvents() override {
        ++eventPasses;
        if (onEventPass)
            onEventPass();
    }
    void WaitForNextStep() override { ++stepWaits; }
    void Repaint(RepaintArea area) override { repaints.push_back(area); }
    void SetTableCursor(bool placementCursor) override { cursorPlacing.push_back(placementCursor); }
    double Random() override {
        if (randoms.empty())
            return 0.5;
        const double r = randoms.front();
        randoms.pop_front();
        return r;
    }
    void SeedRandomFromClock() override { ++seeds; }

    std::deque<MessageAnswer> answers; // answers to Yes/No questions, in order
    std::deque<double> randoms;        // values Random() returns, then 0.5
    std::vector<RecordedMessage> messages;
    std::vector<RepaintArea> repaints;
    std::vector<bool> cursorPlacing;
    int eventPasses = 0;
    int stepWaits = 0;
    int seeds = 0;
    // Runs inside every event pass, to play a handler in the middle of a shot.
    std::function<void()> onEventPass;
};

} // namespace pool::test

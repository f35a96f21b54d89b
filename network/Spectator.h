#pragma once
// Watching a match at the game server: the match as it stands when the
// spectator arrives (the host's board: its match as a progress file, checked
// like a loaded one), then every aim, placement, stroke and push-out answer
// of the two players as they play, on the spectator's own table. A spectator never sends
// anything to the players; what it receives from anyone but the two players
// is dropped, and anything out of order waits for the next board.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "network/Protocol.h"
#include "network/Session.h"

namespace pool::net {

// The host's board after a shot: who its opponent is, the last shot agreed,
// and the match as the host sent it.
struct Board {
    std::string guest; // the opponent's client id
    uint32_t shot = 0; // the last shot both tables agreed on
    Match match;
    bool operator==(const Board&) const = default;
};
std::optional<std::string> EncodeBoard(const Board& board);
struct ReadBoard {
    std::optional<Board> board;
    std::string error;
};
ReadBoard DecodeBoard(std::string_view bytes);

class Spectator {
  public:
    // `post` runs a task later from the event loop (the stroke's drawn shot).
    Spectator(std::string host, MatchTable& table, std::function<void(std::function<void()>)> post);
    ~Spectator();
    Spectator(const Spectator&) = delete;
    Spectator& operator=(const Spectator&) = delete;

    void OnBoard(std::string_view bytes);
    // A frame body from the seat of `client`.
    void OnSeat(std::string_view client, std::string_view body);
    // The drawn shot of a stroke is over.
    void ShotEnded();

    bool Watching() const { return board_.has_value(); }
    uint32_t Generation() const { return generation_; }
    // The next stroke expected.
    uint32_t NextShot() const { return nextShot_; }
    int StrokesSeen() const { return strokes_; }
    // What was refused, for the status.
    const std::string& LastProblem() const { return problem_; }

  private:
    bool FromPlayer(std::string_view client) const;
    void Apply(const Board& board);
    // A push-out answer from `client`, checked as the players check it.
    void TakeChoice(std::string_view client, const PushOutChoice& choice);

    struct HeldChoice {
        std::string client;
        PushOutChoice choice;
    };

    std::string host_;
    MatchTable& table_;
    std::function<void(std::function<void()>)> post_;
    std::optional<Board> board_;                // the board in use
    std::optional<Board> waiting_;              // a board that came during a shot
    std::optional<HeldChoice> choiceAfterShot_; // a push-out answer that came during a shot
    uint32_t generation_ = 0;
    uint32_t nextShot_ = 0;
    bool shotRunning_ = false;
    bool lost_ = false; // a stroke was missed: the next board puts things right
    int strokes_ = 0;
    std::string problem_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace pool::net

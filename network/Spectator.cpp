/*
 * Keeps a watcher's table in step with a network match by restoring whole boards and replaying the
 * players' own messages between them. OnSeat takes a message from either player and, if generation
 * and shot number fit, shows it or posts the stroke as a task; the shot then counts as running
 * until ShotEnded. A message that does not fit sets lost_, which stops replay until OnBoard
 * applies the next board. Boards and push-out choices that come during a shot are held and taken
 * by ShotEnded.
 */
#include "network/Spectator.h"

#include <type_traits>
#include <variant>

#include "network/BrokerTopics.h"
#include "network/Fingerprint.h"

namespace pool::net {

namespace {

constexpr uint8_t kBoardVersion = 1;

} // namespace

// Layout: version byte, id length byte, guest id, shot number with the high byte first, then the
// match's frame without its header. Shot 258 is written as 0, 0, 1, 2.
std::optional<std::string> EncodeBoard(const Board& board) {
    if (!IsClientId(board.guest))
        return std::nullopt;
    const std::optional<std::string> frame = EncodeFrame(board.match);
    if (!frame)
        return std::nullopt;
    std::string bytes;
    bytes += static_cast<char>(kBoardVersion);
    bytes += static_cast<char>(board.guest.size());
    bytes += board.guest;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes += static_cast<char>((board.shot >> shift) & 0xFF);
    bytes += frame->substr(kFrameHeaderBytes);
    return bytes;
}

ReadBoard DecodeBoard(std::string_view bytes) {
    ReadBoard result;
    if (bytes.size() > kMaxBrokerMessageBytes) {
        result.error = "比赛局面太大";
        return result;
    }
    if (bytes.size() < 2 || static_cast<uint8_t>(bytes[0]) != kBoardVersion) {
        result.error = "比赛局面的版本不同";
        return result;
    }
    // Through uint8_t, because a signed char above 127 would turn into a huge size.
    const size_t idLength = static_cast<uint8_t>(bytes[1]);
    // Must come before the shot bytes are indexed. With an 8-character id at least 14 bytes are
    // needed, and the match body starts at offset 14.
    if (bytes.size() < 2 + idLength + 4) {
        result.error = "比赛局面不完整";
        return result;
    }
    Board board;
    board.guest = std::string(bytes.substr(2, idLength));
    if (!IsClientId(board.guest)) {
        result.error = "比赛局面中的球员无法识别";
        return result;
    }
    size_t at = 2 + idLength;
    for (int i = 0; i < 4; ++i)
        board.shot = (board.shot << 8) | static_cast<uint8_t>(bytes[at++]);
    // The match is checked whole, as a progress file loaded from disk is.
    Decoded decoded = DecodeBody(bytes.substr(at));
    if (!decoded.message || !std::holds_alternative<Match>(*decoded.message)) {
        result.error = decoded.error.empty() ? std::string("比赛局面不是一场比赛") : decoded.error;
        return result;
    }
    board.match = std::get<Match>(std::move(*decoded.message));
    result.board = std::move(board);
    return result;
}

Spectator::Spectator(std::string host, MatchTable& table, std::function<void(std::function<void()>)> post)
    : host_(std::move(host)), table_(table), post_(std::move(post)) {}

Spectator::~Spectator() {
    *alive_ = false;
}

// False for everyone, the host included, until a first board is applied, since only a board names
// the guest.
bool Spectator::FromPlayer(std::string_view client) const {
    return board_ && (client == host_ || client == board_->guest);
}

void Spectator::Apply(const Board& board) {
    table_.CommitRules(board.match.rules);
    table_.RestoreWatched(board.match.record);
    table_.Deck().Replace(board.match.next);
    generation_ = board.match.generation;
    // A board shows the table after its shot: board 4 makes stroke 5 the next one accepted.
    nextShot_ = board.shot + 1;
    lost_ = false;
    board_ = board;
}

void Spectator::OnBoard(std::string_view bytes) {
    ReadBoard read = DecodeBoard(bytes);
    if (!read.board) {
        problem_ = read.error;
        return;
    }
    if (shotRunning_) {
        // A later board replaces one already held, so only the latest is looked at when the shot
        // ends.
        waiting_ = std::move(read.board);
        return;
    }
    const Board& board = *read.board;
    // Also true while board_ is empty, so the else branch below can rely on it being set.
    const bool newer = !board_ || lost_ || board.match.generation != generation_;
    // The same shot as this table: the match must be the host's to the bit.
    const bool differs =
        board.match.generation == generation_ && board.shot + 1 == nextShot_ &&
        MatchHash(table_.Record(), table_.Rules()) != MatchHash(board.match.record, board.match.rules);
    if (newer || differs)
        Apply(board);
    else
        board_->guest = board.guest;
}

void Spectator::OnSeat(std::string_view client, std::string_view body) {
    if (!FromPlayer(client))
        return; // only the two players are watched
    Decoded decoded = DecodeBody(body);
    if (!decoded.message) {
        problem_ = decoded.error;
        return;
    }
    std::visit(
        [&](const auto& m) {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, Aim>) {
                if (m.generation == generation_ && !shotRunning_ && !lost_)
                    table_.ShowAim(m);
            } else if constexpr (std::is_same_v<T, Place>) {
                if (m.generation == generation_ && !shotRunning_ && !lost_ &&
                    table_.MayPlaceCueBall(m.x, m.y))
                    table_.PlaceCueBall(m.x, m.y);
            } else if constexpr (std::is_same_v<T, Rack>) {
                // The sender is tested before Add, so a rack from the guest never reaches the
                // deck.
                if (m.generation == generation_ && client == host_ && !table_.Deck().Add(m.next))
                    lost_ = true;
            } else if constexpr (std::is_same_v<T, Stroke>) {
                if (m.generation != generation_ || lost_)
                    return;
                // With nextShot_ at 5, a repeated 4 and an early 7 both end up here.
                if (m.shot != nextShot_ || shotRunning_ || table_.ShotRunning()) {
                    lost_ = true; // the next board puts the table right
                    return;
                }
                // Set now, not when the task runs, so that messages arriving in between already
                // see a running shot.
                shotRunning_ = true;
                // Counted on acceptance: after stroke 5, a push-out choice must carry number 6.
                ++nextShot_;
                ++strokes_;
                post_([alive = std::weak_ptr<bool>(alive_), table = &table_, m] {
                    if (alive.lock())
                        table->PlayStroke(m);
                });
            } else if constexpr (std::is_same_v<T, PushOutChoice>) {
                // The answer to the question the stroke on this table leaves
                // waits for the stroke's end (the players' tables got there first).
                if (shotRunning_ && m.generation == generation_ && m.shot == nextShot_ && !lost_)
                    choiceAfterShot_ = HeldChoice{std::string(client), m};
                else
                    TakeChoice(client, m);
            }
            // Greetings, hashes, pings and goodbyes are between the players.
        },
        *decoded.message);
}

// A choice uses up a shot number like a stroke. One from the wrong player is only reported in
// problem_ and leaves the table in step.
void Spectator::TakeChoice(std::string_view client, const PushOutChoice& m) {
    if (m.generation != generation_ || lost_)
        return;
    // Only the player at the table answers the question that stands.
    if ((client == host_) != table_.ShooterIsA()) {
        problem_ = "推杆的选择不是轮到击球的一方作出的";
        return;
    }
    if (m.shot != nextShot_ || shotRunning_ || table_.ShotRunning() ||
        !AnswersPushOut(m.answer, table_.PushOutState())) {
        lost_ = true; // the next board puts the table right
        return;
    }
    ++nextShot_;
    table_.AnswerPushOut(m.answer);
}

void Spectator::ShotEnded() {
    if (!shotRunning_)
        return;
    // Cleared first, because TakeChoice and OnBoard both test it. The table itself must also have
    // finished its shot, or a held choice sets lost_.
    shotRunning_ = false;
    if (choiceAfterShot_) {
        const HeldChoice held = std::move(*choiceAfterShot_);
        choiceAfterShot_.reset();
        // Before the held board: after stroke 5 and choice 6, nextShot_ is 7, so board 6 is
        // compared with a table that has the answer.
        TakeChoice(held.client, held.choice);
    }
    if (waiting_) {
        std::optional<Board> board = std::move(waiting_);
        waiting_.reset();
        // Encoded again so that it passes through OnBoard's checks and comparison; if encoding
        // fails, the board is dropped.
        if (const std::optional<std::string> bytes = EncodeBoard(*board))
            OnBoard(*bytes);
    }
}

} // namespace pool::net

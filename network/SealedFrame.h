#pragma once
// What a player puts on the game server: a frame body (or the host's board)
// signed with the player's key, for one conversation, numbered.
//
//   marker (1) | flags (1) | [sender's key (32)] | conversation (16) |
//   sequence (8, big-endian) | body | signature (64)
//
// The signature covers the topic the message was published on and every byte
// before it, so a message holds only where its sender put it: another seat,
// another table or another conversation does not take it. A conversation is
// the host's table opening (8 bytes from its lobby entry) and the guest's
// greeting (8 random bytes); within it each side numbers what it sends from 1,
// and the other side takes each number once, in order, so nothing can be
// played twice. The sender's key travels only in a greeting, where the host
// first meets it.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "network/PlayerKey.h"

namespace pool::net {

using Conversation = std::array<uint8_t, 16>;
using TableRound = std::array<uint8_t, 8>;

inline constexpr size_t kSealBytes = 1 + 1 + 16 + 8 + kSignatureBytes;
inline constexpr size_t kSealWithKeyBytes = kSealBytes + kPublicKeyBytes;

struct SealedFrame {
    std::optional<PublicKey> key; // greeting: the sender's own key
    Conversation conversation{};
    uint64_t sequence = 0;
    std::string body;
    bool operator==(const SealedFrame&) const = default;
};

// A conversation of this table opening and this greeting.
Conversation MakeConversation(const TableRound& round, const std::array<uint8_t, 8>& greeting);
TableRound RoundOf(const Conversation& conversation);

std::string SealFrame(const PlayerKey& key, std::string_view topic, const SealedFrame& frame);

struct OpenedFrame {
    SealedFrame frame;
    Signature signature{};
    std::string signedPart; // what the signature covers, topic included
};
// The parts of a sealed message, not yet checked against any key; nothing for
// bytes that are not one (an empty body included).
std::optional<OpenedFrame> ReadSealedFrame(std::string_view topic, std::string_view payload);
bool SealHolds(const OpenedFrame& opened, const PublicKey& key);

// Takes each sequence number once and in order: a message from further on
// waits for the ones before it, one already taken is dropped.
class SequenceGate {
  public:
    // How many early messages may wait for a missing one.
    static constexpr size_t kMaxHeld = 256;
    enum class Verdict { Ready, Held, Duplicate, Overflow };
    Verdict Offer(uint64_t sequence, std::string body);
    // The next message in order, once it is there.
    std::optional<std::string> Take();
    // Whether later messages wait for a missing one.
    bool Waiting() const { return !held_.empty(); }
    // Gives up on the missing ones: the earliest waiting message is next.
    void SkipGap();
    void Reset();

  private:
    uint64_t next_ = 1;
    std::map<uint64_t, std::string> held_;
};

} // namespace pool::net

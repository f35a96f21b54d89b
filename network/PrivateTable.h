#pragma once
// A private table on the game server: its invitation and what is made of it.
//
// The host draws an invitation of 100 random bits and gives it to the friends
// it wants at the table (a short text to copy). The invitation itself never
// travels: its table is found by a door topic named after a hash of it, the
// door's entry is readable only with it, a guest proves it knows the
// invitation with a keyed hash over the greeting's numbers and both players'
// keys, and every frame of the match is encrypted under a key made of the
// invitation and that greeting. A client reading every topic of the server
// sees who talks, never what; a stranger guessing invitations never sits down.
//
// Nothing here prints an invitation or a key made of it.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "network/PlayerKey.h"
#include "network/SealedFrame.h"

namespace pool::net {

// Characters of an invitation (five bits each); 20 of them are 100 bits.
inline constexpr int kInvitationChars = 20;
inline constexpr size_t kProofBytes = 32;
inline constexpr size_t kSecretBoxOverhead = 16;

using MatchKey = std::array<uint8_t, 32>;
using Proof = std::array<uint8_t, kProofBytes>;

// A fresh invitation, as kInvitationChars lowercase letters and digits.
std::string NewInvitation();
// "abcde-fghjk-mnpqr-stvwx": the invitation as the player copies it.
std::string InvitationText(std::string_view invitation);
// What a player pasted: spaces, dashes and case do not matter, and the letters
// that look like digits (i, l, o) are read as them. Nothing for anything else.
std::optional<std::string> ParseInvitation(std::string_view text);

// The door's client-id-like name: "pv-" and twenty letters and digits.
std::string DoorName(std::string_view invitation);
// The six digits the guest's greeting carries, encrypted, to the host's door.
std::string SeatCodeOf(std::string_view invitation);

// The guest's proof that it holds the invitation, for this greeting and these keys.
Proof GreetingProof(std::string_view invitation, const Conversation& conversation, const PublicKey& guest,
                    const PublicKey& host);
bool ProofHolds(const Proof& proof, std::string_view invitation, const Conversation& conversation,
                const PublicKey& guest, const PublicKey& host);

// The key of one match's frames (both players, and spectators who hold the invitation).
MatchKey MatchKeyOf(std::string_view invitation, const Conversation& conversation, const PublicKey& host,
                    const PublicKey& guest);
// The key of the door's entry and of the board left for spectators.
MatchKey DoorKeyOf(std::string_view invitation);

// Who wrote a message, so that the two sides and the board never use one
// number twice under one key.
enum class Writer : uint8_t { Host = 1, Guest = 2, Board = 3, Door = 4 };

// ChaCha20-Poly1305 under `key`, with a number its writer uses once.
std::string CloseBox(const MatchKey& key, Writer writer, uint64_t number, std::string_view plain);
// Nothing when the bytes were not closed under this key and number, or were changed.
std::optional<std::string> OpenBox(const MatchKey& key, Writer writer, uint64_t number, std::string_view box);

} // namespace pool::net

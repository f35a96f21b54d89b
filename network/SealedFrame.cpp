#include "network/SealedFrame.h"

#include <algorithm>

namespace pool::net {

namespace {

constexpr uint8_t kMarker = 0xD5;
constexpr uint8_t kFlagKey = 1;
constexpr std::string_view kDomain = "deskpool sealed 1\n";

std::string SignedPart(std::string_view topic, std::string_view header, std::string_view body) {
    std::string part;
    part.reserve(kDomain.size() + topic.size() + 1 + header.size() + body.size());
    part += kDomain;
    part += topic;
    part += '\n';
    part += header;
    part += body;
    return part;
}

} // namespace

Conversation MakeConversation(const TableRound& round, const std::array<uint8_t, 8>& greeting) {
    Conversation c{};
    std::copy(round.begin(), round.end(), c.begin());
    std::copy(greeting.begin(), greeting.end(), c.begin() + 8);
    return c;
}

TableRound RoundOf(const Conversation& conversation) {
    TableRound round{};
    std::copy(conversation.begin(), conversation.begin() + 8, round.begin());
    return round;
}

std::string SealFrame(const PlayerKey& key, std::string_view topic, const SealedFrame& frame) {
    std::string header;
    header += static_cast<char>(kMarker);
    header += static_cast<char>(frame.key ? kFlagKey : 0);
    if (frame.key)
        header.append(reinterpret_cast<const char*>(frame.key->data()), frame.key->size());
    header.append(reinterpret_cast<const char*>(frame.conversation.data()), frame.conversation.size());
    for (int shift = 56; shift >= 0; shift -= 8)
        header += static_cast<char>((frame.sequence >> shift) & 0xFF);
    const Signature signature = key.Sign(SignedPart(topic, header, frame.body));
    std::string payload = header;
    payload += frame.body;
    payload.append(reinterpret_cast<const char*>(signature.data()), signature.size());
    return payload;
}

std::optional<OpenedFrame> ReadSealedFrame(std::string_view topic, std::string_view payload) {
    if (payload.size() < kSealBytes + 1 || static_cast<uint8_t>(payload[0]) != kMarker)
        return std::nullopt;
    const uint8_t flags = static_cast<uint8_t>(payload[1]);
    if ((flags & ~kFlagKey) != 0)
        return std::nullopt;
    const bool hasKey = flags & kFlagKey;
    const size_t headerBytes = kSealBytes - kSignatureBytes + (hasKey ? kPublicKeyBytes : 0);
    if (payload.size() < headerBytes + kSignatureBytes + 1)
        return std::nullopt;
    OpenedFrame opened;
    const auto* bytes = reinterpret_cast<const uint8_t*>(payload.data());
    size_t at = 2;
    if (hasKey) {
        PublicKey key{};
        std::copy(bytes + at, bytes + at + key.size(), key.begin());
        opened.frame.key = key;
        at += key.size();
    }
    std::copy(bytes + at, bytes + at + 16, opened.frame.conversation.begin());
    at += 16;
    for (int i = 0; i < 8; ++i)
        opened.frame.sequence = (opened.frame.sequence << 8) | bytes[at++];
    const size_t bodyBytes = payload.size() - headerBytes - kSignatureBytes;
    opened.frame.body = std::string(payload.substr(headerBytes, bodyBytes));
    std::copy(bytes + headerBytes + bodyBytes, bytes + payload.size(), opened.signature.begin());
    opened.signedPart = SignedPart(topic, payload.substr(0, headerBytes), opened.frame.body);
    return opened;
}

bool SealHolds(const OpenedFrame& opened, const PublicKey& key) {
    return VerifySignature(key, opened.signedPart, opened.signature);
}

SequenceGate::Verdict SequenceGate::Offer(uint64_t sequence, std::string body) {
    if (sequence < next_ || held_.count(sequence))
        return Verdict::Duplicate;
    if (sequence != next_ && held_.size() >= kMaxHeld)
        return Verdict::Overflow;
    held_.emplace(sequence, std::move(body));
    return sequence == next_ ? Verdict::Ready : Verdict::Held;
}

std::optional<std::string> SequenceGate::Take() {
    const auto first = held_.find(next_);
    if (first == held_.end())
        return std::nullopt;
    std::string body = std::move(first->second);
    held_.erase(first);
    ++next_;
    return body;
}

void SequenceGate::SkipGap() {
    if (!held_.empty())
        next_ = held_.begin()->first;
}

void SequenceGate::Reset() {
    next_ = 1;
    held_.clear();
}

} // namespace pool::net

#include "network/BrokerTopics.h"

#include <algorithm>
#include <charconv>
#include <random>
#include <vector>

#include "network/Invitation.h"
#include "network/Protocol.h"

namespace pool::net {

namespace {

bool IsIdCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

std::string Root() {
    return kTopicRoot;
}

std::optional<int64_t> ParseWhole(std::string_view text, int64_t low, int64_t high) {
    int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || value < low || value > high)
        return std::nullopt;
    return value;
}

bool IsFlag(std::string_view text) {
    return text == "0" || text == "1";
}

bool IsTag(std::string_view text) {
    return text.size() == 4 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// The latest time an announcement may carry: the year 9999.
constexpr int64_t kLatestSince = 253402300799;
constexpr int64_t kLatestAtMs = kLatestSince * 1000;

} // namespace

bool IsClientId(std::string_view id) {
    return id.size() >= static_cast<size_t>(kClientIdMinChars) &&
           id.size() <= static_cast<size_t>(kClientIdMaxChars) &&
           std::all_of(id.begin(), id.end(), IsIdCharacter);
}

std::string NewClientId() {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device source;
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kLetters) - 2);
    std::string id = "dp-";
    for (int i = 0; i < 12; ++i)
        id += kLetters[pick(source)];
    return id;
}

std::string LobbyFilter() {
    return Root() + "/lobby/+";
}

std::string LobbyTopic(std::string_view host) {
    return Root() + "/lobby/" + std::string(host);
}

std::string SeatFilter(std::string_view table) {
    return Root() + "/table/" + std::string(table) + "/seat/+";
}

std::string SeatTopic(std::string_view table, std::string_view client) {
    return Root() + "/table/" + std::string(table) + "/seat/" + std::string(client);
}

std::string BoardTopic(std::string_view table) {
    return Root() + "/table/" + std::string(table) + "/board/" + std::string(table);
}

std::string WatchFilter(std::string_view table) {
    return Root() + "/table/" + std::string(table) + "/watch/+";
}

std::string WatchTopic(std::string_view table, std::string_view client) {
    return Root() + "/table/" + std::string(table) + "/watch/" + std::string(client);
}

std::string InboxFilter(std::string_view guest) {
    return Root() + "/inbox/" + std::string(guest) + "/+";
}

std::string InboxTopic(std::string_view guest, std::string_view host) {
    return Root() + "/inbox/" + std::string(guest) + "/" + std::string(host);
}

std::string DoorFilter(std::string_view door) {
    return Root() + "/door/" + std::string(door) + "/+";
}

std::string DoorTopic(std::string_view door, std::string_view host) {
    return Root() + "/door/" + std::string(door) + "/" + std::string(host);
}

std::optional<TopicParts> ParseTopic(std::string_view topic) {
    const std::string root = Root() + "/";
    if (topic.size() > 200 || topic.substr(0, root.size()) != root)
        return std::nullopt;
    const std::vector<std::string_view> parts = Split(topic.substr(root.size()), '/');
    if (parts.size() == 2 && parts[0] == "lobby" && IsClientId(parts[1]))
        return TopicParts{TopicParts::Kind::Lobby, std::string(parts[1]), std::string(parts[1])};
    if (parts.size() == 3 && parts[0] == "inbox" && IsClientId(parts[1]) && IsClientId(parts[2]))
        return TopicParts{TopicParts::Kind::Inbox, std::string(parts[1]), std::string(parts[2])};
    if (parts.size() == 3 && parts[0] == "door" && IsClientId(parts[1]) && IsClientId(parts[2]))
        return TopicParts{TopicParts::Kind::Door, std::string(parts[1]), std::string(parts[2])};
    if (parts.size() != 4 || parts[0] != "table" || !IsClientId(parts[1]) || !IsClientId(parts[3]))
        return std::nullopt;
    TopicParts result{TopicParts::Kind::Seat, std::string(parts[1]), std::string(parts[3])};
    if (parts[2] == "seat")
        return result;
    if (parts[2] == "watch") {
        result.kind = TopicParts::Kind::Watch;
        return result;
    }
    if (parts[2] == "board" && parts[1] == parts[3]) {
        result.kind = TopicParts::Kind::Board;
        return result;
    }
    return std::nullopt;
}

bool IsKindName(std::string_view name) {
    return !name.empty() && name.size() <= 16 && std::all_of(name.begin(), name.end(), IsIdCharacter);
}

std::optional<std::string> EncodeAnnouncement(const Announcement& a) {
    if (!IsPlayerName(a.host) || !IsKindName(a.table) || !IsKindName(a.game) || a.since < 0 ||
        a.since > kLatestSince || a.watchers < 0 || a.watchers > kMaxWatchers || a.at < 0 ||
        a.at > kLatestAtMs)
        return std::nullopt;
    if (a.isPrivate ? (!IsTag(a.tag) || !a.code.empty()) : (!IsJoinCode(a.code) || !a.tag.empty()))
        return std::nullopt;
    std::string text = "v=2\nhost=" + a.host + "\ntable=" + a.table + "\ngame=" + a.game +
                       "\nsince=" + std::to_string(a.since) + "\nwatchers=" + std::to_string(a.watchers) +
                       "\nprivate=" + (a.isPrivate ? "1" : "0") + "\nplaying=" + (a.playing ? "1" : "0") +
                       "\n";
    text += a.isPrivate ? "tag=" + a.tag + "\n" : "code=" + a.code + "\n";
    text += "key=" + ToHex(a.key) + "\nround=" + ToHex(a.round) + "\nat=" + std::to_string(a.at) + "\n";
    if (a.gone)
        text += "gone=1\n";
    return text;
}

ReadAnnouncement DecodeAnnouncement(std::string_view text) {
    ReadAnnouncement result;
    if (text.size() > kMaxAnnouncementBytes) {
        result.error = "球台公告太长";
        return result;
    }
    if (text.empty() || text.back() != '\n') {
        result.error = "球台公告不完整";
        return result;
    }
    text.remove_suffix(1);
    Announcement a;
    bool version = false, host = false, table = false, game = false, since = false, watchers = false,
         isPrivate = false, playing = false, code = false, tag = false, keySeen = false, round = false,
         at = false, gone = false;
    const auto refuse = [&](const char* why) {
        result.error = why;
        return result;
    };
    for (std::string_view line : Split(text, '\n')) {
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return refuse("球台公告的格式不对");
        const std::string_view key = line.substr(0, equals);
        const std::string_view value = line.substr(equals + 1);
        bool* seen = nullptr;
        bool good = true;
        if (key == "v") {
            seen = &version;
            good = value == "2";
        } else if (key == "host") {
            seen = &host;
            good = IsPlayerName(value);
            a.host = value;
        } else if (key == "table") {
            seen = &table;
            good = IsKindName(value);
            a.table = value;
        } else if (key == "game") {
            seen = &game;
            good = IsKindName(value);
            a.game = value;
        } else if (key == "since") {
            seen = &since;
            const std::optional<int64_t> n = ParseWhole(value, 0, kLatestSince);
            good = n.has_value();
            a.since = n.value_or(0);
        } else if (key == "watchers") {
            seen = &watchers;
            const std::optional<int64_t> n = ParseWhole(value, 0, kMaxWatchers);
            good = n.has_value();
            a.watchers = static_cast<int>(n.value_or(0));
        } else if (key == "private") {
            seen = &isPrivate;
            good = IsFlag(value);
            a.isPrivate = value == "1";
        } else if (key == "playing") {
            seen = &playing;
            good = IsFlag(value);
            a.playing = value == "1";
        } else if (key == "code") {
            seen = &code;
            good = IsJoinCode(value);
            a.code = value;
        } else if (key == "tag") {
            seen = &tag;
            good = IsTag(value);
            a.tag = value;
        } else if (key == "key") {
            seen = &keySeen;
            const auto bytes = FromHex<kPublicKeyBytes>(value);
            good = bytes.has_value();
            a.key = bytes.value_or(PublicKey{});
        } else if (key == "round") {
            seen = &round;
            const auto bytes = FromHex<8>(value);
            good = bytes.has_value();
            a.round = bytes.value_or(TableRound{});
        } else if (key == "at") {
            seen = &at;
            const std::optional<int64_t> n = ParseWhole(value, 0, kLatestAtMs);
            good = n.has_value();
            a.at = n.value_or(0);
        } else if (key == "gone") {
            seen = &gone;
            good = IsFlag(value);
            a.gone = value == "1";
        } else if (!IsKindName(key)) {
            return refuse("球台公告的格式不对");
        }
        if (!good)
            return refuse("球台公告中有无法使用的内容");
        if (seen) {
            if (*seen)
                return refuse("球台公告中有重复的内容");
            *seen = true;
        }
    }
    if (!version)
        return refuse("球台公告的版本不同");
    if (!host || !table || !game || !since || !watchers || !isPrivate || !playing || !keySeen || !round ||
        !at)
        return refuse("球台公告不完整");
    if (a.isPrivate ? (!tag || code) : (!code || tag))
        return refuse("球台公告中有无法使用的内容");
    result.announcement = std::move(a);
    return result;
}

std::optional<std::string> SignAnnouncement(Announcement announcement, const PlayerKey& key) {
    announcement.key = key.Public();
    std::optional<std::string> text = EncodeAnnouncement(announcement);
    if (!text)
        return std::nullopt;
    const Signature signature = key.Sign(LobbyTopic(key.ClientId()) + "\n" + *text);
    *text += "sig=" + ToHex(signature) + "\n";
    return text;
}

ReadAnnouncement OpenAnnouncement(std::string_view host, std::string_view text) {
    ReadAnnouncement result;
    if (text.size() > kMaxAnnouncementBytes) {
        result.error = "球台公告太长";
        return result;
    }
    // The signature is the last line.
    const size_t last = text.size() >= 2 ? text.rfind('\n', text.size() - 2) : std::string_view::npos;
    const std::string_view signatureLine =
        last == std::string_view::npos ? std::string_view() : text.substr(last + 1);
    std::optional<Signature> signature;
    if (signatureLine.size() == 4 + 2 * kSignatureBytes + 1 && signatureLine.substr(0, 4) == "sig=" &&
        signatureLine.back() == '\n')
        signature = FromHex<kSignatureBytes>(signatureLine.substr(4, 2 * kSignatureBytes));
    if (!signature) {
        result.error = "球台公告没有签名";
        return result;
    }
    const std::string_view body = text.substr(0, last + 1);
    result = DecodeAnnouncement(body);
    if (!result.announcement)
        return result;
    if (!KeyMayUseId(result.announcement->key, host) ||
        !VerifySignature(result.announcement->key, LobbyTopic(host) + "\n" + std::string(body), *signature)) {
        result.announcement.reset();
        result.error = "球台公告的签名不对";
    }
    return result;
}

std::string CodeTag(std::string_view table, std::string_view code) {
    // FNV-1a over the table, a separator and the code.
    uint64_t hash = 14695981039346656037ull;
    const auto take = [&](std::string_view bytes) {
        for (unsigned char c : bytes) {
            hash ^= c;
            hash *= 1099511628211ull;
        }
    };
    take(table);
    take("/");
    take(code);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string tag;
    for (int shift = 12; shift >= 0; shift -= 4)
        tag += kHex[(hash >> (48 + shift)) & 0xF];
    return tag;
}

std::string WaitedText(int64_t sinceSeconds, int64_t nowSeconds) {
    const int64_t waited = std::max<int64_t>(0, nowSeconds - sinceSeconds);
    if (waited < 60)
        return "不到1分钟";
    if (waited < 3600)
        return std::to_string(waited / 60) + "分钟";
    if (waited < 100 * 3600)
        return std::to_string(waited / 3600) + "小时" + std::to_string(waited % 3600 / 60) + "分钟";
    return "很久";
}

} // namespace pool::net

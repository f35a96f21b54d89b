#pragma once
// Playing through a game server: the broker's topics and the lobby's
// announcements. Everything that comes from the server is untrusted: a topic
// is taken apart only when every part passes its check, and an announcement
// is read only when it is small, well formed and every value is in range.
// Topics are only ever built from parts that passed the same checks.
//
//   deskpool/1/lobby/<host>                  a host's table, retained
//   deskpool/1/table/<table>/seat/<client>   what a player says to the other
//   deskpool/1/table/<table>/board/<host>    the match as it stands, retained
//   deskpool/1/table/<table>/watch/<client>  a spectator is there, retained
//   deskpool/1/inbox/<guest>/<host>          a host's answer to one guest's greeting
//   deskpool/1/door/<door>/<host>            a private table's entry, retained, readable
//                                            only with its invitation (PrivateTable.h)
//
// A table's id is its host's client id, and every client id is taken from its
// player's key (ClientIdOfKey): what a topic says of its writer is checked
// against the signature of what it carries.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "network/PlayerKey.h"
#include "network/SealedFrame.h"

namespace pool::net {

inline constexpr const char* kTopicRoot = "deskpool/1";
// The largest message the game sends or takes from the server: a signed
// frame body, its seal and a little more.
inline constexpr size_t kMaxBrokerMessageBytes = 4400;
// The largest announcement.
inline constexpr size_t kMaxAnnouncementBytes = 512;
inline constexpr int kClientIdMinChars = 3;
inline constexpr int kClientIdMaxChars = 23;
inline constexpr int kMaxWatchers = 9999;

// 3 to 23 of a-z, 0-9 and '-': fits every broker's limit on client ids and
// never holds a topic's separators or wildcards.
bool IsClientId(std::string_view id);
// "dp-" and twelve letters and digits from the system's random source.
std::string NewClientId();

std::string LobbyFilter();
std::string LobbyTopic(std::string_view host);
std::string SeatFilter(std::string_view table);
std::string SeatTopic(std::string_view table, std::string_view client);
std::string BoardTopic(std::string_view table);
std::string WatchFilter(std::string_view table);
std::string WatchTopic(std::string_view table, std::string_view client);
std::string InboxFilter(std::string_view guest);
std::string InboxTopic(std::string_view guest, std::string_view host);
std::string DoorFilter(std::string_view door);
std::string DoorTopic(std::string_view door, std::string_view host);

// A topic the game listens to, taken apart.
struct TopicParts {
    enum class Kind { Lobby, Seat, Board, Watch, Inbox, Door };
    Kind kind = Kind::Lobby;
    std::string table;  // the table (for the lobby: the host; for an inbox: its guest; for a door: its name)
    std::string client; // who wrote it (the host for a board and an inbox)
    bool operator==(const TopicParts&) const = default;
};
std::optional<TopicParts> ParseTopic(std::string_view topic);

// A table as its host announces it in the lobby.
struct Announcement {
    std::string host; // the host's player name
    std::string table = "classic";
    std::string game = "points";
    int64_t since = 0; // when the table opened, seconds since 1970
    int watchers = 0;
    bool isPrivate = false;
    bool playing = false; // the host's opponent has sat down
    std::string code;     // public tables: the join code, so one click joins
    std::string tag;      // private tables: tells whose the code is, not the code
    PublicKey key{};      // the host's key, which signs the entry and the host's frames
    TableRound round{};   // this opening of the table: greetings name it
    int64_t at = 0;       // when the host signed it, milliseconds on its clock: the newest counts
    bool gone = false;    // the host closed the table
    bool operator==(const Announcement&) const = default;
};

// One "key=value" a line; nothing for an announcement whose values fail the checks.
std::optional<std::string> EncodeAnnouncement(const Announcement& announcement);
struct ReadAnnouncement {
    std::optional<Announcement> announcement;
    std::string error;
};
// Keys the game does not know are passed over (a newer game's tables still
// show); a missing or bad value refuses the whole announcement.
ReadAnnouncement DecodeAnnouncement(std::string_view text);

// The announcement with the host's key in it, signed for the host's lobby
// topic: the text and a last line "sig=".
std::optional<std::string> SignAnnouncement(Announcement announcement, const PlayerKey& key);
// An announcement from the lobby topic of `host`: it counts only when it is
// signed by a key whose client id is `host`.
ReadAnnouncement OpenAnnouncement(std::string_view host, std::string_view text);

// A private table's tag: four hex digits from its id and its code. Many codes
// share a tag, so the tag finds the table without giving its code away.
std::string CodeTag(std::string_view table, std::string_view code);

// Names of tables and games: 1 to 16 of a-z, 0-9 and '-'.
bool IsKindName(std::string_view name);

// The lobby's "how long it has waited", from the host's clock.
std::string WaitedText(int64_t sinceSeconds, int64_t nowSeconds);

} // namespace pool::net

// The game server's topics and the lobby's announcements: what the game builds
// and what it takes from the server.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "network/BrokerTopics.h"
#include "network/ServerSettings.h"
#include "tests/support/ScratchFolder.h"

namespace pool::net {
namespace {

// A name is accepted or refused by IsClientId alone, and two draws in a row must differ, since
// topics tell players apart by this name.
TEST(BrokerTopicsTest, ClientIdsAreShortAndHoldNoTopicCharacters) {
    const std::string id = NewClientId();
    EXPECT_TRUE(IsClientId(id)) << id;
    EXPECT_NE(NewClientId(), id);
    // The list tries the empty name, a two-letter one, one of 24 characters, then a slash, a plus,
    // a hash, a capital, a space and bytes outside ASCII. In a topic a slash would start a new
    // level, and a plus or hash would read as a wildcard in a filter.
    for (const char* bad :
         {"", "ab", "dp-abcdefghijklmnopqrstu", "dp/1", "dp+", "dp#", "Dp-1", "dp 1", "dp-\xe7\x90\x83"})
        EXPECT_FALSE(IsClientId(bad)) << bad;
}

// The accepted rows come from the topic builders themselves, so building and parsing are held to
// the same layout. The refused rows are written out by hand, because no builder would make them.
TEST(BrokerTopicsTest, TopicsAreTakenApartOnlyWhenEveryPartPasses) {
    struct Case {
        std::string topic;
        // Empty when the topic must be refused as a whole; a half-read topic would not compare
        // equal to it.
        std::optional<TopicParts> parts;
    };
    using K = TopicParts::Kind;
    // The two names after the kind are the topic's owner and the player it concerns. Lobby and
    // board topics carry a single name, so the host fills both places.
    const Case cases[] = {
        {LobbyTopic("dp-host"), TopicParts{K::Lobby, "dp-host", "dp-host"}},
        {SeatTopic("dp-host", "dp-guest"), TopicParts{K::Seat, "dp-host", "dp-guest"}},
        {WatchTopic("dp-host", "dp-fan"), TopicParts{K::Watch, "dp-host", "dp-fan"}},
        {BoardTopic("dp-host"), TopicParts{K::Board, "dp-host", "dp-host"}},
        {"deskpool/1/table/dp-host/board/dp-other", std::nullopt}, // a board is its host's alone
        {"deskpool/1/table/dp-host/seat/dp-guest/more", std::nullopt},
        {"deskpool/1/table/dp-host/seat/", std::nullopt},
        {"deskpool/1/table/DP-HOST/seat/dp-guest", std::nullopt},
        {"deskpool/1/table/dp-host/chat/dp-guest", std::nullopt},
        {"deskpool/2/lobby/dp-host", std::nullopt},
        {"deskpool/1/lobby/dp-host/x", std::nullopt},
        {"deskpool/1/lobby/+", std::nullopt},
        {"deskpool/1/" + std::string(300, 'a'), std::nullopt},
        {InboxTopic("dp-guest", "dp-host"), TopicParts{K::Inbox, "dp-guest", "dp-host"}},
        {"deskpool/1/inbox/dp-guest", std::nullopt},
        {"deskpool/1/inbox/dp-guest/+", std::nullopt},
        {DoorTopic("pv-door", "dp-host"), TopicParts{K::Door, "pv-door", "dp-host"}},
        {"deskpool/1/door/pv-door", std::nullopt},
        {"deskpool/1/door/pv-door/+", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseTopic(c.topic), c.parts) << c.topic;
    // The plus stands for exactly one level, so this filter takes in each guest's seat at the
    // host's table but nothing deeper, such as a seat topic with "/more" behind it.
    EXPECT_EQ(SeatFilter("dp-host"), "deskpool/1/table/dp-host/seat/+");
    EXPECT_EQ(LobbyFilter(), "deskpool/1/lobby/+");
}

// The refusal tests below search the encoded text for these very values, for instance "watchers=3"
// and "code=246810". Change one here and the strings there must follow.
Announcement PublicTable() {
    Announcement a;
    a.host = "甲";
    a.since = 1797420000;
    a.watchers = 3;
    a.code = "246810";
    return a;
}

TEST(BrokerTopicsTest, AnnouncementsTravelWholeAndNewKeysArePassedOver) {
    Announcement privateTable = PublicTable();
    privateTable.isPrivate = true;
    privateTable.code.clear();
    // A private table announces a tag made from the host's id and the code, and leaves the code
    // field empty; the decoder refuses a private entry that shows its code.
    privateTable.tag = CodeTag("dp-host", "135791");
    privateTable.playing = true;
    privateTable.table = "real";
    privateTable.game = "nine-ball";
    for (const Announcement& a : {PublicTable(), privateTable}) {
        const std::optional<std::string> text = EncodeAnnouncement(a);
        ASSERT_TRUE(text);
        // The whole struct is compared, so a field that is encoded but not read back, or the
        // reverse, fails here.
        EXPECT_EQ(DecodeAnnouncement(*text).announcement, a) << *text;
        // A newer game's keys do not hide its table.
        EXPECT_EQ(DecodeAnnouncement(*text + "spin=1\n").announcement, a);
    }
    EXPECT_EQ(privateTable.tag.size(), 4u);
    EXPECT_EQ(EncodeAnnouncement(privateTable)->find("135791"), std::string::npos);
}

TEST(BrokerTopicsTest, AnnouncementsFromTheServerAreRefusedWhenAnyPartIsBad) {
    const std::string good = *EncodeAnnouncement(PublicTable());
    // Swaps the first occurrence of one piece of the good entry, leaving the rest valid. If the
    // piece is not there, find gives npos and replace throws std::out_of_range, so a stale row
    // cannot pass unnoticed.
    const auto with = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // Each row starts from the good text where it can, so one fault at a time is tried. The first
    // cut removes only the final newline: a last line without its end counts as cut short. The
    // since value of twenty nines is more than 64 bits can hold.
    const std::string refused[] = {
        "",
        good.substr(0, good.size() - 1),        // cut short
        with("v=2", "v=3"),                     // another version
        with("host=甲", "host=七个字的名字啊"), // a name too long
        with("host=甲", "host=a\"b"),           // a quote
        with("host=甲", "host=\x01"),           // a control character
        with("host=甲", "host=\xff\xfe"),       // not UTF-8
        with("since=1797420000", "since=-5"),
        with("since=1797420000", "since=99999999999999999999"),
        with("watchers=3", "watchers=10000"),
        with("watchers=3", "watchers=3x"),
        with("code=246810", "code=24681"),
        with("code=246810", "tag=abcd"), // a public table without its code
        with("private=0", "private=1"),  // a private table with its code
        with("table=classic", "table=Classic"),
        with("game=points", "game=" + std::string(17, 'a')),
        good + "watchers=4\n", // twice
        good + "no equals sign\n",
        good + "Bad Key=1\n",
        good + std::string(600, '#') + "=1\n", // too long
    };
    for (const std::string& text : refused) {
        // A refusal has two halves: no announcement, and a reason in words.
        const ReadAnnouncement read = DecodeAnnouncement(text);
        EXPECT_FALSE(read.announcement) << text;
        EXPECT_FALSE(read.error.empty()) << text;
    }
    // The sending side applies the name rule too, so such an entry is never written in the first
    // place.
    Announcement bad = PublicTable();
    bad.host = "电脑高级";
    EXPECT_FALSE(EncodeAnnouncement(bad)); // a computer's name is nobody's at the server
}

TEST(BrokerTopicsTest, AnEntryCountsOnlyWithTheSignatureOfTheKeyItsTopicNames) {
    const PlayerKey host = PlayerKey::Generate();
    const PlayerKey stranger = PlayerKey::Generate();
    Announcement table = PublicTable();
    // The round and the time are set to values unlike the defaults, so the comparisons below show
    // that both really travel in the signed text.
    table.round = {1, 2, 3, 4, 5, 6, 7, 8};
    table.at = 1797420000123;
    const std::string signedText = *SignAnnouncement(table, host);
    const ReadAnnouncement read = OpenAnnouncement(host.ClientId(), signedText);
    ASSERT_TRUE(read.announcement) << read.error;
    // The key was never set on the table; the reader gets it from the signed entry.
    EXPECT_EQ(read.announcement->key, host.Public());
    EXPECT_EQ(read.announcement->round, table.round);
    EXPECT_EQ(read.announcement->at, table.at);

    // Edits the text after signing. The new values, such as 4 watchers or code 246811, are well
    // formed in themselves, so only the signature can give them away.
    const auto changed = [&](const std::string& from, const std::string& to) {
        std::string text = signedText;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    struct Case {
        // The client id that the topic names, against which the entry's key is held.
        std::string host;
        std::string text;
    };
    const Case refused[] = {
        {stranger.ClientId(), signedText},                      // under another player's topic
        {host.ClientId(), changed("watchers=3", "watchers=4")}, // altered on the way
        {host.ClientId(), changed("code=246810", "code=246811")},
        {host.ClientId(), signedText.substr(0, signedText.rfind("sig="))}, // no signature
        {host.ClientId(), ""},
        // A stranger's own valid entry put under the host's topic.
        {host.ClientId(), *SignAnnouncement(table, stranger)},
    };
    for (const Case& c : refused) {
        const ReadAnnouncement r = OpenAnnouncement(c.host, c.text);
        EXPECT_FALSE(r.announcement) << c.text;
        EXPECT_FALSE(r.error.empty()) << c.text;
    }
}

// The first argument is when the wait began, the second is now, both in seconds. A clock 100
// seconds behind reads like 59 seconds gone by: under a minute. 7620 seconds give 2 hours and 7
// minutes, and a thousand hours give no figure.
TEST(BrokerTopicsTest, WaitingTimeReadsFromTheHostsClockAndNeverGoesBelowNought) {
    EXPECT_EQ(WaitedText(1000, 900), "不到1分钟");
    EXPECT_EQ(WaitedText(1000, 1059), "不到1分钟");
    EXPECT_EQ(WaitedText(1000, 1000 + 5 * 60), "5分钟");
    EXPECT_EQ(WaitedText(1000, 1000 + 2 * 3600 + 7 * 60), "2小时7分钟");
    EXPECT_EQ(WaitedText(0, 1000 * 3600), "很久");
}

TEST(ServerSettingsTest, SettingsComeBackAndAPasswordLeavesTheFileToItsOwner) {
    // The folder is fresh, so the first read meets no file and must return the defaults rather
    // than fail.
    const std::filesystem::path file = test::FreshScratchFolder("server-settings") / "Velurio.ini";
    EXPECT_EQ(ReadServerSettings(file), ServerSettings{}); // none set: play as ever
    ServerSettings s;
    s.host = "pool.example.org";
    s.port = 8883;
    s.tls = true;
    s.user = "player1";
    s.password = "secret";
    s.name = "甲";
    ASSERT_TRUE(WriteServerSettings(file, s));
    EXPECT_EQ(ReadServerSettings(file), s);
    // The mask keeps the group's and others' bits for reading, writing and running; a single one
    // left set fails the test, because the file holds the password.
    const auto perms = std::filesystem::status(file).permissions();
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
}

TEST(ServerSettingsTest, ProblemsAreNamedBeforeAnythingConnects) {
    ServerSettings good;
    good.host = "127.0.0.1";
    // An empty answer means no problem. A host without user or password is enough.
    EXPECT_EQ(ServerSettingsProblem(good), "");
    struct Case {
        // A plain function pointer, so the lambdas below can capture nothing.
        void (*change)(ServerSettings&);
    };
    const Case cases[] = {
        {[](ServerSettings& s) { s.host = ""; }},
        {[](ServerSettings& s) { s.host = "a b"; }},
        {[](ServerSettings& s) { s.host = "host/x"; }},
        {[](ServerSettings& s) { s.port = 0; }},
        {[](ServerSettings& s) { s.caFile = "/no/such/ca.pem"; }},
        {[](ServerSettings& s) {
            // The missing certificate file is tried with TLS on and off; it is a problem either
            // way.
            s.tls = true;
            s.caFile = "/no/such/ca.pem";
        }},
        {[](ServerSettings& s) { s.user = "only-a-user"; }},
        {[](ServerSettings& s) {
            // The user is set here so that the length of 65 is what fails, not a name or password
            // missing its partner.
            s.user = "u";
            s.password = std::string(65, 'p');
        }},
    };
    for (const Case& c : cases) {
        // Each case changes its own copy, so an earlier fault cannot stand in for a later one.
        ServerSettings s = good;
        c.change(s);
        EXPECT_NE(ServerSettingsProblem(s), "") << s.host << " " << s.port << " " << s.caFile;
    }
}

} // namespace
} // namespace pool::net

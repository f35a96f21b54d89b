/*
 * Checks the look-up of this machine's own IPv4 addresses and the messages it leads to. The
 * fixture tests script a resolver, pass it to IpSeek or LocalAddresses, and read the outcome from
 * game.LocalAddress and from the messages a recording screen has gathered. The global game
 * outlives a test, so SetUp resets it, while a test that loops over cases clears the recorded
 * messages itself. Two tests at the end do without the fixture: one for the dotted text, one that
 * asks the real system for its interfaces.
 */
#include <gtest/gtest.h>

#include "help/IP_Seek.h"
#include "table/GameState.h"
#include "tests/support/RecordingScreen.h"

namespace pool {
namespace {

// A resolver that answers from the test's script and notes what it was asked.
struct ScriptedResolver final : AddressResolver {
    // The defaults describe a look-up that succeeds, so a test changes just the answers it is
    // about.
    bool starts = true;
    std::optional<std::string> hostName = "snooker-room";
    // No value means the look-up got no answer; an empty vector is an answer without addresses.
    // Both are tested below.
    std::optional<std::vector<Ipv4Address>> resolved = std::vector<Ipv4Address>{{192, 168, 0, 5}};
    std::vector<Ipv4Address> interfaces;
    // Filled on each call to Resolve, even when the scripted answer is a failure.
    std::vector<std::string> askedNames;

    bool StartSockets() override { return starts; }
    std::optional<std::string> HostName() override { return hostName; }
    std::optional<std::vector<Ipv4Address>> Resolve(const std::string& name) override {
        askedNames.push_back(name);
        return resolved;
    }
    std::vector<Ipv4Address> InterfaceAddresses() override { return interfaces; }
};

// An empty address leaves the sentence with nothing in the gap, which is the text expected after a
// failed look-up.
std::string Result(const std::string& address) {
    return "您本地机器的IP地址是：" + address + " 您可以通过他建立台球游戏的远程连接。";
}

class IpSeekTest : public ::testing::Test {
  protected:
    // IpSeek leaves its result in the global game, where the next test would otherwise find it.
    void SetUp() override { game = GameState{}; }
    test::RecordingScreen screen;
    ScriptedResolver resolver;
};

TEST_F(IpSeekTest, ShowsTheAddressesTheHostNameResolvesTo) {
    struct Case {
        std::vector<Ipv4Address> resolved;
        std::vector<Ipv4Address> interfaces;
        std::string shown;
    };
    const Case cases[] = {
        {{{192, 168, 0, 5}}, {}, "192.168.0.5"},
        {{{10, 0, 0, 1}, {255, 0, 7, 200}}, {}, "10.0.0.1、255.0.7.200"},
        // Only loopback: the interfaces' addresses take its place.
        {{{127, 0, 1, 1}}, {{192, 168, 2, 30}, {172, 16, 0, 9}}, "192.168.2.30、172.16.0.9"},
        // Only loopback and no other interface: the loopback address it is.
        {{{127, 0, 1, 1}}, {}, "127.0.1.1"},
        // One address that others can reach: shown as resolved, loopback too.
        {{{127, 0, 0, 1}, {192, 168, 0, 5}}, {{10, 1, 1, 1}}, "127.0.0.1、192.168.0.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // Without this the second case would count two messages and fail the check for exactly
        // one.
        screen.messages.clear();
        resolver.resolved = c.resolved;
        resolver.interfaces = c.interfaces;
        IpSeek(resolver);
        EXPECT_EQ(game.LocalAddress, c.shown);
        ASSERT_EQ(screen.messages.size(), 1u);
        EXPECT_EQ(screen.messages[0].text, Result(c.shown));
        EXPECT_EQ(screen.messages[0].title, "IP地址");
        EXPECT_EQ(screen.messages[0].icon, MessageIcon::None);
        EXPECT_EQ(screen.messages[0].buttons, MessageButtons::Ok);
    }
}

// Leading spaces and the trailing blank and tab must go before the name is resolved. Comparing the
// whole list also shows that one look-up makes one query.
TEST_F(IpSeekTest, ResolvesTheHostNameWithoutItsBlanks) {
    resolver.hostName = "  snooker-room \t";
    IpSeek(resolver);
    EXPECT_EQ(resolver.askedNames, std::vector<std::string>{"snooker-room"});
}

TEST_F(IpSeekTest, EachFailureShowsItsMessageThenTheResultWithWhatWasBuilt) {
    struct Case {
        const char* what;
        bool starts;
        bool hasName;
        bool resolves;
        std::vector<test::RecordedMessage> shown;
        std::string address;
    };
    const test::RecordedMessage result{Result(""), "IP地址", MessageIcon::None, MessageButtons::Ok};
    const test::RecordedMessage startFailed{"连接初始化失败，请稍后在试。", "没有响应",
                                            MessageIcon::Exclamation, MessageButtons::Ok};
    const test::RecordedMessage noName{"获取IP发生错误！", "错误", MessageIcon::Exclamation,
                                       MessageButtons::Ok};
    const test::RecordedMessage noAnswer{"连接失败，对方计算机没有响应。", "没有响应",
                                         MessageIcon::Exclamation, MessageButtons::Ok};
    // In the first case the resolver would answer if asked, so the empty address comes from the
    // missing name alone.
    const Case cases[] = {
        {"host name", true, false, true, {noName, result}, ""},
        {"resolution", true, true, false, {noAnswer, result}, ""},
        // The look-up still runs after the library fails to start.
        {"start",
         false,
         true,
         true,
         {startFailed, {Result("192.168.0.5"), "IP地址", MessageIcon::None, MessageButtons::Ok}},
         "192.168.0.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        screen.messages.clear();
        // No case expects this value, so a failed look-up must empty the field rather than leave
        // it alone.
        game.LocalAddress = "10.9.8.7"; // from an earlier look-up
        resolver.starts = c.starts;
        resolver.hostName = c.hasName ? std::optional<std::string>("snooker-room") : std::nullopt;
        resolver.resolved =
            c.resolves ? std::optional(std::vector<Ipv4Address>{{192, 168, 0, 5}}) : std::nullopt;
        IpSeek(resolver);
        EXPECT_EQ(game.LocalAddress, c.address);
        // Must stop the test on a mismatch, since the loop below indexes the recorded messages by
        // the expected count.
        ASSERT_EQ(screen.messages.size(), c.shown.size());
        for (size_t i = 0; i < c.shown.size(); ++i) {
            EXPECT_EQ(screen.messages[i].text, c.shown[i].text) << i;
            EXPECT_EQ(screen.messages[i].title, c.shown[i].title) << i;
            EXPECT_EQ(screen.messages[i].icon, c.shown[i].icon) << i;
        }
    }
}

TEST_F(IpSeekTest, AnEmptyResolutionIsAFailure) {
    resolver.resolved = std::vector<Ipv4Address>{};
    IpSeek(resolver);
    ASSERT_EQ(screen.messages.size(), 2u);
    EXPECT_EQ(screen.messages[0].text, "连接失败，对方计算机没有响应。");
    EXPECT_EQ(screen.messages[1].text, Result(""));
}

// The second look-up must replace the stored text. If it appended, the two addresses would become
// four and the two messages would differ.
TEST_F(IpSeekTest, TwiceInARowShowsTheSameAddressTwice) {
    resolver.resolved = std::vector<Ipv4Address>{{192, 168, 0, 5}, {10, 0, 0, 2}};
    IpSeek(resolver);
    IpSeek(resolver);
    EXPECT_EQ(game.LocalAddress, "192.168.0.5、10.0.0.2");
    ASSERT_EQ(screen.messages.size(), 2u);
    EXPECT_EQ(screen.messages[0].text, screen.messages[1].text);
}

TEST_F(IpSeekTest, TheQuietLookUpGivesTheSameAddressesAndShowsNothing) {
    resolver.resolved = std::vector<Ipv4Address>{{127, 0, 1, 1}};
    resolver.interfaces = {{192, 168, 0, 5}};
    const std::vector<Ipv4Address> expected = {{192, 168, 0, 5}};
    EXPECT_EQ(LocalAddresses(resolver), expected);
    resolver.hostName.reset();
    EXPECT_TRUE(LocalAddresses(resolver).empty());
    EXPECT_TRUE(screen.messages.empty());
}

// Bytes above 127 are the ones at risk: read as signed, 255 would come out as -1 and 128 as -128.
TEST(DottedAddressTest, WritesEveryByteUnsigned) {
    EXPECT_EQ(DottedAddress({0, 0, 0, 0}), "0.0.0.0");
    EXPECT_EQ(DottedAddress({255, 128, 7, 10}), "255.128.7.10");
}

// Depends on the machine it runs on; with no interface to report, the loop has nothing to check
// and the test passes.
TEST(SystemResolverTest, InterfaceAddressesAreNeverLoopback) {
    for (const Ipv4Address& a : SystemResolver().InterfaceAddresses())
        EXPECT_FALSE(IsLoopback(a)) << DottedAddress(a);
}

} // namespace
} // namespace pool

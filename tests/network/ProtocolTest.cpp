#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

#include "network/Protocol.h"
#include "progress/ProgressFile.h"
#include "table/GameState.h"
#include "table/TipGrid.h"
#include "tests/support/FreshMatch.h"
#include "tests/support/RecordingScreen.h"

namespace pool::net {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::string MatchText() {
    test::RecordingScreen screen;
    test::RackFreshMatch("甲", "乙");
    return *WriteProgressText(TakeProgress(game));
}

// The body of a frame (its header cut off).
std::string Body(const Message& message) {
    const std::optional<std::string> frame = EncodeFrame(message);
    EXPECT_TRUE(frame.has_value());
    return frame ? frame->substr(kFrameHeaderBytes) : std::string();
}

Message Decode(const std::string& body) {
    const Decoded decoded = DecodeBody(body);
    EXPECT_TRUE(decoded.message.has_value()) << decoded.error;
    return decoded.message.value_or(Message{Ping{}});
}

void PutDouble(std::string& body, size_t at, double value) {
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    for (int i = 0; i < 8; ++i)
        body[at + i] = static_cast<char>(bits >> (56 - 8 * i));
}

TEST(ProtocolTest, EveryMessageComesBackAsItWasSentToTheLastBit) {
    Match match{7, {0, 1, 2, 3, 4, 5, 6, 0, 1, 2, 3, 4, 5, 6, 0, 1}, MatchText(), {}};
    match.record = *ReadProgressText(match.text).record;
    const std::vector<Message> messages = {
        Hello{kProtocolVersion, 0x0123456789ABCDEFULL, "012345", "蓝色海豚"},
        Welcome{kProtocolVersion, 42, "晨光灰鹦鹉"},
        Refuse{RefuseReason::WrongCode},
        Refuse{RefuseReason::TooManyCodes},
        match,
        Aim{3, -359.99999999999994, 0.2, 1500, 194, false, true},
        Aim{3, 0x1.999999999999ap-1, 1.0, 360, 0, true, false},
        // A turn just below 0 can come out as exactly 360 for the stroke.
        Stroke{4, 11, 360, 2, -0x1p-60, 3.0, 323},
        Stroke{4, 12, 0x1.999999999999ap-1, 194, 0x1.999999999999ap-1, 0.2, 62},
        // The real table's strokes and aims with a tip off the centre.
        Stroke{4, 13, 90, 100, 90, 0.2, 62, GridTip(-3, -5)},
        Aim{3, 45, 0.2, 62, 100, true, false, GridTip(8, 0)},
        Place{5, 38.000004f, 401.99997f},
        ShotHash{6, 99, 0xFFFFFFFFFFFFFFFFULL},
        Rack{8, {6, 6, 6, 6, 6, 6, 6, 6, 0, 0, 0, 0, 0, 0, 0, 0}},
        Ping{},
        Bye{ByeReason::WindowClosed},
        Bye{ByeReason::NoAgreement},
        PushOutChoice{4, 2, PushOutAnswer::Declare},
        PushOutChoice{9, 0xFFFFFFFF, PushOutAnswer::HandBack},
    };
    for (const Message& sent : messages) {
        SCOPED_TRACE(static_cast<int>(TypeOf(sent)));
        const std::optional<std::string> frame = EncodeFrame(sent);
        ASSERT_TRUE(frame.has_value());
        const size_t length =
            static_cast<unsigned char>((*frame)[0]) << 8 | static_cast<unsigned char>((*frame)[1]);
        EXPECT_EQ(length, frame->size() - kFrameHeaderBytes);
        EXPECT_EQ(Decode(frame->substr(kFrameHeaderBytes)), sent);
    }
}

TEST(ProtocolTest, ADoubleTravelsAsItsBitsNeverAsDecimalText) {
    const std::string body = Body(Stroke{1, 2, 0x1.999999999999ap-1, 100, 0.8, 0.2, 323});
    // Type, generation, shot, then the angle's eight bytes, high first.
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits = bits << 8 | static_cast<unsigned char>(body[9 + i]);
    EXPECT_EQ(bits, std::bit_cast<uint64_t>(0x1.999999999999ap-1));
    EXPECT_EQ(body.find("0.8"), std::string::npos);
}

TEST(ProtocolTest, BodiesThatFailTheirChecksAreRefusedWithAReason) {
    const std::string stroke = Body(Stroke{1, 2, 10, 100, 10, 3, 323});
    const std::string aim = Body(Aim{1, 10, 3, 323, 100, true, true});
    const std::string place = Body(Place{1, 100, 100});
    const std::string hello = Body(Hello{kProtocolVersion, 1, "123456", "甲"});
    const std::string welcome = Body(Welcome{kProtocolVersion, 1, "甲"});
    const std::string match = Body(Match{1, {}, MatchText(), {}});
    const std::string choice = Body(PushOutChoice{1, 2, PushOutAnswer::Shoot});
    struct Case {
        const char* what;
        std::string body;
    };
    std::vector<Case> cases = {
        {"empty", ""},
        {"unknown type", std::string(1, '\x0D')},
        {"type zero", std::string(1, '\0')},
        {"truncated stroke", stroke.substr(0, stroke.size() - 1)},
        {"stroke with a byte after it", stroke + '\0'},
        {"ping with a byte after it", std::string("\x0A\x00", 2)},
        {"truncated hello", hello.substr(0, 12)},
        {"truncated match text", match.substr(0, match.size() - 10)},
        {"oversize body", std::string(kMaxFrameBytes + 1, '\x0A')},
        {"refusal of no kind", std::string("\x03\x00", 2)},
        {"refusal beyond the kinds", std::string("\x03\x07", 2)},
        {"bye of no kind", std::string("\x0B\x09", 2)},
        // Push-out answer: type, generation, shot, answer.
        {"push-out answer of no kind", choice.substr(0, 9) + '\0'},
        {"push-out answer beyond the kinds", choice.substr(0, 9) + '\x05'},
        {"truncated push-out answer", choice.substr(0, 9)},
        {"push-out answer with a byte after it", choice + '\0'},
    };
    const auto withDouble = [](std::string body, size_t at, double value) {
        PutDouble(body, at, value);
        return body;
    };
    // Stroke: type 1, generation 4, shot 4, then angle, power, aim angle, step, length.
    const size_t angle = 9, power = 17, aimAngle = 25, step = 33, length = 41;
    cases.push_back({"stroke angle NaN", withDouble(stroke, angle, kNaN)});
    cases.push_back({"stroke angle negative", withDouble(stroke, angle, -0.5)});
    cases.push_back({"stroke angle beyond a turn", withDouble(stroke, angle, 360.00000000000006)});
    cases.push_back({"stroke power infinite", withDouble(stroke, power, kInf)});
    cases.push_back({"stroke power odd", withDouble(stroke, power, 99)});
    cases.push_back({"stroke power beyond the meter", withDouble(stroke, power, 196)});
    cases.push_back({"stroke power negative", withDouble(stroke, power, -2)});
    cases.push_back({"stroke power not whole", withDouble(stroke, power, 100.5)});
    cases.push_back({"stroke aim angle -360", withDouble(stroke, aimAngle, -360)});
    cases.push_back({"stroke step of no precision", withDouble(stroke, step, 0.5)});
    cases.push_back({"stroke route length not the box's", withDouble(stroke, length, 324)});
    // Aim: type, generation, aim angle, step, length, power, flags.
    cases.push_back({"aim angle 360", withDouble(aim, 5, 360)});
    cases.push_back({"aim power NaN", withDouble(aim, 29, kNaN)});
    std::string flags = aim;
    flags.back() = '\x04';
    cases.push_back({"aim flags unknown", flags});
    // Place: type, generation, x, y as floats.
    std::string nanPlace = place;
    const uint32_t nanBits = std::bit_cast<uint32_t>(std::numeric_limits<float>::quiet_NaN());
    for (int i = 0; i < 4; ++i)
        nanPlace[5 + i] = static_cast<char>(nanBits >> (24 - 8 * i));
    cases.push_back({"placement NaN", nanPlace});
    // Hello: type, version, physics, code, name.
    std::string letterCode = hello;
    letterCode[11] = 'x';
    cases.push_back({"join code with a letter", letterCode});
    std::string longName = hello.substr(0, 17) + '\x19' + std::string(25, 'a');
    cases.push_back({"name over 24 bytes", longName});
    // Welcome: type, version, physics, name. (A guest's name is the host's
    // to refuse, see below.)
    cases.push_back({"host's name with a double quote", welcome.substr(0, 11) + '\x01' + '"'});
    cases.push_back({"host's name not UTF-8", welcome.substr(0, 11) + '\x02' + "\xE7\x94"});
    cases.push_back({"host's empty name", welcome.substr(0, 11) + '\x00'});
    // Match: type, generation, 16 frames, text length, text.
    std::string badFrame = match;
    badFrame[5] = '\x07';
    cases.push_back({"rack frame 7", badFrame});
    std::string badText = match;
    badText.replace(badText.find("\"A\""), 3, "\"C\"");
    cases.push_back({"match text no progress file", badText});
    std::string longerText = match;
    longerText[21] = static_cast<char>(longerText[21] + 1);
    cases.push_back({"match text length past the end", longerText});

    for (const Case& c : cases) {
        const Decoded decoded = DecodeBody(c.body);
        EXPECT_FALSE(decoded.message.has_value()) << c.what;
        EXPECT_FALSE(decoded.error.empty()) << c.what;
    }
}

TEST(ProtocolTest, ATipTravelsOnlyWhenItIsOffTheCentreAndOnTheGrid) {
    // A centred tip adds nothing: a classic stroke and aim keep their bytes.
    const std::string plain = Body(Stroke{1, 2, 10, 100, 10, 0.2, 323});
    const std::string plainAim = Body(Aim{1, 10, 0.2, 323, 100, true, true});
    EXPECT_EQ(plain.size(), 49u);
    EXPECT_EQ(plainAim.size(), 38u);
    const std::string tipped = Body(Stroke{1, 2, 10, 100, 10, 0.2, 323, GridTip(1, -2)});
    ASSERT_EQ(tipped.size(), plain.size() + 16);
    EXPECT_EQ(tipped.substr(0, plain.size()), plain);
    // What may not be chosen is never sent, and refused when it arrives.
    for (const CueTip bad : {CueTip{0.1, 0}, CueTip{0.375, 0.375}, CueTip{kNaN, 0}}) {
        EXPECT_FALSE(EncodeFrame(Stroke{1, 2, 10, 100, 10, 0.2, 323, bad})) << bad.side;
        EXPECT_FALSE(EncodeFrame(Aim{1, 10, 0.2, 323, 100, true, true, bad})) << bad.side;
        std::string body = tipped;
        PutDouble(body, plain.size(), bad.side);
        PutDouble(body, plain.size() + 8, bad.height);
        EXPECT_FALSE(DecodeBody(body).message) << bad.side;
    }
    struct Case {
        const char* what;
        std::string body;
    } cases[] = {
        {"half a tip", tipped.substr(0, plain.size() + 8)},
        {"a centred tip written out", plain + std::string(16, '\0')},
        {"aim with a centred tip written out", plainAim + std::string(16, '\0')},
        {"a byte after the tip", tipped + '\0'},
    };
    for (const Case& c : cases) {
        const Decoded decoded = DecodeBody(c.body);
        EXPECT_FALSE(decoded.message.has_value()) << c.what;
        EXPECT_FALSE(decoded.error.empty()) << c.what;
    }
}

TEST(ProtocolTest, AGreetingOfAnotherVersionDecodesToItsVersionAlone) {
    // A later version may lay out the rest differently; the refusal needs the version only.
    std::string body = Body(Hello{kProtocolVersion, 1, "123456", "甲"}).substr(0, 3);
    body[2] = static_cast<char>(kProtocolVersion + 1);
    body += "anything at all";
    const Decoded decoded = DecodeBody(body);
    ASSERT_TRUE(decoded.message.has_value()) << decoded.error;
    EXPECT_EQ(std::get<Hello>(*decoded.message).version, kProtocolVersion + 1);
}

TEST(ProtocolTest, AGreetingWithANameTheHostCannotTakeDecodesSoTheHostCanSayWhy) {
    const std::string hello = Body(Hello{kProtocolVersion, 1, "123456", "甲"});
    for (const std::string& name :
         {std::string("\""), std::string("\xE7\x94"), std::string(), std::string("电脑中级")}) {
        const Decoded decoded = DecodeBody(hello.substr(0, 17) + static_cast<char>(name.size()) + name);
        ASSERT_TRUE(decoded.message.has_value()) << decoded.error;
        EXPECT_EQ(std::get<Hello>(*decoded.message).name, name);
        // ... and this side never sends one.
        EXPECT_FALSE(EncodeFrame(Hello{kProtocolVersion, 1, "123456", name}));
    }
}

TEST(ProtocolTest, NothingThatFailsTheChecksIsEverSent) {
    EXPECT_FALSE(EncodeFrame(Stroke{1, 1, kNaN, 0, 0, 3, 323}));
    EXPECT_FALSE(EncodeFrame(Aim{1, 0, 3, 323, 195, true, false}));
    EXPECT_FALSE(EncodeFrame(Hello{kProtocolVersion, 1, "12345", "甲"}));
    EXPECT_FALSE(EncodeFrame(Welcome{kProtocolVersion, 1, "七个字的名字呀"}));
    EXPECT_FALSE(EncodeFrame(PushOutChoice{1, 1, static_cast<PushOutAnswer>(0)}));
    // A match text beyond a frame.
    EXPECT_FALSE(EncodeFrame(Match{1, {}, std::string(kMaxFrameBytes, 'x'), {}}));
}

TEST(ProtocolTest, NamesAreOneToSixWritableCharacters) {
    struct Case {
        const char* name;
        bool ok;
    };
    const Case cases[] = {
        {"甲", true},           {"蓝色海豚", true}, {"晨光灰鹦鹉", true},      {"Player", true},
        {"六个字的名字", true}, {"", false},        {"七个字的名字呀", false}, {"   ", false},
        {"a\"b", false},        {"a\nb", false},    {"a\tb", false},           {"😀", false}, // not in GBK
        {"\xC0\x80", false}, // an over-long form
        {"电脑中级", false}, // the computer's seat
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPlayerName(c.name), c.ok) << c.name;
}

TEST(FrameReaderTest, CutsTheStreamIntoBodiesWhereverTheBytesBreak) {
    const std::string a = *EncodeFrame(Ping{});
    const std::string b = *EncodeFrame(Stroke{1, 1, 10, 100, 10, 3, 323});
    const std::string c = *EncodeFrame(Bye{ByeReason::Disconnect});
    const std::string stream = a + b + c;
    for (size_t chunk = 1; chunk <= stream.size(); ++chunk) {
        FrameReader reader;
        std::vector<std::string> bodies;
        for (size_t at = 0; at < stream.size(); at += chunk) {
            ASSERT_TRUE(reader.Append(std::string_view(stream).substr(at, chunk)));
            while (std::optional<std::string> body = reader.Next())
                bodies.push_back(*body);
        }
        ASSERT_EQ(bodies.size(), 3u) << chunk;
        EXPECT_EQ(bodies[1], b.substr(kFrameHeaderBytes)) << chunk;
        EXPECT_FALSE(reader.PeekType().has_value());
    }
}

TEST(FrameReaderTest, AHeaderOfNoOrTooManyBytesBreaksTheStreamForGood) {
    for (const std::string& header :
         {std::string("\x00\x00", 2), std::string("\x10\x01", 2), std::string("\xFF\xFF", 2)}) {
        FrameReader reader;
        EXPECT_FALSE(reader.Append(header));
        EXPECT_TRUE(reader.Failed());
        EXPECT_FALSE(reader.Append(*EncodeFrame(Ping{})));
        EXPECT_FALSE(reader.Next().has_value());
    }
    // The frames before a bad header are still there to be handled.
    FrameReader reader;
    reader.Append(*EncodeFrame(Ping{}) + std::string("\xFF\xFF", 2));
    EXPECT_EQ(reader.Next(), std::string(1, '\x0A'));
    EXPECT_TRUE(reader.Failed());
    EXPECT_FALSE(reader.Next().has_value());
}

TEST(FrameReaderTest, APeerCannotPileUpMoreThanItsShareOfBytes) {
    FrameReader reader;
    const std::string ping = *EncodeFrame(Ping{});
    std::string flood;
    while (flood.size() <= kMaxWaitingBytes)
        flood += ping;
    EXPECT_FALSE(reader.Append(flood));
    EXPECT_TRUE(reader.Failed());
    // Read as they come, the same bytes are no flood.
    FrameReader drained;
    for (size_t at = 0; at < flood.size(); at += ping.size()) {
        ASSERT_TRUE(drained.Append(std::string_view(flood).substr(at, ping.size())));
        ASSERT_TRUE(drained.Next().has_value());
    }
    // Taken no faster than there is room, the bytes of one large read are
    // frames one by one, however far past the limit they go.
    FrameReader roomy;
    size_t frames = 0;
    for (size_t at = 0; at < flood.size();) {
        const size_t take = std::min(roomy.Room(), flood.size() - at);
        ASSERT_TRUE(roomy.Append(std::string_view(flood).substr(at, take)));
        at += take;
        while (roomy.Next())
            ++frames;
    }
    EXPECT_EQ(frames, flood.size() / ping.size());
    EXPECT_FALSE(roomy.Failed());
}

TEST(ValueChecksTest, TheMeterTheAimAndTheRouteBox) {
    EXPECT_TRUE(IsMeterValue(0));
    EXPECT_TRUE(IsMeterValue(194));
    EXPECT_FALSE(IsMeterValue(1));
    EXPECT_FALSE(IsMeterValue(196));
    EXPECT_FALSE(IsMeterValue(-0.0 - 2));
    EXPECT_TRUE(IsAimStep(0.2));
    EXPECT_FALSE(IsAimStep(0.2000000000000001));
    EXPECT_TRUE(IsRouteLength(360));
    EXPECT_TRUE(IsRouteLength(62));
    EXPECT_FALSE(IsRouteLength(363));
    EXPECT_FALSE(IsAimAngle(kNaN));
    EXPECT_TRUE(IsAimAngle(-359.9));
    EXPECT_TRUE(IsJoinCode("000000"));
    EXPECT_FALSE(IsJoinCode("00000a"));
    EXPECT_FALSE(IsJoinCode("1234567"));
}

} // namespace
} // namespace pool::net

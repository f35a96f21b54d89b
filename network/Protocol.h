#pragma once
// What two copies of the game say to each other during a network match: the
// messages, their bytes on the stream, and every check a message passes
// before the match hears of it. Nothing from the network is trusted: a body
// that is short, long, out of range or not finite decodes to an error.
//
// A frame is a two-byte length (big-endian, 1 to kMaxFrameBytes) and a body
// of that many bytes whose first byte names the message. Integers are
// big-endian; a double travels as the 64 bits of its value and a float as its
// 32 bits, so a stroke arrives bit for bit as it was played. A cue tip off the
// centre follows the aim and the stroke as two doubles (side, height); a
// centred one is left out, so a classic match's messages keep their bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "progress/MatchFile.h"
#include "progress/ProgressFile.h"
#include "table/GameState.h"

namespace pool::net {

// Raised whenever an older build would misread the conversation; 3 brought
// nine-ball's push-out answers (PushOutChoice), which take a shot number.
inline constexpr uint16_t kProtocolVersion = 3;
inline constexpr uint16_t kDefaultPort = 47147;
// The largest body of a frame; a progress file's text fits with room to spare.
inline constexpr size_t kMaxFrameBytes = 4096;
inline constexpr size_t kFrameHeaderBytes = 2;
// Bytes received and not yet handled that a peer may pile up; the transport
// reads no more than there is room for.
inline constexpr size_t kMaxWaitingBytes = 64 * 1024;
inline constexpr int kJoinCodeDigits = 6;
// A player name as the players dialog takes it: at most six characters.
inline constexpr int kNameMaxCharacters = 6;
inline constexpr size_t kNameMaxBytes = 4 * kNameMaxCharacters;

enum class MessageType : uint8_t {
    Hello = 1,     // guest -> host: version, physics, join code, guest's name
    Welcome,       // host -> guest: version, physics, host's name
    Refuse,        // host -> guest: why the guest may not join
    Match,         // host -> guest: the whole match as a progress file, and the next rack's frames
    Aim,           // player at the table -> other: route line and meter
    Stroke,        // player at the table -> other: the stroke, played on both tables
    Place,         // player at the table -> other: the cue ball put down by hand
    ShotHash,      // both, after every shot: the hash of the stored part of the match
    Rack,          // host -> guest: the frames of the rack after the next one
    Ping,          // both: still there
    Bye,           // both: leaving, and why
    PushOutChoice, // player at the table -> other: the answer to nine-ball's push-out question
};

// Rotation frames (0 to 6) of the sixteen balls of a rack.
using RackFrames = std::array<uint8_t, kBallCount>;
inline constexpr int kRackFrameCount = 7;

struct Hello {
    uint16_t version = kProtocolVersion;
    uint64_t physics = 0;
    std::string code;
    std::string name;
    bool operator==(const Hello&) const = default;
};

struct Welcome {
    uint16_t version = kProtocolVersion;
    uint64_t physics = 0;
    std::string name;
    bool operator==(const Welcome&) const = default;
};

enum class RefuseReason : uint8_t {
    WrongCode = 1,
    WrongVersion,
    WrongPhysics,
    Busy, // another opponent is joining or playing
    BadName,
    TooManyCodes, // this address gave too many wrong codes: it may try no more
};
struct Refuse {
    RefuseReason reason = RefuseReason::Busy;
    bool operator==(const Refuse&) const = default;
};

struct Match {
    uint32_t generation = 0;
    RackFrames next{};
    std::string text;         // the stored match's bytes (a progress file for the points game)
    ProgressRecord record;    // what the reader made of them (filled by the decoder)
    MatchRulesRecord rules{}; // the table, the game and the rack (filled by the decoder)
    bool operator==(const Match&) const = default;
};

struct Aim {
    uint32_t generation = 0;
    double aimAngle = 0;   // AimAngle, -360 < a < 360
    double aimStep = 3;    // AimStep: 0.2, 1 or 3
    double lineLength = 0; // AimLineLength
    double power = 0;      // PowerValue, even, 0 .. 194
    bool powerRising = true;
    bool turned = false; // an arrow key turned the aim: the route line is drawn afresh
    CueTip tip{};        // the real table's cue tip, on its grid
    bool operator==(const Aim&) const = default;
};

struct Stroke {
    uint32_t generation = 0;
    uint32_t shot = 0;
    double angle = 0; // BallAngle[0], 0 <= a <= 360 (a turn just below 0 can round to 360)
    double power = 0; // PowerValue, even, 0 .. 194
    double aimAngle = 0;
    double aimStep = 3;
    double lineLength = 0;
    CueTip tip{}; // the real table's cue tip, on its grid (the centre on the classic table)
    bool operator==(const Stroke&) const = default;
};

struct Place {
    uint32_t generation = 0;
    float x = 0; // the cue ball's centre, table pixels, as PlaceCueBall takes it
    float y = 0;
    bool operator==(const Place&) const = default;
};

struct ShotHash {
    uint32_t generation = 0;
    uint32_t shot = 0;
    uint64_t hash = 0;
    bool operator==(const ShotHash&) const = default;
};

// Nine-ball's two push-out questions, answered by the player at the table:
// after the break, whether the next stroke is a push-out (Declare or
// Decline); after the other player's push-out, whether to shoot from there
// (Shoot) or hand the table back (HandBack). An answer is played like a
// stroke: it takes the shot number the next stroke would have had, and both
// tables compare their hash after it.
enum class PushOutAnswer : uint8_t { Declare = 1, Decline, Shoot, HandBack };
struct PushOutChoice {
    uint32_t generation = 0;
    uint32_t shot = 0;
    PushOutAnswer answer = PushOutAnswer::Decline;
    bool operator==(const PushOutChoice&) const = default;
};

struct Rack {
    uint32_t generation = 0;
    RackFrames next{};
    bool operator==(const Rack&) const = default;
};

struct Ping {
    bool operator==(const Ping&) const = default;
};

enum class ByeReason : uint8_t {
    Disconnect = 1, // the player chose to end the network match
    WindowClosed,
    Fault,       // the leaving side found something wrong in what it received
    NoAgreement, // the two matches could not be brought to agree
    Flood,       // the leaving side received more messages than a game sends
};
struct Bye {
    ByeReason reason = ByeReason::Disconnect;
    bool operator==(const Bye&) const = default;
};

using Message =
    std::variant<Hello, Welcome, Refuse, Match, Aim, Stroke, Place, ShotHash, Rack, Ping, Bye, PushOutChoice>;

MessageType TypeOf(const Message& message);

// The whole frame: length, type and body. A Match whose text does not fit in
// a frame, or any message whose values fail the checks below, gives nothing.
// A greeting with a name the host cannot take is sent nowhere, though it
// decodes: the host refuses it with a reason instead of calling it damaged.
std::optional<std::string> EncodeFrame(const Message& message);

struct Decoded {
    std::optional<Message> message;
    std::string error; // why the body was refused, when it was
};

// Checks and reads one frame body (type byte first). Hello and Welcome of
// another protocol version decode to their version alone, so the refusal can
// say what was wrong.
Decoded DecodeBody(std::string_view body);

// Cuts the byte stream into frame bodies.
class FrameReader {
  public:
    // Takes received bytes. False, for good, once a header announces a body
    // outside 1 .. kMaxFrameBytes or more than kMaxWaitingBytes wait.
    bool Append(std::string_view bytes);
    // How many more bytes Append takes now: a transport reads no more than
    // this from its stream, so a large read is never a fault.
    size_t Room() const;
    // The type byte of the next complete body, if one is there.
    std::optional<uint8_t> PeekType() const;
    // The next complete body.
    std::optional<std::string> Next();
    bool Failed() const { return failed_; }

  private:
    bool CheckHeader();

    std::string buffer_;
    size_t start_ = 0;
    bool failed_ = false;
};

// The values a message may carry.
bool IsMeterValue(double power);   // even whole number 0 .. 194
bool IsAimAngle(double angle);     // -360 < angle < 360
bool IsStrokeAngle(double angle);  // 0 <= angle <= 360
bool IsAimStep(double step);       // 0.2, 1 or 3, as the precision sets it
bool IsRouteLength(double length); // a length of the route-length box, or a rack's 360
bool IsMessageTip(CueTip tip);     // an allowed tip on the grid
bool IsJoinCode(std::string_view code);
// One to six characters of valid UTF-8, not only blanks, no control
// character or double quote, every character writable in a progress file, and
// none of the computer's names.
bool IsPlayerName(std::string_view name);

} // namespace pool::net

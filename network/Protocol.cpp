/*
 * Turns messages into length-prefixed frames and back, and judges the values they carry.
 * EncodeFrame checks a message, then writes it field by field into one buffer whose two length
 * bytes are filled in last. In the other direction FrameReader gathers stream bytes and hands out
 * whole bodies, and DecodeBody reads a body in the same field order, requires it to be used up and
 * runs the same Check as the sender. Both directions must therefore change together: a field
 * added, moved or resized in one needs the same in the other.
 */
#include "network/Protocol.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <type_traits>

#include "platform/Files.h"
#include "rules/Seats.h"
#include "table/Precision.h"
#include "table/StrengthMeter.h"
#include "table/TipGrid.h"

namespace pool::net {

namespace {

// ------------------------------------------------------------------ writing

class Writer {
  public:
    // Every other integer and floating-point write ends up here, high half first, so the byte
    // order is settled by the order of these calls and not by the machine. U16(0x1234) appends 12,
    // then 34. PrivateTable.h declares an enum of this class's name in pool::net; were it included
    // here, the use in EncodeFrame would be ambiguous.
    void U8(uint8_t v) { bytes_.push_back(static_cast<char>(v)); }
    void U16(uint16_t v) {
        U8(static_cast<uint8_t>(v >> 8));
        U8(static_cast<uint8_t>(v));
    }
    void U32(uint32_t v) {
        U16(static_cast<uint16_t>(v >> 16));
        U16(static_cast<uint16_t>(v));
    }
    void U64(uint64_t v) {
        U32(static_cast<uint32_t>(v >> 32));
        U32(static_cast<uint32_t>(v));
    }
    void F64(double v) { U64(std::bit_cast<uint64_t>(v)); }
    void F32(float v) { U32(std::bit_cast<uint32_t>(v)); }
    void Raw(std::string_view v) { bytes_.append(v); }
    void Frames(const RackFrames& frames) {
        for (uint8_t f : frames)
            U8(f);
    }
    std::string& Bytes() { return bytes_; }

  private:
    std::string bytes_;
};

// ------------------------------------------------------------------ reading

class Reader {
  public:
    // Keeps a view of the caller's bytes and not a copy, so those bytes must outlive the reader.
    // Errors are sticky: after the first one each read gives zero or an empty string, which lets a
    // decoder read all its fields in a row and ask Failed once at the end.
    explicit Reader(std::string_view bytes) : rest_(bytes) {}

    // The error text doubles as the failure flag, so Fail must be given a non-empty reason.
    bool Failed() const { return !error_.empty(); }
    const std::string& Error() const { return error_; }
    void Fail(std::string why) {
        // The first reason is kept, since later ones are mostly consequences of it.
        if (error_.empty())
            error_ = std::move(why);
    }
    bool AtEnd() const { return rest_.empty(); }
    // The body must end exactly here.
    void End() {
        if (!Failed() && !rest_.empty())
            Fail("消息末尾多出了字节");
    }

    uint8_t U8() {
        if (!Take(1))
            return 0;
        return static_cast<uint8_t>(taken_[0]);
    }
    uint16_t U16() {
        // The high half is read in a statement of its own because C++ does not fix which operand
        // of | is evaluated first; with both reads in one expression the bytes could come out
        // swapped. U32 and U64 do the same.
        const uint16_t high = U8();
        return static_cast<uint16_t>(high << 8 | U8());
    }
    uint32_t U32() {
        const uint32_t high = U16();
        return high << 16 | U16();
    }
    uint64_t U64() {
        const uint64_t high = U32();
        return high << 32 | U32();
    }
    // Any bit pattern is accepted here, NaN and infinity included; the range checks that run after
    // decoding are what turn those away.
    double F64() { return std::bit_cast<double>(U64()); }
    float F32() { return std::bit_cast<float>(U32()); }
    std::string Bytes(size_t count) {
        if (!Take(count))
            return {};
        return std::string(taken_);
    }
    RackFrames Frames() {
        RackFrames frames{};
        for (uint8_t& f : frames) {
            f = U8();
            // Without the Failed test a short body would still be safe to loop over, as its
            // missing frames read as 0, but the test keeps this check to bytes that really
            // arrived.
            if (!Failed() && f >= kRackFrameCount)
                Fail("球的花色帧超出 0 到 6");
        }
        return frames;
    }

  private:
    bool Take(size_t count) {
        // Refusing after a failure keeps a later, smaller read from succeeding on bytes that
        // belong to another field.
        if (Failed())
            return false;
        if (rest_.size() < count) {
            Fail("消息不完整");
            return false;
        }
        // Only a view: the next successful Take replaces it, so callers use or copy it at once.
        taken_ = rest_.substr(0, count);
        rest_.remove_prefix(count);
        return true;
    }

    std::string_view rest_;
    std::string_view taken_;
    std::string error_;
};

// ------------------------------------------------------------------ checks

bool CheckAim(const Aim& a, std::string& why) {
    // The first rule broken gives the reason. Each predicate is written so that NaN makes it
    // false, which is why no separate finiteness test is needed before them.
    if (!IsAimAngle(a.aimAngle))
        why = "瞄准角度超出范围";
    else if (!IsAimStep(a.aimStep))
        why = "瞄准精度不是高、中、低之一";
    else if (!IsRouteLength(a.lineLength))
        why = "路线长度不是可选的长度";
    else if (!IsMeterValue(a.power))
        why = "力度超出力度条的范围";
    else if (!IsMessageTip(a.tip))
        why = "击球点不在可选的位置";
    return why.empty();
}

bool CheckStroke(const Stroke& s, std::string& why) {
    // The stroke's own angle and the aim's angle have different ranges: 360 passes here but fails
    // as an aim angle, while -90 does the opposite.
    if (!IsStrokeAngle(s.angle))
        why = "击球角度超出范围";
    else if (!IsMeterValue(s.power))
        why = "击球力度超出力度条的范围";
    else if (!IsAimAngle(s.aimAngle))
        why = "瞄准角度超出范围";
    else if (!IsAimStep(s.aimStep))
        why = "瞄准精度不是高、中、低之一";
    else if (!IsRouteLength(s.lineLength))
        why = "路线长度不是可选的长度";
    else if (!IsMessageTip(s.tip))
        why = "击球点不在可选的位置";
    return why.empty();
}

// A tip off the centre, after the rest of an aim or a stroke.
void WriteTip(Writer& w, CueTip tip) {
    // Nothing marks a missing tip except the end of the body, so the tip has to stay the last
    // field of an aim or a stroke. Anything written after it would be read as a tip.
    if (tip == CueTip{})
        return;
    w.F64(tip.side);
    w.F64(tip.height);
}

CueTip ReadTip(Reader& r) {
    // No bytes left means a centred tip. A partly present one, say 8 of its 16 bytes, fails in the
    // second F64 as an incomplete message.
    if (r.Failed() || r.AtEnd())
        return {};
    CueTip tip;
    tip.side = r.F64();
    tip.height = r.F64();
    // A centred tip that was written out is refused, so that a centred stroke has a single form on
    // the wire.
    if (!r.Failed() && tip == CueTip{})
        r.Fail("居中的击球点不应写出");
    return tip;
}

bool CheckPlace(const Place& p, std::string& why) {
    // Finiteness is all that is asked; whether the cue ball may lie at that spot is not decided
    // here.
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
        why = "白球位置不是有限的数";
    return why.empty();
}

bool CheckFrames(const RackFrames& frames, std::string& why) {
    if (std::any_of(frames.begin(), frames.end(), [](uint8_t f) { return f >= kRackFrameCount; }))
        why = "球的花色帧超出 0 到 6";
    return why.empty();
}

// Every message's values, whichever side made it.
bool Check(const Message& message, std::string& why) {
    // The caller passes an empty reason, and its staying empty is the verdict; that is why the
    // results of the helper checks are ignored below. Types without a branch, such as ShotHash and
    // Ping, pass with any values.
    return std::visit(
        [&why](const auto& m) {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, Hello>) {
                if (m.version != kProtocolVersion)
                    return true; // only the version is read
                // The name is the host's to refuse, with its reason.
                if (!IsJoinCode(m.code))
                    why = "加入码不是六位数字";
            } else if constexpr (std::is_same_v<T, Welcome>) {
                if (m.version == kProtocolVersion && !IsPlayerName(m.name))
                    why = "球员名称无法使用";
            } else if constexpr (std::is_same_v<T, Refuse>) {
                // The decoder casts any byte to the enum, so a value without a name can reach this
                // point. The test spans the first to the last enumerator: one added after the last
                // needs a new upper bound here, as do the two similar tests below.
                if (m.reason < RefuseReason::WrongCode || m.reason > RefuseReason::TooManyCodes)
                    why = "未知的拒绝原因";
            } else if constexpr (std::is_same_v<T, Match>) {
                CheckFrames(m.next, why);
            } else if constexpr (std::is_same_v<T, Aim>) {
                CheckAim(m, why);
            } else if constexpr (std::is_same_v<T, Stroke>) {
                CheckStroke(m, why);
            } else if constexpr (std::is_same_v<T, Place>) {
                CheckPlace(m, why);
            } else if constexpr (std::is_same_v<T, Rack>) {
                CheckFrames(m.next, why);
            } else if constexpr (std::is_same_v<T, Bye>) {
                if (m.reason < ByeReason::Disconnect || m.reason > ByeReason::Flood)
                    why = "未知的断开原因";
            } else if constexpr (std::is_same_v<T, PushOutChoice>) {
                if (m.answer < PushOutAnswer::Declare || m.answer > PushOutAnswer::HandBack)
                    why = "未知的推杆选择";
            }
            return why.empty();
        },
        message);
}

void WriteName(Writer& w, const std::string& name) {
    // The length counts bytes, not characters: six three-byte characters are written as 18. Names
    // that pass IsPlayerName have at most 24, well within one byte.
    w.U8(static_cast<uint8_t>(name.size()));
    w.Raw(name);
}

std::string ReadName(Reader& r) {
    const uint8_t size = r.U8();
    // After this failure the Bytes call below takes nothing and returns an empty string.
    if (!r.Failed() && size > kNameMaxBytes)
        r.Fail("球员名称太长");
    return r.Bytes(size);
}

// A UTF-8 sequence's code points; nothing when the bytes are not UTF-8.
std::optional<std::u32string> CodePoints(std::string_view text) {
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t c = 0;
        // The lead byte's high bits tell how many bytes follow, and its low bits start the value.
        // E4 B8 AD: E4 gives 4 and two more bytes, then 4 becomes 0x138 and 0x4E2D as six bits are
        // added each time. A continuation byte in the lead position matches no case and ends the
        // decoding.
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1;
            c = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2;
            c = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3;
            c = b & 0x07;
        } else {
            return std::nullopt;
        }
        // The sequence needs extra + 1 bytes; with fewer left, the loop below would read past the
        // end of the text.
        if (static_cast<size_t>(extra) >= text.size() - i)
            return std::nullopt;
        for (int k = 1; k <= extra; ++k) {
            const auto t = static_cast<unsigned char>(text[i + k]);
            if ((t & 0xC0) != 0x80)
                return std::nullopt;
            c = c << 6 | (t & 0x3F);
        }
        // Over-long forms, surrogates and values beyond Unicode are not characters.
        static constexpr char32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
        // The least value is looked up by sequence length: C0 80 decodes to 0, below the 0x80 a
        // two-byte form must reach, so it is refused.
        if (c < kLeast[extra] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
            return std::nullopt;
        out.push_back(c);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

} // namespace

// ------------------------------------------------------------------ values

bool IsMeterValue(double power) {
    // NaN fails the first comparison and infinity the second. 96 passes; 97 is whole but leaves 1
    // from fmod; 96.5 is stopped by floor.
    return power >= 0 && power <= kMeterLength && power == std::floor(power) && std::fmod(power, 2) == 0;
}

bool IsMessageTip(CueTip tip) {
    return IsGridTip(tip);
}

bool IsAimAngle(double angle) {
    return angle > -360 && angle < 360;
}

bool IsStrokeAngle(double angle) {
    return angle >= 0 && angle <= 360;
}

bool IsAimStep(double step) {
    // Exact comparison works because a double crosses the network with its bits unchanged, so the
    // sender's 0.2 is this 0.2. A step computed by arithmetic could miss it by a bit.
    return step == 0.2 || step == 1.0 || step == 3.0;
}

bool IsRouteLength(double length) {
    return length == kRackRouteLength ||
           std::find(std::begin(kRouteLengths), std::end(kRouteLengths), length) != std::end(kRouteLengths);
}

bool IsJoinCode(std::string_view code) {
    return code.size() == kJoinCodeDigits &&
           std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsPlayerName(std::string_view name) {
    // The byte limit comes first and bounds the work of decoding; the character limit is needed
    // too, since 24 ASCII letters fit the bytes but are far more than six characters.
    if (name.empty() || name.size() > kNameMaxBytes)
        return false;
    const std::optional<std::u32string> characters = CodePoints(name);
    if (!characters || characters->size() > static_cast<size_t>(kNameMaxCharacters))
        return false;
    bool onlyBlanks = true;
    for (char32_t c : *characters) {
        // Refuses the control characters below 0x20, DELETE, the double quote and the controls
        // from 0x80 to 0x9F.
        if (c < 0x20 || c == 0x7F || c == U'"' || (c >= 0x80 && c < 0xA0))
            return false;
        // U+3000 is the full-width space, which counts as a blank just as the ordinary one does.
        if (c != U' ' && c != U'\u3000')
            onlyBlanks = false;
    }
    // The computer's names are its seat at this keyboard, never a network player's.
    return !onlyBlanks && !ComputerLevelOfName(name) && Utf8ToGbk(name).has_value();
}

// ------------------------------------------------------------------ messages

MessageType TypeOf(const Message& message) {
    // Depends on the variant listing its alternatives in the order of the MessageType values,
    // which start at 1 and have no gaps. A new message has to take the same place in both.
    return static_cast<MessageType>(message.index() + 1);
}

std::optional<std::string> EncodeFrame(const Message& message) {
    std::string why;
    if (!Check(message, why))
        return std::nullopt;
    // Check leaves a greeting's name alone so that it can still be decoded, hence this separate
    // test on the sending side.
    if (const Hello* hello = std::get_if<Hello>(&message);
        hello && hello->version == kProtocolVersion && !IsPlayerName(hello->name))
        return std::nullopt;
    Writer w;
    w.U16(0); // the length, filled in at the end
    w.U8(static_cast<uint8_t>(TypeOf(message)));
    bool fits = true;
    std::visit(
        [&w, &fits](const auto& m) {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, Hello>) {
                w.U16(m.version);
                w.U64(m.physics);
                w.Raw(m.code);
                WriteName(w, m.name);
            } else if constexpr (std::is_same_v<T, Welcome>) {
                w.U16(m.version);
                w.U64(m.physics);
                WriteName(w, m.name);
            } else if constexpr (std::is_same_v<T, Refuse>) {
                w.U8(static_cast<uint8_t>(m.reason));
            } else if constexpr (std::is_same_v<T, Match>) {
                w.U32(m.generation);
                w.Frames(m.next);
                // The size is capped only so that the cast to 16 bits cannot wrap; an over-long
                // text is rejected through this flag. The type, generation, frames and size take
                // 23 bytes, so texts of more than 4073 bytes are caught by the body limit after
                // the visit. The record and the rules are not sent, as the receiver rebuilds them
                // from the text.
                fits = m.text.size() <= kMaxFrameBytes;
                w.U16(static_cast<uint16_t>(std::min(m.text.size(), kMaxFrameBytes)));
                w.Raw(m.text);
            } else if constexpr (std::is_same_v<T, Aim>) {
                w.U32(m.generation);
                w.F64(m.aimAngle);
                w.F64(m.aimStep);
                w.F64(m.lineLength);
                w.F64(m.power);
                // Bit 0 is the rising meter and bit 1 the turned aim, so 3 means both and the
                // decoder refuses anything above it.
                w.U8(static_cast<uint8_t>((m.powerRising ? 1 : 0) | (m.turned ? 2 : 0)));
                WriteTip(w, m.tip);
            } else if constexpr (std::is_same_v<T, Stroke>) {
                w.U32(m.generation);
                w.U32(m.shot);
                w.F64(m.angle);
                w.F64(m.power);
                w.F64(m.aimAngle);
                w.F64(m.aimStep);
                w.F64(m.lineLength);
                WriteTip(w, m.tip);
            } else if constexpr (std::is_same_v<T, Place>) {
                w.U32(m.generation);
                w.F32(m.x);
                w.F32(m.y);
            } else if constexpr (std::is_same_v<T, ShotHash>) {
                w.U32(m.generation);
                w.U32(m.shot);
                w.U64(m.hash);
            } else if constexpr (std::is_same_v<T, Rack>) {
                w.U32(m.generation);
                w.Frames(m.next);
            } else if constexpr (std::is_same_v<T, Bye>) {
                w.U8(static_cast<uint8_t>(m.reason));
            } else if constexpr (std::is_same_v<T, PushOutChoice>) {
                w.U32(m.generation);
                w.U32(m.shot);
                w.U8(static_cast<uint8_t>(m.answer));
            }
        },
        message);
    std::string& bytes = w.Bytes();
    const size_t body = bytes.size() - kFrameHeaderBytes;
    if (!fits || body > kMaxFrameBytes)
        return std::nullopt;
    // Overwrites the two placeholder bytes, high byte first. The placeholder is not counted: a
    // ShotHash has a body of 1 + 4 + 4 + 8 = 17 bytes and begins 00 11.
    bytes[0] = static_cast<char>(body >> 8);
    bytes[1] = static_cast<char>(body & 0xFF);
    // The name refers to the writer's own buffer, so without the move the return would copy it.
    return std::move(bytes);
}

Decoded DecodeBody(std::string_view body) {
    Decoded out;
    if (body.empty() || body.size() > kMaxFrameBytes) {
        out.error = "消息为空或太长";
        return out;
    }
    Reader r(body);
    const uint8_t type = r.U8();
    // Starts out as an empty Hello. A case that breaks off early leaves it so, and the Failed test
    // after the switch must come before it is used.
    Message message;
    switch (static_cast<MessageType>(type)) {
    case MessageType::Hello: {
        Hello m;
        m.version = r.U16();
        // A body cut off inside the version reads as some other number; the Failed test keeps that
        // from passing as a peer with a different version.
        if (!r.Failed() && m.version != kProtocolVersion) {
            out.message = m; // another version's body is not read
            return out;
        }
        m.physics = r.U64();
        m.code = r.Bytes(kJoinCodeDigits);
        m.name = ReadName(r);
        message = std::move(m);
        break;
    }
    case MessageType::Welcome: {
        Welcome m;
        m.version = r.U16();
        if (!r.Failed() && m.version != kProtocolVersion) {
            out.message = m;
            return out;
        }
        m.physics = r.U64();
        m.name = ReadName(r);
        message = std::move(m);
        break;
    }
    case MessageType::Refuse:
        message = Refuse{static_cast<RefuseReason>(r.U8())};
        break;
    case MessageType::Match: {
        Match m;
        m.generation = r.U32();
        m.next = r.Frames();
        const uint16_t size = r.U16();
        m.text = r.Bytes(size);
        // Ending the body here, before the common End below, means the text is parsed only when
        // the frame around it is whole. The second End then changes nothing.
        r.End();
        if (r.Failed())
            break;
        // The same reader as a match loaded from the disk.
        const MatchReadResult read = ReadMatchText(m.text);
        if (!read.record) {
            r.Fail("比赛资料不是完好的进度表（第" + std::to_string(read.error.line) + "行）");
            break;
        }
        // Both come from the reader's view of the text, so they cannot disagree with the bytes
        // that were sent.
        m.record = *read.record;
        m.rules = read.rules;
        message = std::move(m);
        break;
    }
    case MessageType::Aim: {
        Aim m;
        m.generation = r.U32();
        m.aimAngle = r.F64();
        m.aimStep = r.F64();
        m.lineLength = r.F64();
        m.power = r.F64();
        const uint8_t flags = r.U8();
        if (!r.Failed() && flags > 3)
            r.Fail("未知的瞄准标志");
        m.powerRising = (flags & 1) != 0;
        m.turned = (flags & 2) != 0;
        m.tip = ReadTip(r);
        message = m;
        break;
    }
    case MessageType::Stroke: {
        Stroke m;
        m.generation = r.U32();
        m.shot = r.U32();
        m.angle = r.F64();
        m.power = r.F64();
        m.aimAngle = r.F64();
        m.aimStep = r.F64();
        m.lineLength = r.F64();
        m.tip = ReadTip(r);
        message = m;
        break;
    }
    case MessageType::Place: {
        Place m;
        m.generation = r.U32();
        m.x = r.F32();
        m.y = r.F32();
        message = m;
        break;
    }
    case MessageType::ShotHash: {
        ShotHash m;
        m.generation = r.U32();
        m.shot = r.U32();
        m.hash = r.U64();
        message = m;
        break;
    }
    case MessageType::Rack: {
        Rack m;
        m.generation = r.U32();
        m.next = r.Frames();
        message = m;
        break;
    }
    case MessageType::Ping:
        message = Ping{};
        break;
    case MessageType::Bye:
        message = Bye{static_cast<ByeReason>(r.U8())};
        break;
    case MessageType::PushOutChoice: {
        PushOutChoice m;
        m.generation = r.U32();
        m.shot = r.U32();
        m.answer = static_cast<PushOutAnswer>(r.U8());
        message = m;
        break;
    }
    default:
        out.error = "未知的消息类型 " + std::to_string(type);
        return out;
    }
    // Order matters from here: leftover bytes first, then any read error, and only then the
    // values, because fields of a failed read hold zeros that Check might accept.
    r.End();
    if (r.Failed()) {
        out.error = r.Error();
        return out;
    }
    std::string why;
    if (!Check(message, why)) {
        out.error = why;
        return out;
    }
    out.message = std::move(message);
    return out;
}

// ------------------------------------------------------------------ frames

bool FrameReader::CheckHeader() {
    // With fewer than two unread bytes there is no header to judge yet, which is not an error.
    // Otherwise the length at the front is tested at once, without waiting for its body: 10 00 is
    // 4096 and passes, 10 01 and 00 00 fail the reader for good.
    if (buffer_.size() - start_ < kFrameHeaderBytes)
        return true;
    const size_t size = static_cast<size_t>(static_cast<unsigned char>(buffer_[start_])) << 8 |
                        static_cast<unsigned char>(buffer_[start_ + 1]);
    if (size == 0 || size > kMaxFrameBytes)
        failed_ = true;
    return !failed_;
}

bool FrameReader::Append(std::string_view bytes) {
    if (failed_)
        return false;
    // Once everything has been handed out the buffer can be emptied without moving any bytes.
    if (start_ > 0 && start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    }
    // Counts unread bytes only, not those already handed out in front of start_. The append is
    // refused whole; no part of it is stored.
    if (buffer_.size() - start_ + bytes.size() > kMaxWaitingBytes) {
        failed_ = true;
        return false;
    }
    buffer_.append(bytes);
    return CheckHeader();
}

size_t FrameReader::Room() const {
    const size_t waiting = buffer_.size() - start_;
    return failed_ || waiting >= kMaxWaitingBytes ? 0 : kMaxWaitingBytes - waiting;
}

std::optional<uint8_t> FrameReader::PeekType() const {
    // One byte beyond the header is required for the type itself. The length cannot be 0 here,
    // since CheckHeader has already failed the reader in that case.
    if (failed_ || buffer_.size() - start_ < kFrameHeaderBytes + 1)
        return std::nullopt;
    const size_t size = static_cast<size_t>(static_cast<unsigned char>(buffer_[start_])) << 8 |
                        static_cast<unsigned char>(buffer_[start_ + 1]);
    if (buffer_.size() - start_ < kFrameHeaderBytes + size)
        return std::nullopt;
    return static_cast<uint8_t>(buffer_[start_ + kFrameHeaderBytes]);
}

std::optional<std::string> FrameReader::Next() {
    // Serves as the test that a whole body is waiting and the reader has not failed.
    if (!PeekType())
        return std::nullopt;
    const size_t size = static_cast<size_t>(static_cast<unsigned char>(buffer_[start_])) << 8 |
                        static_cast<unsigned char>(buffer_[start_ + 1]);
    std::string body = buffer_.substr(start_ + kFrameHeaderBytes, size);
    start_ += kFrameHeaderBytes + size;
    // The header of the frame after it, when it is there already.
    CheckHeader();
    // Consumed bytes are dropped only after more than 4096 have gathered, so a run of small frames
    // does not shift the rest of the buffer each time.
    if (start_ > kMaxFrameBytes) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
    return body;
}

} // namespace pool::net

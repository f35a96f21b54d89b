#pragma once
// Who may join a hosted match: the join code, the host's count of wrong
// codes, and the address, port, code and name as the player gives them in
// the network dialog or on the command line.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "network/Protocol.h"

namespace pool::net {

// After this many wrong codes the host stops listening.
inline constexpr int kMaxWrongCodes = 5;

// Six digits from a uniform value in [0, 1).
std::string JoinCodeFrom(double uniform);
// A code drawn afresh from the system's random source.
std::string NewJoinCode();

// A port number 1 .. 65535 in plain decimal.
std::optional<uint16_t> ParsePort(std::string_view text);

struct HostAndPort {
    std::string host;
    uint16_t port = kDefaultPort;
    bool operator==(const HostAndPort&) const = default;
};
// "192.168.0.5", "192.168.0.5:5000", "name", "name:5000", "::1", "[::1]",
// "[::1]:5000": a bare address with several colons is IPv6 without a port.
std::optional<HostAndPort> ParseHostAndPort(std::string_view text, uint16_t defaultPort = kDefaultPort);

// deskpool --host [PORT] [--code CODE] --name NAME
// deskpool --join HOST[:PORT] --code CODE --name NAME
struct CommandLine {
    enum class Mode { Alone, Host, Join };
    Mode mode = Mode::Alone;
    std::string host;
    uint16_t port = kDefaultPort;
    std::string code; // empty for a host that draws its code
    std::string name;
    std::string error; // what was wrong with the line; empty when it is sound
};
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

inline constexpr const char* kCommandLineUsage =
    "用法：deskpool --host [端口] [--code 加入码] --name 名字\n"
    "      deskpool --join 地址[:端口] --code 加入码 --name 名字";

// The host's door while it waits for its opponent.
class HostGate {
  public:
    explicit HostGate(std::string code) : code_(std::move(code)) {}

    enum class Verdict { Accept, Refuse, RefuseAndStop };
    struct Answer {
        Verdict verdict = Verdict::Refuse;
        RefuseReason reason = RefuseReason::Busy;
    };
    // A guest's greeting: another version or physics is refused; a wrong code
    // is refused and counted, and the last allowed one stops the hosting.
    Answer Check(const Hello& hello, uint64_t physics);

    const std::string& Code() const { return code_; }
    int WrongCodes() const { return wrongCodes_; }

  private:
    std::string code_;
    int wrongCodes_ = 0;
};

} // namespace pool::net

#pragma once
// The look-up of the computer's own address behind the network menu's
// `ipseek` (the network dialog shows the same addresses to a host). The
// look-up only asks the C library's resolver; it never opens a connection.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pool {

using Ipv4Address = std::array<uint8_t, 4>;

// What the look-up needs from the system. Tests inject their own.
class AddressResolver {
  public:
    virtual ~AddressResolver() = default;
    // Prepares the network library; false if it cannot be used.
    virtual bool StartSockets() = 0;
    // The computer's host name, or nothing when it is not available.
    virtual std::optional<std::string> HostName() = 0;
    // The IPv4 addresses the name resolves to, in the resolver's order;
    // nothing when the name does not resolve.
    virtual std::optional<std::vector<Ipv4Address>> Resolve(const std::string& hostName) = 0;
    // The IPv4 addresses of the machine's interfaces that are up and are not
    // loopback interfaces.
    virtual std::vector<Ipv4Address> InterfaceAddresses() = 0;
};

// The resolver of the C library: gethostname, getaddrinfo and getifaddrs.
AddressResolver& SystemResolver();

// "192.168.0.5".
std::string DottedAddress(const Ipv4Address& address);
bool IsLoopback(const Ipv4Address& address);

// The computer's addresses as the look-up finds them, with nothing shown:
// the host name's addresses, or the interfaces' when the name resolves only
// to loopback. Empty when the look-up fails.
std::vector<Ipv4Address> LocalAddresses(AddressResolver& resolver = SystemResolver());

// Fills game.LocalAddress with the computer's addresses, several separated by
// "、". A failure shows its message and leaves the address empty.
void BuildLocalAddress(AddressResolver& resolver);

// Menu item `ipseek`: empties game.LocalAddress, starts the network library,
// builds the address and shows it, each step whatever the one before it
// reported.
void IpSeek(AddressResolver& resolver = SystemResolver());

} // namespace pool

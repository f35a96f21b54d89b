/*
 * Finds the machine's IPv4 addresses and shows them in a message box. The look-up asks for the
 * host name, resolves it and falls back to the network interfaces when the name leads to loopback
 * alone. LocalAddresses returns that list silently, while BuildLocalAddress turns a failure into a
 * message and otherwise appends the dotted addresses to game.LocalAddress. Because it appends,
 * IpSeek empties the string first. The system calls sit behind AddressResolver, so the look-up
 * runs with whichever resolver the caller passes.
 */
#include "help/IP_Seek.h"

#include <algorithm>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/Screen.h"
#include "table/GameState.h"

namespace pool {

namespace {

constexpr int kHostNameBufferSize = 256;

// Between two addresses of one machine.
constexpr const char* kAddressSeparator = "、";

Ipv4Address FromNetworkOrder(const in_addr& address) {
    Ipv4Address bytes{};
    std::memcpy(bytes.data(), &address.s_addr, bytes.size());
    return bytes;
}

void AddOnce(std::vector<Ipv4Address>& list, const Ipv4Address& address) {
    if (std::find(list.begin(), list.end(), address) == list.end())
        list.push_back(address);
}

std::string TrimBlanks(const std::string& text) {
    const char* blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    // For " host\n" the first kept index is 1 and the last is 4, so the length is 4 - 1 + 1 = 4.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

class CLibraryResolver final : public AddressResolver {
  public:
    // Nothing to start: the C library's resolver is always there.
    bool StartSockets() override { return true; }

    std::optional<std::string> HostName() override {
        char buffer[kHostNameBufferSize] = {};
        // A name that is cut short may come back without a terminator. The last byte is held back
        // from the call and stays zero, so the buffer ends as a valid string.
        if (gethostname(buffer, sizeof buffer - 1) != 0)
            return std::nullopt;
        return std::string(buffer);
    }

    std::optional<std::vector<Ipv4Address>> Resolve(const std::string& hostName) override {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        // Without a socket type the resolver may list one address several times, once per type.
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (hostName.empty() || getaddrinfo(hostName.c_str(), nullptr, &hints, &found) != 0)
            return std::nullopt;
        std::vector<Ipv4Address> addresses;
        for (const addrinfo* entry = found; entry; entry = entry->ai_next)
            if (entry->ai_family == AF_INET && entry->ai_addr)
                AddOnce(addresses,
                        FromNetworkOrder(reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr));
        // The addresses were copied out by value, so the list can go before they are returned.
        freeaddrinfo(found);
        if (addresses.empty())
            return std::nullopt;
        return addresses;
    }

    std::vector<Ipv4Address> InterfaceAddresses() override {
        std::vector<Ipv4Address> addresses;
        ifaddrs* interfaces = nullptr;
        if (getifaddrs(&interfaces) != 0)
            return addresses;
        for (const ifaddrs* entry = interfaces; entry; entry = entry->ifa_next) {
            // An interface without an address has a null ifa_addr, so that test must come before
            // the family is read.
            if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET)
                continue;
            if (!(entry->ifa_flags & IFF_UP) || (entry->ifa_flags & IFF_LOOPBACK))
                continue;
            const Ipv4Address address =
                FromNetworkOrder(reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr);
            // A 127.x.x.x address can also be assigned to an interface that lacks the loopback
            // flag.
            if (!IsLoopback(address))
                AddOnce(addresses, address);
        }
        freeifaddrs(interfaces);
        return addresses;
    }
};

} // namespace

AddressResolver& SystemResolver() {
    static CLibraryResolver resolver;
    return resolver;
}

std::string DottedAddress(const Ipv4Address& address) {
    std::string text;
    for (const uint8_t byte : address) {
        text += std::to_string(byte);
        text += '.';
    }
    text.pop_back();
    return text;
}

bool IsLoopback(const Ipv4Address& address) {
    return address[0] == 127;
}

namespace {

enum class LookUp { Done, NoHostName, NoAddress };

// Writes `out` only when it returns Done; after the other results the caller's list is as it was.
LookUp LookUpAddresses(AddressResolver& resolver, std::vector<Ipv4Address>& out) {
    const std::optional<std::string> hostName = resolver.HostName();
    if (!hostName)
        return LookUp::NoHostName;
    std::optional<std::vector<Ipv4Address>> addresses = resolver.Resolve(TrimBlanks(*hostName));
    if (!addresses || addresses->empty())
        return LookUp::NoAddress;
    // A host name that resolves only to loopback (Debian puts 127.0.1.1 in
    // /etc/hosts) is of no use to an opponent: show the addresses of the
    // machine's interfaces instead, when it has any.
    if (std::all_of(addresses->begin(), addresses->end(), IsLoopback)) {
        std::vector<Ipv4Address> interfaces = resolver.InterfaceAddresses();
        if (!interfaces.empty())
            addresses = std::move(interfaces);
    }
    out = std::move(*addresses);
    return LookUp::Done;
}

} // namespace

std::vector<Ipv4Address> LocalAddresses(AddressResolver& resolver) {
    std::vector<Ipv4Address> addresses;
    // The result can be dropped because a failed look-up leaves the list empty.
    LookUpAddresses(resolver, addresses);
    return addresses;
}

void BuildLocalAddress(AddressResolver& resolver) {
    std::vector<Ipv4Address> addresses;
    switch (LookUpAddresses(resolver, addresses)) {
    case LookUp::NoHostName:
        TheScreen().MessageBox("获取IP发生错误！", "错误", MessageIcon::Exclamation, MessageButtons::Ok);
        return;
    case LookUp::NoAddress:
        TheScreen().MessageBox("连接失败，对方计算机没有响应。", "没有响应", MessageIcon::Exclamation,
                               MessageButtons::Ok);
        return;
    case LookUp::Done:
        break;
    }
    for (size_t i = 0; i < addresses.size(); ++i) {
        if (i > 0)
            game.LocalAddress += kAddressSeparator;
        game.LocalAddress += DottedAddress(addresses[i]);
    }
}

void IpSeek(AddressResolver& resolver) {
    game.LocalAddress.clear();
    if (!resolver.StartSockets())
        TheScreen().MessageBox("连接初始化失败，请稍后在试。", "没有响应", MessageIcon::Exclamation,
                               MessageButtons::Ok);
    BuildLocalAddress(resolver);
    TheScreen().MessageBox("您本地机器的IP地址是：" + TrimBlanks(game.LocalAddress) +
                               " 您可以通过他建立台球游戏的远程连接。",
                           "IP地址", MessageIcon::None, MessageButtons::Ok);
}

} // namespace pool

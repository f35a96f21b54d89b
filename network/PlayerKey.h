#pragma once
// Who a player is on the game server: a key pair made once and kept beside the
// settings. A player's client id is taken from its public key, so the id in a
// topic names the one key that may sign what comes from there; whatever the
// server lets through, a message counts only when its signature holds.
//
// The secret half never leaves the key file (readable by its owner alone) and
// this object; nothing prints it.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pool::net {

inline constexpr size_t kPublicKeyBytes = 32;
inline constexpr size_t kSignatureBytes = 64;
using PublicKey = std::array<uint8_t, kPublicKeyBytes>;
using Signature = std::array<uint8_t, kSignatureBytes>;

class PlayerKey {
  public:
    // A fresh key pair from the system's random source.
    static PlayerKey Generate();
    // The pair of a stored secret; nothing when it is not a usable key.
    static std::optional<PlayerKey> FromSecret(const std::array<uint8_t, 32>& secret);

    const PublicKey& Public() const { return public_; }
    Signature Sign(std::string_view message) const;
    // The client id every other player knows this key by.
    std::string ClientId() const;

  private:
    struct Handle;
    PlayerKey() = default;
    std::shared_ptr<Handle> handle_;
    std::array<uint8_t, 32> secret_{};
    PublicKey public_{};

    friend bool WriteKeyFile(const std::filesystem::path& file, const PlayerKey& key);
};

bool VerifySignature(const PublicKey& key, std::string_view message, const Signature& signature);

// "dp-" and twenty letters and digits of a hash of the key: a client id
// nobody can choose for another player's key.
std::string ClientIdOfKey(const PublicKey& key);
// Whether `id` may speak for `key`: an id of the form ClientIdOfKey gives
// only for its own key. Any other id is a server account's name, which the
// server itself gives to its account alone (use_username_as_clientid).
bool KeyMayUseId(const PublicKey& key, std::string_view id);

std::string ToHex(const uint8_t* bytes, size_t count);
template <size_t N> std::string ToHex(const std::array<uint8_t, N>& bytes) {
    return ToHex(bytes.data(), N);
}
// Exactly 2 * N lowercase hex digits.
template <size_t N> std::optional<std::array<uint8_t, N>> FromHex(std::string_view text);
extern template std::optional<std::array<uint8_t, 32>> FromHex<32>(std::string_view);
extern template std::optional<std::array<uint8_t, 64>> FromHex<64>(std::string_view);
extern template std::optional<std::array<uint8_t, 8>> FromHex<8>(std::string_view);
extern template std::optional<std::array<uint8_t, 16>> FromHex<16>(std::string_view);

// Bytes from the system's random source.
void RandomBytes(uint8_t* into, size_t count);

// The key file's name, beside the settings file.
inline constexpr const char* kKeyFileName = "deskpool.key";

// The key file: made on first use, mode 0600. A file that cannot be read as a
// key is moved aside (".bad") and a new key made; `note` then says so.
struct LoadedKey {
    std::optional<PlayerKey> key;
    std::string note;  // for the player: what was done to the file
    std::string error; // why no key could be kept (the game then plays with a key for this run)
};
LoadedKey LoadOrCreateKeyFile(const std::filesystem::path& file);
// Writes the key whole (a temporary file renamed over the old one).
bool WriteKeyFile(const std::filesystem::path& file, const PlayerKey& key);

} // namespace pool::net

#include "network/PlayerKey.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace pool::net {

namespace {

constexpr const char* kKeyFileHeader = "deskpool-key 1";
// A key file is two short lines; anything much longer is not one.
constexpr std::uintmax_t kMaxKeyFileBytes = 256;

struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

struct PlayerKey::Handle {
    Pkey key;
};

PlayerKey PlayerKey::Generate() {
    for (;;) {
        std::array<uint8_t, 32> secret{};
        RandomBytes(secret.data(), secret.size());
        if (std::optional<PlayerKey> key = FromSecret(secret))
            return *key;
    }
}

std::optional<PlayerKey> PlayerKey::FromSecret(const std::array<uint8_t, 32>& secret) {
    Pkey pkey(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, secret.data(), secret.size()));
    if (!pkey)
        return std::nullopt;
    PlayerKey key;
    size_t length = key.public_.size();
    if (EVP_PKEY_get_raw_public_key(pkey.get(), key.public_.data(), &length) != 1 ||
        length != key.public_.size())
        return std::nullopt;
    key.secret_ = secret;
    key.handle_ = std::make_shared<Handle>(Handle{std::move(pkey)});
    return key;
}

Signature PlayerKey::Sign(std::string_view message) const {
    Signature signature{};
    MdCtx ctx(EVP_MD_CTX_new());
    size_t length = signature.size();
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, handle_->key.get()) != 1 ||
        EVP_DigestSign(ctx.get(), signature.data(), &length,
                       reinterpret_cast<const unsigned char*>(message.data()), message.size()) != 1)
        signature.fill(0); // verifies nowhere
    return signature;
}

std::string PlayerKey::ClientId() const {
    return ClientIdOfKey(public_);
}

bool VerifySignature(const PublicKey& key, std::string_view message, const Signature& signature) {
    Pkey pkey(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()));
    MdCtx ctx(EVP_MD_CTX_new());
    return pkey && ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) == 1 &&
           EVP_DigestVerify(ctx.get(), signature.data(), signature.size(),
                            reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
}

std::string ClientIdOfKey(const PublicKey& key) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz234567";
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(key.data(), key.size(), digest, &length, EVP_sha256(), nullptr);
    std::string id = "dp-";
    // Twenty letters of five bits: a hundred bits of the hash.
    for (int i = 0; i < 20; ++i) {
        const int bit = i * 5;
        const unsigned pair = (static_cast<unsigned>(digest[bit / 8]) << 8) | digest[bit / 8 + 1];
        id += kLetters[(pair >> (11 - bit % 8)) & 31];
    }
    return id;
}

bool KeyMayUseId(const PublicKey& key, std::string_view id) {
    const bool keyShaped = id.size() == 23 && id.substr(0, 3) == "dp-";
    return !keyShaped || id == ClientIdOfKey(key);
}

std::string ToHex(const uint8_t* bytes, size_t count) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 15];
    }
    return text;
}

template <size_t N> std::optional<std::array<uint8_t, N>> FromHex(std::string_view text) {
    if (text.size() != 2 * N)
        return std::nullopt;
    std::array<uint8_t, N> bytes{};
    for (size_t i = 0; i < N; ++i) {
        const int high = HexValue(text[2 * i]);
        const int low = HexValue(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes[i] = static_cast<uint8_t>(high * 16 + low);
    }
    return bytes;
}
template std::optional<std::array<uint8_t, 32>> FromHex<32>(std::string_view);
template std::optional<std::array<uint8_t, 64>> FromHex<64>(std::string_view);
template std::optional<std::array<uint8_t, 8>> FromHex<8>(std::string_view);
template std::optional<std::array<uint8_t, 16>> FromHex<16>(std::string_view);

void RandomBytes(uint8_t* into, size_t count) {
    if (RAND_bytes(into, static_cast<int>(count)) != 1)
        std::abort(); // no randomness: no key, no nonce can be trusted
}

bool WriteKeyFile(const std::filesystem::path& file, const PlayerKey& key) {
    std::error_code ignored;
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ignored);
    const std::filesystem::path temporary = file.string() + ".new";
    std::filesystem::remove(temporary, ignored);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const std::string text = std::string(kKeyFileHeader) + "\n" + ToHex(key.secret_) + "\n";
    const bool written =
        ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written || ::rename(temporary.c_str(), file.c_str()) != 0) {
        std::filesystem::remove(temporary, ignored);
        return false;
    }
    return true;
}

LoadedKey LoadOrCreateKeyFile(const std::filesystem::path& file) {
    LoadedKey result;
    std::error_code error;
    const auto status = std::filesystem::symlink_status(file, error);
    if (std::filesystem::exists(status)) {
        std::optional<PlayerKey> key;
        if (std::filesystem::is_regular_file(status) &&
            std::filesystem::file_size(file, error) <= kMaxKeyFileBytes && !error) {
            std::ifstream in(file, std::ios::binary);
            std::string header, secret;
            std::getline(in, header);
            std::getline(in, secret);
            if (header == kKeyFileHeader)
                if (const std::optional<std::array<uint8_t, 32>> bytes = FromHex<32>(secret))
                    key = PlayerKey::FromSecret(*bytes);
        }
        if (key) {
            // Only its owner may read it, whatever it was given.
            if ((status.permissions() & (std::filesystem::perms::group_all |
                                         std::filesystem::perms::others_all)) != std::filesystem::perms::none)
                std::filesystem::permissions(
                    file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, error);
            result.key = std::move(key);
            return result;
        }
        const std::filesystem::path aside = file.string() + ".bad";
        std::filesystem::rename(file, aside, error);
        if (error) {
            result.error = "密钥文件 " + file.string() + " 无法读取，也无法移开。";
            result.key = PlayerKey::Generate();
            return result;
        }
        result.note = "密钥文件 " + file.string() + " 已损坏，已移到 " + aside.filename().string() +
                      "，并生成了新的密钥。";
    }
    PlayerKey fresh = PlayerKey::Generate();
    if (!WriteKeyFile(file, fresh))
        result.error = "无法保存密钥文件 " + file.string() + "，本次使用临时密钥。";
    result.key = std::move(fresh);
    return result;
}

} // namespace pool::net

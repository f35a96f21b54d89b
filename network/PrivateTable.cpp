#include "network/PrivateTable.h"

#include <memory>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/kdf.h>
#include <stdexcept>

namespace pool::net {

namespace {

// Crockford's letters: no i, l, o or u, so nothing is misread when copied by hand.
constexpr char kLetters[] = "0123456789abcdefghjkmnpqrstvwxyz";

struct PkeyCtxFree {
    void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

template <size_t N>
std::array<uint8_t, N> Derive(std::string_view secret, std::string_view salt, std::string_view info) {
    std::array<uint8_t, N> out{};
    std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr));
    size_t length = N;
    const auto bytes = [](std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); };
    if (!ctx || EVP_PKEY_derive_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_hkdf_md(ctx.get(), EVP_sha256()) != 1 ||
        EVP_PKEY_CTX_set1_hkdf_salt(ctx.get(), bytes(salt), static_cast<int>(salt.size())) != 1 ||
        EVP_PKEY_CTX_set1_hkdf_key(ctx.get(), bytes(secret), static_cast<int>(secret.size())) != 1 ||
        EVP_PKEY_CTX_add1_hkdf_info(ctx.get(), bytes(info), static_cast<int>(info.size())) != 1 ||
        EVP_PKEY_derive(ctx.get(), out.data(), &length) != 1 || length != N)
        throw std::runtime_error("HKDF failed");
    return out;
}

template <size_t N> std::string_view Bytes(const std::array<uint8_t, N>& bytes) {
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), N);
}

std::string ProofInput(const Conversation& conversation, const PublicKey& guest, const PublicKey& host) {
    std::string input = "deskpool greeting\n";
    input += Bytes(conversation);
    input += Bytes(guest);
    input += Bytes(host);
    return input;
}

std::array<uint8_t, 12> NonceOf(Writer writer, uint64_t number) {
    std::array<uint8_t, 12> nonce{};
    nonce[0] = static_cast<uint8_t>(writer);
    for (int i = 0; i < 8; ++i)
        nonce[4 + i] = static_cast<uint8_t>(number >> (56 - 8 * i));
    return nonce;
}

} // namespace

std::string NewInvitation() {
    std::array<uint8_t, kInvitationChars> random{};
    RandomBytes(random.data(), random.size());
    std::string invitation;
    for (uint8_t r : random)
        invitation += kLetters[r & 31];
    return invitation;
}

std::string InvitationText(std::string_view invitation) {
    std::string text;
    for (size_t i = 0; i < invitation.size(); ++i) {
        if (i > 0 && i % 5 == 0)
            text += '-';
        text += invitation[i];
    }
    return text;
}

std::optional<std::string> ParseInvitation(std::string_view text) {
    if (text.size() > 4 * kInvitationChars)
        return std::nullopt;
    std::string invitation;
    for (char c : text) {
        if (c == ' ' || c == '-' || c == '\t')
            continue;
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c == 'i' || c == 'l')
            c = '1';
        else if (c == 'o')
            c = '0';
        if (std::string_view(kLetters).find(c) == std::string_view::npos || c == '\0')
            return std::nullopt;
        invitation += c;
    }
    if (invitation.size() != static_cast<size_t>(kInvitationChars))
        return std::nullopt;
    return invitation;
}

std::string DoorName(std::string_view invitation) {
    const auto hash = Derive<20>(invitation, "deskpool", "door name");
    std::string name = "pv-";
    for (uint8_t b : hash)
        name += kLetters[b & 31];
    return name;
}

std::string SeatCodeOf(std::string_view invitation) {
    const auto hash = Derive<8>(invitation, "deskpool", "seat code");
    uint64_t value = 0;
    for (uint8_t b : hash)
        value = value << 8 | b;
    std::string code = std::to_string(value % 1000000);
    return std::string(6 - code.size(), '0') + code;
}

Proof GreetingProof(std::string_view invitation, const Conversation& conversation, const PublicKey& guest,
                    const PublicKey& host) {
    const auto key = Derive<32>(invitation, "deskpool", "greeting proof");
    const std::string input = ProofInput(conversation, guest, host);
    Proof proof{};
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(input.data()), input.size(), proof.data(), &length) ||
        length != proof.size())
        throw std::runtime_error("HMAC failed");
    return proof;
}

bool ProofHolds(const Proof& proof, std::string_view invitation, const Conversation& conversation,
                const PublicKey& guest, const PublicKey& host) {
    const Proof expected = GreetingProof(invitation, conversation, guest, host);
    return CRYPTO_memcmp(proof.data(), expected.data(), proof.size()) == 0;
}

MatchKey MatchKeyOf(std::string_view invitation, const Conversation& conversation, const PublicKey& host,
                    const PublicKey& guest) {
    std::string info = "match frames\n";
    info += Bytes(host);
    info += Bytes(guest);
    return Derive<32>(invitation, Bytes(conversation), info);
}

MatchKey DoorKeyOf(std::string_view invitation) {
    return Derive<32>(invitation, "deskpool", "door entry");
}

std::string CloseBox(const MatchKey& key, Writer writer, uint64_t number, std::string_view plain) {
    const std::array<uint8_t, 12> nonce = NonceOf(writer, number);
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
    std::string box(plain.size() + kSecretBoxOverhead, '\0');
    auto* out = reinterpret_cast<unsigned char*>(box.data());
    int length = 0, tail = 0;
    if (!ctx ||
        EVP_EncryptInit_ex(ctx.get(), EVP_chacha20_poly1305(), nullptr, key.data(), nonce.data()) != 1 ||
        (!plain.empty() &&
         EVP_EncryptUpdate(ctx.get(), out, &length, reinterpret_cast<const unsigned char*>(plain.data()),
                           static_cast<int>(plain.size())) != 1) ||
        EVP_EncryptFinal_ex(ctx.get(), out + length, &tail) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_GET_TAG, static_cast<int>(kSecretBoxOverhead),
                            out + plain.size()) != 1)
        throw std::runtime_error("encryption failed");
    return box;
}

std::optional<std::string> OpenBox(const MatchKey& key, Writer writer, uint64_t number,
                                   std::string_view box) {
    if (box.size() < kSecretBoxOverhead || box.size() > (1u << 20))
        return std::nullopt;
    const size_t plainSize = box.size() - kSecretBoxOverhead;
    const std::array<uint8_t, 12> nonce = NonceOf(writer, number);
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
    std::string plain(plainSize, '\0');
    std::array<unsigned char, kSecretBoxOverhead> tag{};
    std::copy(box.end() - kSecretBoxOverhead, box.end(), tag.begin());
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    int length = 0, tail = 0;
    if (!ctx ||
        EVP_DecryptInit_ex(ctx.get(), EVP_chacha20_poly1305(), nullptr, key.data(), nonce.data()) != 1)
        return std::nullopt;
    if (plainSize > 0 &&
        EVP_DecryptUpdate(ctx.get(), out, &length, reinterpret_cast<const unsigned char*>(box.data()),
                          static_cast<int>(plainSize)) != 1)
        return std::nullopt;
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_SET_TAG, static_cast<int>(tag.size()), tag.data()) !=
            1 ||
        EVP_DecryptFinal_ex(ctx.get(), out + length, &tail) != 1)
        return std::nullopt;
    return plain;
}

} // namespace pool::net

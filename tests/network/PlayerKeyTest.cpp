// The player's key, its file, and the signed frames that travel through the
// game server.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "network/BrokerTopics.h"
#include "network/PlayerKey.h"
#include "network/SealedFrame.h"
#include "tests/support/ScratchFolder.h"

namespace pool::net {
namespace {

TEST(PlayerKeyTest, TheKeyFileIsMadeOnceKeptToItsOwnerAndADamagedOneIsReplacedWithANote) {
    const std::filesystem::path folder = test::FreshScratchFolder("player-key");
    const std::filesystem::path file = folder / "deskpool.key";
    const LoadedKey made = LoadOrCreateKeyFile(file);
    ASSERT_TRUE(made.key);
    EXPECT_TRUE(made.note.empty());
    EXPECT_TRUE(made.error.empty());
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // The secret is in the file, the public half is not what is stored.
    EXPECT_EQ(test::FileBytes(file).find(ToHex(made.key->Public())), std::string::npos);

    // Read again: the same player, and a file opened up to others is closed again.
    std::filesystem::permissions(file, std::filesystem::perms::others_read,
                                 std::filesystem::perm_options::add);
    const LoadedKey again = LoadOrCreateKeyFile(file);
    ASSERT_TRUE(again.key);
    EXPECT_EQ(again.key->Public(), made.key->Public());
    EXPECT_EQ(again.key->ClientId(), made.key->ClientId());
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::others_all,
              std::filesystem::perms::none);

    for (const std::string& damaged : {std::string("deskpool-key 1\nnot hex\n"),
                                       std::string("something else\n"), std::string(4096, 'x')}) {
        SCOPED_TRACE(damaged.substr(0, 20));
        std::filesystem::remove(folder / "deskpool.key.bad");
        std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged;
        const LoadedKey fresh = LoadOrCreateKeyFile(file);
        ASSERT_TRUE(fresh.key);
        EXPECT_NE(fresh.note.find("已损坏"), std::string::npos) << fresh.note;
        EXPECT_EQ(test::FileBytes(folder / "deskpool.key.bad"), damaged);
        EXPECT_EQ(LoadOrCreateKeyFile(file).key->Public(), fresh.key->Public());
    }
}

TEST(PlayerKeyTest, ClientIdsComeFromTheKeyAndSignaturesHoldOnlyForTheirOwnMessageAndKey) {
    const PlayerKey a = PlayerKey::Generate();
    const PlayerKey b = PlayerKey::Generate();
    EXPECT_TRUE(IsClientId(a.ClientId())) << a.ClientId();
    EXPECT_EQ(a.ClientId().size(), 23u);
    EXPECT_NE(a.ClientId(), b.ClientId());
    const Signature s = a.Sign("stroke");
    EXPECT_TRUE(VerifySignature(a.Public(), "stroke", s));
    EXPECT_FALSE(VerifySignature(b.Public(), "stroke", s));
    EXPECT_FALSE(VerifySignature(a.Public(), "stroka", s));
    Signature flipped = s;
    flipped[10] ^= 1;
    EXPECT_FALSE(VerifySignature(a.Public(), "stroke", flipped));
}

TEST(SealedFrameTest, ASealHoldsOnlyOnItsTopicWithItsSendersKeyAndUnchanged) {
    const PlayerKey guest = PlayerKey::Generate();
    const PlayerKey stranger = PlayerKey::Generate();
    SealedFrame frame;
    frame.key = guest.Public();
    frame.conversation = MakeConversation({1, 2, 3, 4, 5, 6, 7, 8}, {9, 9, 9, 9, 9, 9, 9, 9});
    frame.sequence = 7;
    frame.body = std::string("\x06stroke bytes", 13);
    const std::string topic = SeatTopic("dp-table", guest.ClientId());
    const std::string payload = SealFrame(guest, topic, frame);

    const std::optional<OpenedFrame> opened = ReadSealedFrame(topic, payload);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->frame, frame);
    EXPECT_TRUE(SealHolds(*opened, guest.Public()));
    EXPECT_EQ(RoundOf(opened->frame.conversation), (TableRound{1, 2, 3, 4, 5, 6, 7, 8}));

    EXPECT_FALSE(SealHolds(*opened, stranger.Public()));
    EXPECT_FALSE(
        SealHolds(*ReadSealedFrame(SeatTopic("dp-other", guest.ClientId()), payload), guest.Public()));
    for (size_t at : {size_t{1} + 1, size_t{40}, size_t{60}, payload.size() - 70, payload.size() - 1}) {
        std::string changed = payload;
        changed[at] = static_cast<char>(changed[at] ^ 0x20);
        const std::optional<OpenedFrame> o = ReadSealedFrame(topic, changed);
        EXPECT_TRUE(!o || !SealHolds(*o, guest.Public())) << at;
    }
    // Not a sealed message at all.
    for (const std::string& junk :
         {std::string(), std::string(10, '\xd5'), frame.body, payload.substr(0, kSealWithKeyBytes)})
        EXPECT_FALSE(ReadSealedFrame(topic, junk));
    // A stranger's seal, whatever it says about itself, is the stranger's.
    SealedFrame forged = frame;
    forged.key = guest.Public();
    const std::optional<OpenedFrame> o = ReadSealedFrame(topic, SealFrame(stranger, topic, forged));
    ASSERT_TRUE(o);
    EXPECT_FALSE(SealHolds(*o, *o->frame.key));
}

TEST(SealedFrameTest, EachNumberIsTakenOnceAndInOrder) {
    SequenceGate gate;
    using V = SequenceGate::Verdict;
    EXPECT_EQ(gate.Offer(2, "b"), V::Held);
    EXPECT_FALSE(gate.Take());
    EXPECT_EQ(gate.Offer(1, "a"), V::Ready);
    EXPECT_EQ(gate.Take(), "a");
    EXPECT_EQ(gate.Take(), "b");
    EXPECT_FALSE(gate.Take());
    EXPECT_EQ(gate.Offer(1, "a again"), V::Duplicate);
    EXPECT_EQ(gate.Offer(2, "b again"), V::Duplicate);
    EXPECT_EQ(gate.Offer(3, "c"), V::Ready);
    EXPECT_EQ(gate.Offer(3, "c twice"), V::Duplicate);
    EXPECT_EQ(gate.Take(), "c");
    // Early messages wait only up to a limit.
    for (uint64_t n = 5; n < 5 + SequenceGate::kMaxHeld; ++n)
        EXPECT_EQ(gate.Offer(n, "x"), V::Held);
    EXPECT_EQ(gate.Offer(5 + SequenceGate::kMaxHeld, "x"), V::Overflow);
    EXPECT_EQ(gate.Offer(4, "d"), V::Ready);

    // A message that never comes is given up on: what waits goes on in order.
    SequenceGate lossy;
    EXPECT_EQ(lossy.Offer(3, "c"), V::Held);
    EXPECT_EQ(lossy.Offer(5, "e"), V::Held);
    EXPECT_TRUE(lossy.Waiting());
    lossy.SkipGap();
    EXPECT_EQ(lossy.Take(), "c");
    EXPECT_FALSE(lossy.Take());
    lossy.SkipGap();
    EXPECT_EQ(lossy.Take(), "e");
    EXPECT_FALSE(lossy.Waiting());
    EXPECT_EQ(lossy.Offer(2, "b"), V::Duplicate);
}

} // namespace
} // namespace pool::net

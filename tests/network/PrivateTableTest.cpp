// A private table's invitation: what a player may paste, what a guess gets,
// and the boxes its frames travel in.
#include <gtest/gtest.h>
#include <set>

#include "network/BrokerTopics.h"
#include "network/PrivateTable.h"

namespace pool::net {
namespace {

TEST(PrivateTableTest, InvitationsAreReadAsThePlayerCopiedThem) {
    const std::string invitation = NewInvitation();
    ASSERT_EQ(invitation.size(), static_cast<size_t>(kInvitationChars));
    const std::string shown = InvitationText(invitation);
    EXPECT_EQ(ParseInvitation(shown), invitation);
    std::string upper = shown;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(ParseInvitation(" " + upper + " "), invitation);
    EXPECT_EQ(ParseInvitation("IL0O0-aaaaa-bbbbb-ccccc"), "11000aaaaabbbbbccccc");
    for (const char* bad :
         {"", "123456", "abcde-fghjk-mnpqr-stvw", "abcde-fghjk-mnpqr-stvwxy", "abcde-fghjk-mnpqr-stvwu",
          "abcde/fghjk/mnpqr/stvwx", "abcde-fghjk-mnpqr-stvw\xe4"})
        EXPECT_FALSE(ParseInvitation(bad)) << bad;
    EXPECT_FALSE(ParseInvitation(std::string(10000, '-') + invitation));
}

TEST(PrivateTableTest, InvitationsAreFreshAndTheDoorNameGivesNothingOfThem) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i)
        EXPECT_TRUE(seen.insert(NewInvitation()).second);
    const std::string invitation = *seen.begin();
    const std::string door = DoorName(invitation);
    EXPECT_TRUE(IsClientId(door)) << door;
    EXPECT_EQ(door, DoorName(invitation));
    EXPECT_EQ(door.find(invitation.substr(0, 5)), std::string::npos);
    EXPECT_NE(door, DoorName(*std::next(seen.begin())));
    const std::string code = SeatCodeOf(invitation);
    EXPECT_TRUE(code.size() == 6 && code.find_first_not_of("0123456789") == std::string::npos) << code;
}

TEST(PrivateTableTest, OnlyTheInvitationForThisGreetingAndTheseKeysGivesAProof) {
    const std::string invitation = NewInvitation();
    const PublicKey guest = PlayerKey::Generate().Public();
    const PublicKey host = PlayerKey::Generate().Public();
    Conversation conversation{};
    conversation[3] = 7;
    const Proof proof = GreetingProof(invitation, conversation, guest, host);
    EXPECT_TRUE(ProofHolds(proof, invitation, conversation, guest, host));
    Conversation other = conversation;
    other[15] ^= 1;
    std::string near = invitation;
    near[19] = near[19] == 'a' ? 'b' : 'a';
    EXPECT_FALSE(ProofHolds(proof, near, conversation, guest, host));
    EXPECT_FALSE(ProofHolds(proof, invitation, other, guest, host));
    EXPECT_FALSE(ProofHolds(proof, invitation, conversation, host, guest));
    EXPECT_NE(MatchKeyOf(invitation, conversation, host, guest), MatchKeyOf(invitation, other, host, guest));
    EXPECT_NE(MatchKeyOf(invitation, conversation, host, guest), MatchKeyOf(near, conversation, host, guest));
}

TEST(PrivateTableTest, ABoxOpensOnlyWithItsKeyWriterAndNumberAndUnchanged) {
    const MatchKey key = DoorKeyOf(NewInvitation());
    const MatchKey otherKey = DoorKeyOf(NewInvitation());
    const std::string plain = "\x05stroke 194";
    const std::string box = CloseBox(key, Writer::Guest, 12, plain);
    EXPECT_EQ(box.find("stroke"), std::string::npos);
    EXPECT_EQ(OpenBox(key, Writer::Guest, 12, box), plain);
    EXPECT_EQ(OpenBox(key, Writer::Guest, 1, CloseBox(key, Writer::Guest, 1, "")), "");
    EXPECT_FALSE(OpenBox(otherKey, Writer::Guest, 12, box));
    EXPECT_FALSE(OpenBox(key, Writer::Host, 12, box));
    EXPECT_FALSE(OpenBox(key, Writer::Guest, 13, box));
    for (size_t at : {size_t{0}, box.size() / 2, box.size() - 1}) {
        std::string changed = box;
        changed[at] ^= 0x40;
        EXPECT_FALSE(OpenBox(key, Writer::Guest, 12, changed)) << at;
    }
    EXPECT_FALSE(OpenBox(key, Writer::Guest, 12, box.substr(0, 15)));
    EXPECT_FALSE(OpenBox(key, Writer::Guest, 12, ""));
}

} // namespace
} // namespace pool::net

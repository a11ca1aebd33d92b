/*
 * Checks the HMAC object against published vectors and against OpenSSL, then its life cycle:
 * Initialize, UpdateBytes in pieces, Final, and DigestBytes for a whole message at once. The
 * parameterised tests mostly repeat over the hashes in kHashKinds, because the same MAC must come
 * out whichever one is wrapped. The HMACObject tests cover names, sizes and misuse, which need no
 * parameter.
 */
#include "hash/hmac.h"

#include <functional>

#include <gtest/gtest.h>

#include "hash/hash_exceptions.h"
#include "test_support.h"

namespace quillbox::hash {
namespace {

using testing::Bytes;
using testing::FromHex;
using testing::FromText;
using testing::kHashKinds;
using testing::OpenSslHmacSha256;

// The empty subclass gives the suite its own name; the TEST_P cases below run only for the
// parameters instantiated for it.
class HMAC : public testing::ImplementationTest {};
QUILLBOX_INSTANTIATE_IMPLEMENTATIONS(HMAC);

// RFC 4231, section 4, test cases 1 to 7 (case 5 truncated to 128 bits).
TEST_P(HMAC, Rfc4231) {
  const Bytes longKey(131, 0xAA);
  const struct {
    Bytes key;
    Bytes data;
    const char* mac;
  } cases[] = {
      {Bytes(20, 0x0B), FromText("Hi There"),
       "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {FromText("Jefe"), FromText("what do ya want for nothing?"),
       "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {Bytes(20, 0xAA), Bytes(50, 0xDD),
       "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
      {FromHex("0102030405060708090a0b0c0d0e0f10111213141516171819"), Bytes(50, 0xCD),
       "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
      {Bytes(20, 0x0C), FromText("Test With Truncation"), "a3b6167473100ee06e0c796c2955552b"},
      {longKey, FromText("Test Using Larger Than Block-Size Key - Hash Key First"),
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
      {longKey,
       FromText("This is a test using a larger than block-size key and a larger than block-size "
                "data. The key needs to be hashed before being used by the HMAC algorithm."),
       "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
  };
  for (const auto& kind : kHashKinds) {
    int number = 1;
    for (const auto& c : cases) {
      const auto hmac = NewHMAC(kind.make(), c.key);
      Bytes mac = hmac->DigestBytes(c.data)->Bytes();
      const Bytes expected = FromHex(c.mac);
      // Cuts the 32-byte result to the length of the listed value. This matters for case 5, which
      // lists 16 bytes; the others list all 32.
      mac.resize(expected.size());
      EXPECT_EQ(mac, expected) << kind.label << ", test case " << number++;
    }
  }
}

// Keys of every length class (empty, shorter than a block, exactly a block,
// one byte more, much longer) with messages fed in random pieces.
TEST_P(HMAC, RandomKeysAndMessagesMatchOpenSsl) {
  // The fixed seed makes the generator produce the same sequence on every run.
  std::mt19937 rng(4231);
  for (const auto& kind : kHashKinds) {
    for (int round = 0; round < 120; ++round) {
      // The first six rounds take the listed sizes, which sit around the 64-byte block where key
      // handling changes; later rounds draw a size.
      const std::size_t keySize = round < 6 ? std::vector<std::size_t>{0, 1, 63, 64, 65, 200}[round]
                                            : testing::RandomSize(rng, 0, 200);
      const Bytes key = testing::RandomBytes(rng, keySize);
      const Bytes message = testing::RandomBytes(rng, testing::RandomSize(rng, 0, 300));
      const auto hmac = NewHMAC(kind.make(), key);
      hmac->Initialize();
      // Each piece has at least one byte, so the loop advances, and at most what is left. An empty
      // message skips the loop and goes straight from Initialize to Final.
      for (std::size_t index = 0; index < message.size();) {
        const std::size_t piece = testing::RandomSize(rng, 1, message.size() - index);
        hmac->UpdateBytes(message, static_cast<std::int32_t>(index),
                          static_cast<std::int32_t>(piece));
        index += piece;
      }
      ASSERT_EQ(hmac->Final()->Bytes(), OpenSslHmacSha256(key, message))
          << kind.label << ", key " << keySize << ", message " << message.size();
    }
  }
}

TEST_P(HMAC, FinalTwiceGivesMacOfEmptyMessage) {
  const Bytes key = FromText("key");
  for (const auto& kind : kHashKinds) {
    const auto hmac = NewHMAC(kind.make(), key);
    hmac->Initialize();
    hmac->UpdateBytes(FromText("message"));
    EXPECT_EQ(hmac->Final()->Bytes(), OpenSslHmacSha256(key, FromText("message"))) << kind.label;
    // There is no Initialize in between: Final leaves the object ready for a new message under the
    // same key.
    EXPECT_EQ(hmac->Final()->Bytes(), OpenSslHmacSha256(key, {})) << kind.label;
  }
}

// A new key applies from the next Initialize; a message already started
// finishes under the key it started with.
TEST_P(HMAC, KeyChangesTakeEffectAtInitialize) {
  const Bytes a = FromText("first key");
  const Bytes b(100, 0x42);
  const Bytes message = FromText("message");
  for (const auto& kind : kHashKinds) {
    const auto hmac = NewHMAC(kind.make(), a);
    hmac->Initialize();
    hmac->SetKey(b);
    // Key reports the new key at once, although the message in progress still finishes under the
    // old one. DigestBytes then starts a message of its own and so picks up the new key.
    EXPECT_EQ(hmac->Key(), b);
    hmac->UpdateBytes(message);
    EXPECT_EQ(hmac->Final()->Bytes(), OpenSslHmacSha256(a, message)) << kind.label;
    EXPECT_EQ(hmac->DigestBytes(message)->Bytes(), OpenSslHmacSha256(b, message)) << kind.label;

    hmac->ClearKey();
    // Clearing zeroes the key but keeps its length, and the length counts: 100 zero bytes exceed a
    // block and are hashed first, so their MAC differs from that of an empty key.
    EXPECT_EQ(hmac->Key(), Bytes(100, 0));
    EXPECT_EQ(hmac->DigestBytes(message)->Bytes(), OpenSslHmacSha256(Bytes(100, 0), message))
        << kind.label;
  }
}

TEST_P(HMAC, CloneIsIndependent) {
  const Bytes key = FromText("clone key");
  const auto hmac = NewHMAC(NewSHA2_256(), key);
  hmac->SetBufferSize(777);
  hmac->Initialize();
  // Forty bytes leave a 64-byte block partly filled when the clone is made. The 30 bytes added to
  // each side then complete that block, so a buffer shared between the two would spoil at least
  // one MAC.
  hmac->UpdateBytes(Bytes(40, 0x01));
  const auto clone = hmac->Clone();
  EXPECT_EQ(clone->BufferSize(), 777);
  clone->UpdateBytes(Bytes(30, 0x02));
  hmac->UpdateBytes(Bytes(30, 0x03));

  Bytes original(40, 0x01), copied(40, 0x01);
  original.insert(original.end(), 30, 0x03);
  copied.insert(copied.end(), 30, 0x02);
  EXPECT_EQ(hmac->Final()->Bytes(), OpenSslHmacSha256(key, original));
  EXPECT_EQ(clone->Final()->Bytes(), OpenSslHmacSha256(key, copied));
  // A fresh digest shows that the clone carries the key itself, not just the state of the message
  // it was copied with.
  EXPECT_EQ(clone->DigestBytes(copied)->Bytes(), OpenSslHmacSha256(key, copied));
}

TEST(HMACObject, Properties) {
  const auto hmac = NewHMAC(NewSHA2_256(), FromText("k"));
  EXPECT_EQ(hmac->Name(), "THMAC(TSHA2_256)");
  EXPECT_EQ(hmac->BlockLength(), 64);
  EXPECT_EQ(hmac->DigestLength(), 32);
  EXPECT_EQ(hmac->BufferSize(), 65536);
  // The name wraps whatever name the inner hash reports.
  EXPECT_EQ(NewHMAC(std::make_shared<testing::ForwardingHash>(), {})->Name(),
            "THMAC(ForwardingHash)");
}

TEST(HMACObject, NewHMACReturnsAnExistingHmacAndIgnoresTheKey) {
  const Bytes key = FromText("kept key");
  // Held as a plain IHash, so NewHMAC has to discover at run time that it was given an HMAC.
  const std::shared_ptr<IHash> hmac = NewHMAC(NewSHA2_256(), key);
  const auto again = NewHMAC(hmac, FromText("ignored key"));
  // Comparing addresses proves that the same object comes back, not a copy with an equal key. The
  // cast gives both sides the same pointer type.
  EXPECT_EQ(again.get(), dynamic_cast<IHMAC*>(hmac.get()));
  EXPECT_EQ(again->Key(), key);
}

TEST(HMACObject, Misuse) {
  try {
    NewHMAC(nullptr, {});
    FAIL() << "no exception";
  } catch (const EArgumentNilHashException& e) {
    EXPECT_STREQ(e.what(), "\"IHash\" instance is uninitialized");
  }
  // Wrapping a hash that cannot be cloned succeeds; the error appears only when Clone is called,
  // and it names the inner hash.
  const auto overGeneral = NewHMAC(std::make_shared<testing::ForwardingHash>(), {});
  try {
    overGeneral->Clone();
    FAIL() << "no exception";
  } catch (const ENotImplementedHashException& e) {
    EXPECT_STREQ(e.what(), "Clone Not Yet Implemented For \"ForwardingHash\"");
  }
}

}  // namespace
}  // namespace quillbox::hash

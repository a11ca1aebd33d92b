// KeyStock: keys derived ahead on a thread of their own are the same keys a
// container would get on the spot, each salt is used once, and a key is never
// handed out under a password other than the one asked for.
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "containers/format/key_stock.h"
#include "containers/format/keying.h"
#include "hash/converters.h"

namespace qc = quillbox::containers;

namespace {

std::vector<std::uint8_t> KeyOnTheSpot(const std::string& password,
                                       const std::vector<std::uint8_t>& salt) {
  return qc::DeriveKey(password, quillbox::hash::BytesToHexText(salt, false), qc::kKeyIterations);
}

}  // namespace

TEST(KeyStock, EveryKeyIsTheSaltsKeyUnderThePasswordAskedFor) {
  qc::KeyStock stock;
  std::set<std::string> salts;
  // Taken faster than the stock derives, then with pauses that let it fill,
  // then under a new password while it holds keys of the old one.
  const std::vector<std::pair<std::string, bool>> asks = {
      {"first password", false}, {"first password", false},  {"first password", true},
      {"first password", true},  {"second password", false}, {"second password", true},
      {"first password", false}};
  for (const auto& [password, pause] : asks) {
    if (pause) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto key = stock.Take(password);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->salt.size(), qc::kSaltSize);
    EXPECT_EQ(key->key.value, KeyOnTheSpot(password, key->salt)) << password;
    EXPECT_TRUE(salts.insert(quillbox::hash::BytesToHexText(key->salt, false)).second)
        << "a salt was handed out twice";
  }
}

// A stock left alone wipes what it holds and ends its thread; asked again, it
// starts anew.
TEST(KeyStock, AStockLeftAloneEndsAndStartsAgainWhenAsked) {
  qc::KeyStock stock;
  const auto first = stock.Take("password");
  std::this_thread::sleep_for(qc::KeyStock::kIdle + std::chrono::milliseconds(300));
  const auto second = stock.Take("password");
  EXPECT_EQ(second->key.value, KeyOnTheSpot("password", second->salt));
  EXPECT_NE(first->salt, second->salt);
}

/*
 * Checks UnscrambleText, which subtracts each byte's position plus 88 from it modulo 256, and
 * ScrambleText, its inverse. Both keep the length of the text.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/unscramble_text.h"

namespace plv {
namespace {

TEST(UnscrambleText, SubtractsPositionPlus88ModuloTwoFiftySix) {
  struct Case {
    std::string stored;
    std::string plain;
  } cases[] = {
      {"", ""},
      {std::string(1, char(88)), std::string(1, char(0))},
      {std::string(1, char(0)), std::string(1, char(168))},           // wraps below 0
      {std::string(2, char(0xC0)), std::string{char(0x68), char(0x67)}},  // one apart
      {"\xA1\xBA\xC5", "Iak"},
  };
  // Two 0xC0 bytes give 192 - 88 = 104 (0x68) and 192 - 89 = 103 (0x67). A zero byte gives 0 - 88
  // + 256 = 168.
  for (const Case& c : cases) {
    const std::string plain = UnscrambleText(c.stored);
    EXPECT_EQ(plain, c.plain) << "stored of length " << c.stored.size();
    EXPECT_EQ(plain.size(), c.stored.size());
  }
}

TEST(UnscrambleText, ShiftWrapsPastPosition167AndScrambleIsItsInverse) {
  std::string plain;
  // Multiplying by 7 wraps in char, giving varied bytes over 600 positions, which is more than one
  // full 256-step cycle of the shift.
  for (int i = 0; i < 600; ++i) plain.push_back(static_cast<char>(i * 7));
  const std::string stored = ScrambleText(plain);
  ASSERT_EQ(stored.size(), plain.size());
  // At position 168 the shift is 256, that is none at all.
  EXPECT_EQ(stored[168], plain[168]);
  EXPECT_EQ(UnscrambleText(stored), plain);
}

}  // namespace
}  // namespace plv

#include <gtest/gtest.h>

#include "platform/ascii_case.h"

namespace plv {
namespace {

TEST(AsciiCase, OnlyTheAsciiLettersChange) {
  // Every byte: only A-Z and a-z have another case; "@", "[", "`" and "{" border the letters.
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    const bool upper = b >= 'A' && b <= 'Z';
    const bool lower = b >= 'a' && b <= 'z';
    EXPECT_EQ(AsciiLower(c), upper ? static_cast<char>(b + 32) : c) << b;
    EXPECT_EQ(AsciiUpper(c), lower ? static_cast<char>(b - 32) : c) << b;
  }
  EXPECT_EQ(AsciiLowerCase("Fo.BMP \xC3\x89t\xC3\xA9 \xE9"), "fo.bmp \xC3\x89t\xC3\xA9 \xE9");
  EXPECT_EQ(AsciiUpperCase("a-Frame [\xC3\xA9]"), "A-FRAME [\xC3\xA9]");
}

TEST(AsciiCase, ComparisonAndOrder) {
  const struct {
    const char* a;
    const char* b;
    bool equal;
    bool less;
  } rows[] = {
      {"Fo.bmp", "fO.BMP", true, false},
      {"Fo.bmp", "Fo.bmp ", false, true},  // a shorter text that begins the other sorts first
      {"\xC3\x89", "\xC3\xA9", false, true},  // É and é are other bytes, not other letter case
      {"[", "a", false, true},              // "[" lies between "Z" and "a": as lower case it sorts first
      {"Zeta", "alpha", false, false},
      {"", "", true, false},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(EqualIgnoringAsciiCase(r.a, r.b), r.equal) << r.a << " = " << r.b;
    EXPECT_EQ(LessIgnoringAsciiCase(r.a, r.b), r.less) << r.a << " < " << r.b;
  }
}

}  // namespace
}  // namespace plv

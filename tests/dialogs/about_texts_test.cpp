#include <sys/utsname.h>

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "dialogs/about_texts.h"
#include "dialogs/grey_squares.h"

namespace plv {
namespace {

constexpr std::uint64_t KiB = 1024;
constexpr std::uint64_t GiB = KiB * KiB * KiB;

TEST(AboutTexts, MemoryFigures) {
  const struct {
    std::uint64_t bytes;
    const char* separator;
    const char* text;
  } rows[] = {
      {2 * GiB, ",", "2,097,152 KB"},
      {2 * GiB, ".", "2.097.152 KB"},
      {2 * GiB, "\u202F", "2\u202F097\u202F152 KB"},  // a narrow no-break space, as some locales group
      {4 * GiB, ",", "4,194,304 KB"},                  // the 32-bit field stopped just below this
      {64 * GiB + 512, ",", "67,108,865 KB"},          // half a kilobyte rounds up
      {64 * GiB + 511, ",", "67,108,864 KB"},
      {1024 * GiB, ",", "1,073,741,824 KB"},
      {999 * KiB, ",", "999 KB"},
      {1000 * KiB, ",", "1,000 KB"},
      {100000 * KiB, ",", "100,000 KB"},
      {0, ",", "0 KB"},
  };
  for (const auto& r : rows) EXPECT_EQ(MemoryText(r.bytes, r.separator), r.text) << r.bytes;
  EXPECT_EQ(GroupThousands(UINT64_MAX, ","), "18,446,744,073,709,551,615");
  EXPECT_EQ(MemoryLoadText(5), "5 %");
  EXPECT_EQ(MemoryLoadText(100), "100 %");
}

TEST(AboutTexts, TheVersionTextsThreeLines) {
  EXPECT_EQ(VersionText("1.8.0.0", "Linux", "2006"),
            "1.8.0.0 for Linux\u00AE\n"
            "Copyright \u00A9 Corvantix. All rights reserved. 2006\n"
            "Thank you for framing your memories!");

  // This program on this machine: the build's version, the kernel's name, the years up to now.
  utsname system{};
  ASSERT_EQ(uname(&system), 0);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::string text = AboutVersionText();
  EXPECT_EQ(text.substr(0, text.find('\n')), std::string("1.8.0.0 for ") + system.sysname + "\u00AE");
  const std::string years = "2006-" + std::to_string(local.tm_year + 1900);
  EXPECT_NE(text.find(" " + years + "\n"), std::string::npos) << text;
  EXPECT_EQ(AboutClosingLine().size(), 36u);
}

TEST(GreySquares, TwelveColumnsOfSixForTheWindowsWidth) {
  for (const int width : {468, 492, 503}) {
    const std::vector<TGreySquare> squares = GreySquares(width);
    ASSERT_EQ(squares.size(), 72u) << width;
    EXPECT_EQ(squares.front(), (TGreySquare{4, 37, 9, 233}));
    EXPECT_EQ(squares[5], (TGreySquare{4, 217, 9, 233}));    // the last row of the first column
    EXPECT_EQ(squares[6], (TGreySquare{40, 37, 9, 235}));    // the next column, two levels lighter
    EXPECT_EQ(squares.back(), (TGreySquare{400, 217, 9, 255}));  // white on white
  }
  EXPECT_EQ(GreySquares(467).size(), 66u);
  EXPECT_EQ(GreySquares(504).size(), 78u);
  EXPECT_EQ(GreySquares(504).front().Grey, 231);
  EXPECT_TRUE(GreySquares(71).empty());  // n = -1
  EXPECT_TRUE(GreySquares(0).empty());
  // Very wide: the grey wraps around modulo 256 instead of going negative.
  EXPECT_EQ(GreySquares(36 * 130 + 36).front().Grey, (255 - 2 * 129 + 256) % 256);
}

}  // namespace
}  // namespace plv

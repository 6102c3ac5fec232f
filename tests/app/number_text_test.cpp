/*
 * Pins down the text forms of numbers. FloatToStr writes at most 15 significant digits in a
 * general form, using exponent notation with 'E' below 1E-4 and from 1E15 up. StrToFloat and
 * StrToInt read strictly and refuse blanks, sign-only text, hex, non-ASCII digits and out-of-range
 * values, each with one error text. The float functions take the decimal separator as an argument,
 * so text written under one separator is refused under the other.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/number_text.h"
#include "support/error_text.h"

namespace plv {
namespace {

using test::ErrorOf;

TEST(NumberText, FloatsInTheGeneralForm) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {128, "128"},
      {50, "50"},
      {-2.5, "-2.5"},
      {0, "0"},
      {-0.0, "0"},
      {static_cast<double>(33.3f), "33.2999992370605"},
      {static_cast<double>(143.36f), "143.360000610352"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {0.0001, "0.0001"},
      {0.00015, "0.00015"},
      {0.000015, "1.5E-5"},
      {-0.00001, "-1E-5"},
      {1e-300, "1E-300"},
      {999999999999999, "999999999999999"},
      {1e15, "1E15"},
      {-123456789012345678.0, "-1.23456789012346E17"},
      {1e300, "1E300"},
      // Exact ties at the 15th digit round to even.
      {1000000000000005, "1E15"},
      {1000000000000015, "1.00000000000002E15"},
      {0.99999999999999994, "1"},
      {std::numeric_limits<double>::quiet_NaN(), "NAN"},
      {std::numeric_limits<double>::infinity(), "INF"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.value, "."), c.text) << c.text;
  // The separator replaces the decimal point in the exponent form as well.
  EXPECT_EQ(FloatToStr(static_cast<double>(33.3f), ","), "33,2999992370605");
  EXPECT_EQ(FloatToStr(0.000015, ","), "1,5E-5");
}

TEST(NumberText, FloatsReadBack) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"128", 128},     {"-2.5", -2.5},       {"+2.5", 2.5},  {".5", 0.5},   {"5.", 5},   {"1.5E-5", 1.5e-5},
      {"1e15", 1e15},   {"1E+15", 1e15},      {"007", 7},     {"1E-400", 0}, {"-0", 0},
      {"33.2999992370605", 33.2999992370605},
  };
  // Reading accepts a leading '+', a missing integer or fraction part and leading zeros. 1E-400
  // underflows to 0 instead of failing.
  for (const auto& c : cases) EXPECT_EQ(StrToFloat(c.text, "."), c.value) << c.text;
  // Every placement value survives the round trip through its text exactly as a float.
  for (float f : {33.3f, 143.36f, 64.0f, 4096.0f, -0.1f, 1e-6f, 12345.678f}) {
    // 15 significant digits exceed the 9 a float needs to round-trip, so narrowing back gives the
    // same float.
    EXPECT_EQ(static_cast<float>(StrToFloat(FloatToStr(f, "."), ".")), f) << f;
  }
  EXPECT_EQ(StrToFloat("33,2999992370605", ","), 33.2999992370605);
}

TEST(NumberText, TextsThatAreNoFloatAreRefused) {
  // 1e400 overflows and is refused, unlike 1E-400. NAN and INF, which FloatToStr writes, are not
  // read back.
  for (const char* text : {"", " ", "-", "+", ".", "E5", "1E", "1E+", "1.2.3", "1,5", " 1", "1 ", "0x10", "1e400",
                           "NAN", "INF", "1.5f", "--1", "1E5.5", "１"}) {
    EXPECT_EQ(ErrorOf([text] { StrToFloat(text, "."); }), std::string("'") + text + "' is not a valid floating point value");
  }
  // Written under the decimal comma, read under the decimal point: no parse, and the other way.
  EXPECT_EQ(ErrorOf([] { StrToFloat("12,5", "."); }), "'12,5' is not a valid floating point value");
  EXPECT_EQ(ErrorOf([] { StrToFloat("12.5", ","); }), "'12.5' is not a valid floating point value");
}

TEST(NumberText, Integers) {
  EXPECT_EQ(IntToStr(-5), "-5");
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(2147483647), "2147483647");
  EXPECT_EQ(StrToInt("309"), 309);
  EXPECT_EQ(StrToInt("-5"), -5);
  EXPECT_EQ(StrToInt("+5"), 5);
  // Both ends of the int range read exactly; one beyond either end is refused below.
  EXPECT_EQ(StrToInt("-2147483648"), -2147483647 - 1);
  EXPECT_EQ(StrToInt("2147483647"), 2147483647);
  for (const char* text : {"", "-", "abc", "12a", "1.0", " 1", "1 ", "2147483648", "-2147483649", "99999999999999999999",
                           "0x10"}) {
    EXPECT_EQ(ErrorOf([text] { StrToInt(text); }), std::string("'") + text + "' is not a valid integer value");
  }
}

TEST(NumberText, TheDecimalSeparatorIsNeverEmpty) { EXPECT_FALSE(DecimalSeparator().empty()); }

// The tests run in the C locale (LC_ALL=C), which groups no digits: figures are grouped by commas.
TEST(NumberText, TheThousandsSeparatorOfTheCLocaleIsAComma) { EXPECT_EQ(ThousandsSeparator(), ","); }

}  // namespace
}  // namespace plv

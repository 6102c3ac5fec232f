// The cryptographic primitives of WinZip AES against the published test vectors: PBKDF2-HMAC-SHA1
// (RFC 6070), HMAC-SHA1 (RFC 2202) and AES (FIPS-197, appendix C). Both system libraries behind
// aes_primitives.h (OpenSSL on Linux, CNG on Windows) must give these bytes.
#include "frames/aes_primitives.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plv {
namespace {

std::vector<std::uint8_t> FromHex(const std::string& hex) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

std::vector<std::uint8_t> Ascii(const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); }

TEST(AesPrimitivesTest, Pbkdf2HmacSha1GivesTheRfc6070Keys) {
  struct Case {
    int iterations;
    std::string key;
  } cases[] = {
      {1, "0c60c80f961f0e71f3a9b524af6012062fe037a6"},
      {2, "ea6c014dc72d6f8ccd1ed92ace1d41f0d8de8957"},
      {4096, "4b007901b765489abead49d926f721d065a429c1"},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> key(20);
    ASSERT_TRUE(Pbkdf2HmacSha1("password", Ascii("salt"), c.iterations, key)) << c.iterations;
    EXPECT_EQ(key, FromHex(c.key)) << "iterations " << c.iterations;
  }
  // A derivation longer than one digest, as WinZip AES asks for (two keys and a verifier).
  std::vector<std::uint8_t> key(25);
  ASSERT_TRUE(Pbkdf2HmacSha1("passwordPASSWORDpassword", Ascii("saltSALTsaltSALTsaltSALTsaltSALTsalt"), 4096, key));
  EXPECT_EQ(key, FromHex("3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"));
}

TEST(AesPrimitivesTest, HmacSha1GivesTheRfc2202Codes) {
  TSha1Digest mac{};
  ASSERT_TRUE(HmacSha1(std::vector<std::uint8_t>(20, 0x0b), Ascii("Hi There"), &mac));
  EXPECT_EQ(std::vector<std::uint8_t>(mac.begin(), mac.end()), FromHex("b617318655057264e28bc0b6fb378c8ef146be00"));
  ASSERT_TRUE(HmacSha1(Ascii("Jefe"), Ascii("what do ya want for nothing?"), &mac));
  EXPECT_EQ(std::vector<std::uint8_t>(mac.begin(), mac.end()), FromHex("effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"));
}

TEST(AesPrimitivesTest, AesEcbGivesTheFips197Blocks) {
  const auto plain = FromHex("00112233445566778899aabbccddeeff");
  struct Case {
    std::string key;
    std::string cipher;
  } cases[] = {
      {"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
      {"000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
      {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "8ea2b7ca516745bfeafc49904b496089"},
  };
  for (const Case& c : cases) {
    // Two blocks: ECB encrypts each alone.
    std::vector<std::uint8_t> in = plain;
    in.insert(in.end(), plain.begin(), plain.end());
    std::vector<std::uint8_t> out(in.size());
    ASSERT_TRUE(AesEcbEncrypt(FromHex(c.key), in, out)) << c.key;
    std::vector<std::uint8_t> want = FromHex(c.cipher);
    want.insert(want.end(), want.begin(), want.end());
    EXPECT_EQ(out, want) << "key " << c.key;
  }
  std::vector<std::uint8_t> out(16);
  EXPECT_FALSE(AesEcbEncrypt(std::vector<std::uint8_t>(15, 0), plain, out)) << "a key of 15 bytes";
}

}  // namespace
}  // namespace plv

/*
 * Decrypts WinZip AES entries: one PBKDF2 derivation yields the AES key, the HMAC key and a
 * two-byte password check. The password is checked first, then the HMAC-SHA1 code over the
 * still-encrypted bytes, and only then is a copy decrypted in counter mode. Each failure goes
 * through one reporting path that stores the reason when the caller asks for it.
 */
#include "frames/winzip_aes.h"

#include <algorithm>
#include <array>

#include "frames/aes_primitives.h"

namespace plv {

namespace {

// These three sizes, with the salt, make up the fixed parts around the encrypted bytes.
constexpr std::size_t kVerifierSize = 2;
constexpr std::size_t kAuthenticationCodeSize = 10;
constexpr int kKeyDerivationIterations = 1000;
constexpr std::size_t kBlock = 16;

// Compares in a time that does not depend on where the bytes differ.
bool SameBytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  std::uint8_t difference = 0;
  // ORs every byte difference together so the loop runs over all bytes; callers pass two 10-byte
  // spans.
  for (std::size_t i = 0; i < a.size(); ++i) difference |= static_cast<std::uint8_t>(a[i] ^ b[i]);
  return difference == 0;
}

// WinZip's counter mode: the counter is a 16-byte little-endian number starting at 1, encrypted
// with AES in ECB mode to give the key stream.
bool XorKeyStream(std::span<const std::uint8_t> key, std::span<std::uint8_t> data) {
  // Works on 4096 blocks (64 KiB) per AES call, so memory stays fixed whatever the entry size.
  constexpr std::size_t kBlocksPerBatch = 4096;
  std::vector<std::uint8_t> counters(kBlocksPerBatch * kBlock);
  std::vector<std::uint8_t> stream(counters.size());
  std::uint64_t counter = 1;
  for (std::size_t done = 0; done < data.size();) {
    const std::size_t bytes = std::min(counters.size(), data.size() - done);
    // Rounds up to whole blocks: 20 bytes need 2 blocks, and the last 12 key-stream bytes go
    // unused.
    const std::size_t blocks = (bytes + kBlock - 1) / kBlock;
    // The high 8 bytes of each counter block stay zero; only the low 8 are written below.
    std::fill(counters.begin(), counters.begin() + blocks * kBlock, 0);
    for (std::size_t b = 0; b < blocks; ++b, ++counter) {
      // Writes the low 8 bytes least significant first; counter carries on across batches, so
      // block numbering continues.
      for (int i = 0; i < 8; ++i) counters[b * kBlock + i] = static_cast<std::uint8_t>(counter >> (8 * i));
    }
    if (!AesEcbEncrypt(key, std::span(counters).first(blocks * kBlock), std::span(stream).first(blocks * kBlock))) {
      return false;
    }
    for (std::size_t i = 0; i < bytes; ++i) data[done + i] ^= stream[i];
    done += bytes;
  }
  return true;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> DecryptWinZipAes(std::span<const std::uint8_t> raw, int key_bits,
                                                          const std::string& password, TUnzipFailure* failure) {
  const auto fail = [failure](TUnzipFailure why) {
    if (failure != nullptr) *failure = why;
    return std::nullopt;
  };
  // Any other size is reported as unsupported rather than damaged.
  if (key_bits != 128 && key_bits != 192 && key_bits != 256) return fail(TUnzipFailure::kUnsupportedMethod);
  const std::size_t key_size = static_cast<std::size_t>(key_bits) / 8;
  // The salt is half the key: 8 bytes for 128-bit keys, 16 for 256-bit ones.
  const std::size_t salt_size = key_size / 2;
  // At least salt, verifier and code must fit: 20 bytes for a 128-bit key, and the encrypted part
  // may be empty.
  if (raw.size() < salt_size + kVerifierSize + kAuthenticationCodeSize) return fail(TUnzipFailure::kDamagedData);
  const auto salt = raw.subspan(0, salt_size);
  const auto verifier = raw.subspan(salt_size, kVerifierSize);
  const auto encrypted = raw.subspan(salt_size + kVerifierSize,
                                     raw.size() - salt_size - kVerifierSize - kAuthenticationCodeSize);
  const auto code = raw.subspan(raw.size() - kAuthenticationCodeSize);

  // One derivation gives the AES key, the HMAC key and the password verifier, in this order.
  std::array<std::uint8_t, 2 * 32 + kVerifierSize> keys{};
  // 2 * key_size + 2 bytes: 66 for a 256-bit key, which is what the array is sized for.
  const auto derived = std::span(keys).first(2 * key_size + kVerifierSize);
  // A failed derivation is reported as out of memory, not as a password problem.
  if (!Pbkdf2HmacSha1(password, salt, kKeyDerivationIterations, derived)) return fail(TUnzipFailure::kOutOfMemory);
  // The verifier sits right after the two keys, so a wrong password is caught without touching the
  // data.
  if (!std::equal(verifier.begin(), verifier.end(), derived.begin() + 2 * key_size)) {
    return fail(TUnzipFailure::kWrongPassword);
  }

  // The authentication code covers the encrypted data; check it before decrypting.
  TSha1Digest mac{};
  // The HMAC key is the second key_size bytes; only the first 10 of the 20-byte SHA-1 result are
  // compared.
  if (!HmacSha1(derived.subspan(key_size, key_size), encrypted, &mac) ||
      !SameBytes(std::span(mac).first(kAuthenticationCodeSize), code)) {
    return fail(TUnzipFailure::kDamagedData);
  }

  // Copies because raw is read-only; the key stream is XORed in place into the copy.
  std::vector<std::uint8_t> plain(encrypted.begin(), encrypted.end());
  if (!XorKeyStream(derived.first(key_size), plain)) return fail(TUnzipFailure::kOutOfMemory);
  return plain;
}

}  // namespace plv

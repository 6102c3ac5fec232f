#pragma once

namespace plv {

// Why an extraction gave nothing. The program only sees the 0 result; the plv tool tells frame
// authors the reason.
enum class TUnzipFailure {
  kNone,
  kArchiveUnreadable,  // the file is missing or is no ZIP archive that can be read
  kEntryMissing,
  kEmptyEntry,
  kTooLarge,           // the declared size is above the limit
  kUnsupportedMethod,  // a compression or encryption method the reader lacks
  kWrongPassword,
  kDamagedData,        // the data fails its checks: CRC, authentication code, stream, size
  kOutOfMemory,
};

constexpr const char* UnzipFailureText(TUnzipFailure failure) {
  switch (failure) {
    case TUnzipFailure::kNone: return "extracted";
    case TUnzipFailure::kArchiveUnreadable: return "damaged archive: it cannot be read";
    case TUnzipFailure::kEntryMissing: return "missing entry";
    case TUnzipFailure::kEmptyEntry: return "empty entry";
    case TUnzipFailure::kTooLarge: return "declared size too large";
    case TUnzipFailure::kUnsupportedMethod: return "unsupported compression or encryption method";
    case TUnzipFailure::kWrongPassword: return "wrong password";
    case TUnzipFailure::kDamagedData: return "damaged archive: the entry's data fails its checks";
    case TUnzipFailure::kOutOfMemory: return "not enough memory";
  }
  return "unknown failure";
}

}  // namespace plv

/*
 * Checks the texts that go with I/O error codes. Each errno in the table must make
 * RaiseIoErrorFromErrno throw an Error whose what() matches. IoErrorText must give its own text
 * for ioReadBeyondEnd and nullptr for a code it has no text for.
 */
#include <cerrno>

#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/io_error.h"

namespace plv {
namespace {

TEST(IoError, TextsOfTheClassicCodes) {
  struct Case {
    int error_number;
    const char* text;
  } cases[] = {
      {ENOENT, "File not found"},      {ENAMETOOLONG, "Invalid filename"}, {EMFILE, "Too many open files"},
      {EACCES, "File access denied"},  {ENOSPC, "Disk full"},           {EIO, "I/O error 1117"}, {EXDEV, "I/O error 18"},
  };
  for (const Case& c : cases) {
    try {
      RaiseIoErrorFromErrno(c.error_number);
      // If the call returns normally for a code, the FAIL here records it, because no Error was
      // raised.
      FAIL() << "no error raised for errno " << c.error_number;
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), c.text) << "errno " << c.error_number;
    }
  }
}

TEST(IoError, ReadBeyondEndHasItsOwnText) {
  EXPECT_STREQ(IoErrorText(ioReadBeyondEnd), "Read beyond end of file");
  // IoErrorText gives no text at all for this code, not a generic message, and the expected
  // nullptr checks that.
  EXPECT_EQ(IoErrorText(77), nullptr);
}

}  // namespace
}  // namespace plv

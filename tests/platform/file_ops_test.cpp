/*
 * Checks ReplaceFile against a named pipe and against a regular file, with each test building its
 * paths under the root of a test::TempHome. For the pipe, the bytes must arrive through the pipe,
 * the path must stay a FIFO and no ".new" file may remain. For the regular file, a second, shorter
 * write must leave only the new text.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "platform/file_ops.h"
#include "support/temp_home.h"

namespace plv {
namespace {

TEST(ReplaceFile, APipeTakesTheBytesAndStaysAPipe) {
  test::TempHome home;
  const std::string fifo = home.Root() + "/out.jpg";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A reader that is already open lets the writer open the pipe without blocking.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);

  EXPECT_EQ(ReplaceFile(fifo, fifo + ".new", "bytes", 0644, true), 0);

  char got[16] = {};
  // The read should return 5 and not 16, because the non-blocking reader gets only the bytes that
  // ReplaceFile wrote into the pipe.
  EXPECT_EQ(read(reader, got, sizeof got), 5);
  EXPECT_STREQ(got, "bytes");
  close(reader);
  struct stat st{};
  ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_NE(access((fifo + ".new").c_str(), F_OK), 0) << "no temporary file is left";
}

TEST(ReplaceFile, ARegularFileIsReplacedWhole) {
  test::TempHome home;
  const std::string path = home.Root() + "/store.reg";
  ASSERT_EQ(ReplaceFile(path, path + ".new", "a longer first text", 0600, false), 0);
  // The second text is shorter, so any tail left over from the first write would show up in the
  // text read below.
  ASSERT_EQ(ReplaceFile(path, path + ".new", "short", 0600, false), 0);
  std::string text;
  ASSERT_EQ(ReadWholeFile(path, &text, nullptr), 0);
  EXPECT_EQ(text, "short");
}

}  // namespace
}  // namespace plv

/*
 * Tests the mapping between frame package files and display names, the rejection message, the
 * frames-folder scan, case-blind lookup, and installing a package named by a command-line
 * argument. Each test writes packages into its own temporary folder using the test helpers, then
 * checks which files remain. Leftover copies named ".install-" plus six letters or digits are
 * removed by the next install or scan, unless another process holds a lock on one.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "frames/frame_catalogue.h"
#include "frames/frame_install.h"
#include "frames/frame_names.h"
#include "frames/rejected_frame_message.h"
#include "platform/file_ops.h"
#include "support/frame_packages.h"
#include "test_files.h"

namespace plv {
namespace {

using test::Bytes;
using test::TempDir;

TEST(FrameNames, FileToDisplayNameAndBack) {
  const struct {
    const char* file;
    const char* display;
    const char* back;  // the file the display name leads to
  } rows[] = {
      {"sunny-beach.plv", "Sunny Beach", "Sunny-Beach.plv"},
      {"A-frame.plv", "A Frame", "A-Frame.plv"},
      {"my.frame.plv", "My.frame", "My.plv"},  // listed, but it leads to another file
      {"old-oak--TREE.plv", "Old Oak  TREE", "Old-Oak--TREE.plv"},
      {"élan-vital.plv", "Élan Vital", "Élan-Vital.plv"},
      {"no-extension", "No Extension", "No-Extension.plv"},
      {"1:2.x", "1:2", "1:2.plv"},
      {"", "", ".plv"},
  };
  // The display name drops the extension, turns each hyphen into a space and capitalizes each
  // word; going back turns spaces into hyphens and adds .plv. "my.frame.plv" therefore displays as
  // "My.frame", but that name leads to "My.plv", and two hyphens give two spaces.
  for (const auto& r : rows) {
    EXPECT_EQ(FrameFileToDisplayName(r.file), r.display) << r.file;
    EXPECT_EQ(DisplayNameToFrameFile(r.display), r.back) << r.display;
  }
  // A "." before the last path delimiter is no extension.
  EXPECT_EQ(DisplayNameToFrameFile("v1.5:b"), "v1.5:b.plv");
  // A backslash also counts as a delimiter: the dot comes before it, so nothing is dropped.
  EXPECT_EQ(FrameFileToDisplayName("v1.5\\b"), "V1.5\\b");
}

TEST(FrameNames, CapitalizeWordsUpperCasesAfterSpacesOnlyAndNeverLowerCases) {
  EXPECT_EQ(CapitalizeWords("old oak  TREE"), "Old Oak  TREE");
  EXPECT_EQ(CapitalizeWords("a\tb c"), "A\tb C");  // a tab is no space
  EXPECT_EQ(CapitalizeWords("x "), "X ");
  EXPECT_EQ(CapitalizeWords(" x"), " X");
  EXPECT_EQ(CapitalizeWords("ärger über 1x"), "Ärger Über 1x");
  EXPECT_EQ(CapitalizeWords("\xFF" "a b"), "\xFF" "a B");  // a byte that is no character stays
}

TEST(RejectedFrameMessage, FourFixedPiecesAroundTheNames) {
  const std::string text = RejectedFrameMessage("Sunny Beach");
  EXPECT_EQ(text, "Can't use frame \"Sunny Beach\" here.\r\nIt was meant for a different Pale Lumen Vista version.");
  // The pieces: 17 characters, the name, 7, line break, 29, the product, 9.
  const std::size_t name = text.find("Sunny Beach");
  const std::size_t line = text.find("\r\n");
  const std::size_t product = text.find("Pale Lumen Vista");
  EXPECT_EQ(name, 17u);
  // 11 is the length of "Sunny Beach" and 2 of "\r\n", so each difference measures the fixed text
  // between two pieces.
  EXPECT_EQ(line - (name + 11), 7u);
  EXPECT_EQ(product - (line + 2), 29u);
  // 16 is the length of the product name.
  EXPECT_EQ(text.size() - (product + 16), 9u);
}

// The entries of a folder in the order the system lists them.
std::vector<std::string> Listing(const std::string& folder) {
  std::vector<std::string> names;
  // Raw readdir order, used to predict which refused package the scan reports.
  DIR* dir = opendir(folder.c_str());
  while (const dirent* e = readdir(dir)) names.emplace_back(e->d_name);
  closedir(dir);
  return names;
}

TEST(FrameCatalogue, ListsUsablePackagesSortedAndDeletesTheRest) {
  TempDir dir;
  const std::string folder = dir.Path() + "/";
  const test::FrameEntries frame = test::SimpleFrame(8, 6);
  test::WriteFramePackage(folder + "b-frame.plv", frame);
  test::WriteFramePackage(folder + "A-frame.plv", frame);
  test::WriteFramePackage(folder + "UPPER.PLV", frame);
  test::WriteFramePackage(folder + ".hidden.plv", frame);
  // Packages written with false are the ones the scan refuses, reports and deletes.
  for (const char* refused : {"r1.plv", "r2.plv", "r3.plv"}) test::WriteFramePackage(folder + refused, frame, false);
  test::WriteFile(folder + "junk.plv", test::ToBytes("not a package"));
  test::WriteFile(folder + "notes.txt", test::ToBytes("kept"));
  std::filesystem::create_directory(folder + "folder.plv");

  std::string first_refused_in_listing;
  // The scan reports only the first refused package it meets, so the expected name is the first
  // r-file in the system's listing order, not in alphabetical order.
  for (const std::string& name : Listing(folder)) {
    if (name.starts_with("r") && first_refused_in_listing.empty()) first_refused_in_listing = name;
  }
  std::vector<std::string> refusals;
  const std::vector<std::string> names =
      ScanFramesFolder(folder, [&refusals](const std::string& name) { refusals.push_back(name); });

  // Sorted without regard to case (A, b, UPPER), and the upper-case extension is accepted. The
  // hidden package, the folder and the text file are neither listed nor deleted.
  EXPECT_EQ(names, (std::vector<std::string>{"A-frame.plv", "b-frame.plv", "UPPER.PLV"}));
  EXPECT_EQ(refusals, std::vector<std::string>{first_refused_in_listing}) << "one message, for the first refused";
  for (const char* gone : {"r1.plv", "r2.plv", "r3.plv", "junk.plv"}) EXPECT_FALSE(std::filesystem::exists(folder + gone)) << gone;
  for (const char* kept : {".hidden.plv", "notes.txt", "folder.plv", "b-frame.plv"}) {
    EXPECT_TRUE(std::filesystem::exists(folder + kept)) << kept;
  }
  // A missing folder gives an empty list, and a null callback is accepted.
  EXPECT_TRUE(ScanFramesFolder(folder + "missing/", nullptr).empty());
}

TEST(FrameCatalogue, FindsAPackageWithoutRegardToLetterCase) {
  TempDir dir;
  const std::string folder = dir.Path() + "/";
  test::WriteFile(folder + "sunny-beach.plv", test::ToBytes("x"));
  test::WriteFile(folder + "Exact.plv", test::ToBytes("x"));
  // Found under the name it has on disk, not the name asked for.
  EXPECT_EQ(FindFramePackage(folder, "Sunny-Beach.plv"), folder + "sunny-beach.plv");
  EXPECT_EQ(FindFramePackage(folder, "Exact.plv"), folder + "Exact.plv");
  EXPECT_EQ(FindFramePackage(folder, "My.plv"), "");
  std::filesystem::create_directory(folder + "Dir.plv");
  // A folder whose name matches is not a package.
  EXPECT_EQ(FindFramePackage(folder, "dir.plv"), "");
}

TEST(FrameInstall, ArgumentForms) {
  const struct {
    const char* argument;
    bool requested;
    const char* rest;
    const char* name;
  } rows[] = {
      {"SHP/home/me/Downloads/Sunny-Beach[2].plv", true, "/home/me/Downloads/Sunny-Beach[2].plv", "Sunny-Beach"},
      {"SHPC:\\Downloads\\Sunny-Beach[2].plv", true, "C:\\Downloads\\Sunny-Beach[2].plv", "Sunny-Beach"},
      {"\"SHP/home/me/My Frames/Old Oak.plv\"", true, "/home/me/My Frames/Old Oak.plv", "Old Oak"},
      {"SH\"P/a/x.plv\"", true, "/a/x.plv", "x"},
      {"SHP/tmp/my.frame.plv", true, "/tmp/my.frame.plv", "my"},
      {"SHP/tmp/a[1].b/c[x.plv", true, "/tmp/a[1].b/c[x.plv", "c"},
      {"SHP", true, "", ""},
      {"shp/tmp/x.plv", false, "/tmp/x.plv", "x"},
      {"XYZ/tmp/x.plv", false, "/tmp/x.plv", "x"},
      {"SH", false, "", ""},
      {"", false, "", ""},
  };
  // Requested needs exactly "SHP" as the first three characters; those three are dropped from Rest
  // even when they differ, and quotes anywhere are removed. The install name is the last path
  // component cut at its first "." or "[": "my.frame.plv" gives "my", "c[x.plv" gives "c".
  for (const auto& r : rows) {
    const TInstallArgument a = ParseInstallArgument(r.argument);
    EXPECT_EQ(a.Requested, r.requested) << r.argument;
    EXPECT_EQ(a.Rest, r.rest) << r.argument;
    EXPECT_EQ(a.InstallName, r.name) << r.argument;
  }
  // Spaces, tabs and newlines around the name are trimmed before folder, name and .plv are joined.
  EXPECT_EQ(InstallTarget("/f/", " \t Sunny-Beach \n"), "/f/Sunny-Beach.plv");
}

TEST(FrameInstall, TheTargetStaysInsideTheFramesFolder) {
  // Each argument uses "..", backslashes, a trailing delimiter or dots to point outside the
  // folder. The name must keep no "/" or ".", so the target's folder is always /data/Frames.
  for (const char* argument : {"SHP/x/../../etc/passwd", "SHP..\\..\\x", "SHP../..", "SHP/tmp/..plv", "SHP/a/.",
                               "SHP/a/b/", "SHP~/x:..", "SHP/a/ ../"}) {
    const TInstallArgument a = ParseInstallArgument(argument);
    const std::string target = InstallTarget("/data/Frames/", a.InstallName);
    EXPECT_EQ(FolderOf(target), "/data/Frames") << argument;
    EXPECT_EQ(a.InstallName.find_first_of("/."), std::string::npos) << argument;
  }
}

TEST(FrameInstall, CopiesReplacesAndNeverLeavesHalfAFile) {
  TempDir dir;
  const std::string source = dir.File("Sunny-Beach[2].plv");
  test::WriteFile(source, test::PatternBytes(5000));
  const std::string target = dir.Path() + "/data/Frames/Sunny-Beach.plv";

  // The 5000-byte source is written first and then replaced by a 300-byte one, so a target longer
  // than the new source would show leftover bytes.
  ASSERT_TRUE(InstallFramePackage(source, target)) << "creates the missing folders";
  EXPECT_EQ(test::ReadFile(target), test::PatternBytes(5000));
  test::WriteFile(source, test::PatternBytes(300, 2));
  ASSERT_TRUE(InstallFramePackage(source, target));
  EXPECT_EQ(test::ReadFile(target), test::PatternBytes(300, 2)) << "replaced";

  // Installed from the Frames folder itself, the package stays whole.
  ASSERT_TRUE(InstallFramePackage(target, target));
  EXPECT_EQ(test::ReadFile(target), test::PatternBytes(300, 2));

  // A missing source, a folder, or an empty path each fail and leave the installed package as it
  // was.
  EXPECT_FALSE(InstallFramePackage(dir.File("missing.plv"), target));
  EXPECT_FALSE(InstallFramePackage(dir.Path(), target)) << "a folder is no package";
  EXPECT_FALSE(InstallFramePackage("", target));
  EXPECT_EQ(test::ReadFile(target), test::PatternBytes(300, 2));
  // A folder listing includes . and .., so 3 entries means the package alone, with no temporary
  // copy left behind.
  EXPECT_EQ(Listing(dir.Path() + "/data/Frames").size(), 3u) << ". .. and the package: no copy left over";
}

TEST(FrameInstall, CopiesThatAKilledInstallLeftAreRemovedByTheNextInstallOrScan) {
  TempDir dir;
  const std::string folder = dir.Path() + "/Frames/";
  const std::string source = dir.File("Heart.plv");
  test::WriteFramePackage(source, test::SimpleFrame(8, 6));
  // Names of the form ".install-" plus six letters or digits, which the cleanup removes.
  const std::vector<std::string> stale = {".install-Ab12Cd", ".install-zzzzzz"};
  // Not our copies' name exactly: left alone.
  const std::vector<std::string> others = {".install-abc", ".install-abcdefg", ".install-ab_cde", "install-Ab12Cd",
                                           ".Install-Ab12Cd"};
  // The same leftovers are laid out twice, once before an install and once before a scan, and the
  // folder is removed between rounds.
  for (const auto& scan : {false, true}) {
    SCOPED_TRACE(scan ? "scan" : "install");
    std::filesystem::create_directories(folder);
    for (const std::string& name : stale) test::WriteFile(folder + name, test::ToBytes("half a package"));
    for (const std::string& name : others) test::WriteFile(folder + name, test::ToBytes("someone else's"));
    // A copy in progress holds its lock.
    test::WriteFile(folder + ".install-Busy01", test::ToBytes("being written"));
    const int busy = open((folder + ".install-Busy01").c_str(), O_RDONLY);
    // An exclusive flock on a separate descriptor stands for an install still writing; the lock is
    // held across the call so that file must survive.
    ASSERT_EQ(flock(busy, LOCK_EX), 0);

    if (scan) {
      ScanFramesFolder(folder, nullptr);
    } else {
      ASSERT_TRUE(InstallFramePackage(source, folder + "Heart.plv"));
    }
    // Closing the descriptor releases the lock only after the install or scan has run.
    close(busy);
    for (const std::string& name : stale) EXPECT_FALSE(std::filesystem::exists(folder + name)) << name;
    for (const std::string& name : others) EXPECT_TRUE(std::filesystem::exists(folder + name)) << name;
    EXPECT_TRUE(std::filesystem::exists(folder + ".install-Busy01")) << "a copy in progress";
    std::filesystem::remove_all(folder);
  }
}

}  // namespace
}  // namespace plv

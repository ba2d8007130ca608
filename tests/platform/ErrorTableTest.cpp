#include "platform/ErrorTable.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "support/TempFolder.h"

namespace {

using platform::Failure;

TEST(ErrorTable, OperatingSystemErrorsMapToTheTable) {
  test::TempFolder dir;
  struct Row {
    int errnoValue;
    std::string path;
    Failure expected;
  };
  const Row rows[] = {
      {ENOENT, dir.file("missing.txt"), Failure::FileNotFound},
      {ENOENT, dir.file("no-folder/missing.txt"), Failure::PathNotFound},
      {ENOENT, "bare-name-in-working-folder.txt", Failure::FileNotFound},
      {ENOTDIR, dir.file("a/b"), Failure::PathNotFound},
      {EACCES, dir.file("x"), Failure::PermissionDenied},
      {EROFS, dir.file("x"), Failure::PermissionDenied},
      {ENOSPC, dir.file("x"), Failure::DiskFull},
      {EDQUOT, dir.file("x"), Failure::DiskFull},
      {EISDIR, dir.path(), Failure::PathFileAccess},
      {ENAMETOOLONG, dir.file("x"), Failure::PathFileAccess},
      {EIO, dir.file("x"), Failure::DeviceIo},
  };
  for (const Row& r : rows) {
    platform::Error e = platform::fileError(r.errnoValue, r.path);
    EXPECT_EQ(e.number(), platform::number(r.expected)) << r.errnoValue << " " << r.path;
    EXPECT_EQ(e.description().rfind(platform::describe(r.expected), 0), 0u) << e.description();
    EXPECT_NE(e.description().find(r.path), std::string::npos) << e.description();
  }
  EXPECT_EQ(platform::fileError(std::make_error_code(std::errc::no_space_on_device), "f").number(), 61);
}

// Where the number alone would not tell what is wrong with the path, the description says it.
TEST(ErrorTable, PathFileAccessSaysWhy) {
  const std::pair<int, const char*> rows[] = {
      {EISDIR, "Path/File access error: d is a folder, not a regular file"},
      {ENAMETOOLONG, "Path/File access error: d (File name too long)"},
      {ELOOP, "Path/File access error: d (Too many levels of symbolic links)"},
  };
  for (const auto& [errnoValue, description] : rows)
    EXPECT_EQ(platform::fileError(errnoValue, "d").description(), description) << errnoValue;
}

// A file where the path needs a folder: the number says only that the path is not found.
TEST(ErrorTable, AFileWhereAFolderShouldBeIsNamed) {
  test::TempFolder dir;
  const std::string file = dir.write("registry", "x");
  EXPECT_EQ(platform::fileError(ENOTDIR, file + "/HKEY_CURRENT_USER.reg").description(),
            "Path not found: " + file + "/HKEY_CURRENT_USER.reg (" + file + " is a file, not a folder)");
  EXPECT_EQ(platform::fileError(ENOTDIR, file).description(), "Path not found: " + file + " (it is a file, not a folder)");
  EXPECT_EQ(platform::fileError(ENOTDIR, dir.file("gone/x")).description(), "Path not found: " + dir.file("gone/x"));
}

// A read-only file system refuses a write as permissions do, but no change of them would help.
TEST(ErrorTable, AReadOnlyFileSystemIsSaidAsTheReason) {
  EXPECT_EQ(platform::fileError(EROFS, "d").description(), "Permission denied: d (Read-only file system)");
  EXPECT_EQ(platform::fileError(EACCES, "d").description(), "Permission denied: d");
}

TEST(ErrorTable, MakeErrorAppendsTheDetail) {
  EXPECT_EQ(platform::makeError(Failure::Overflow).description(), "Overflow");
  EXPECT_EQ(platform::makeError(Failure::FileNotFound, "/a/b").description(), "File not found: /a/b");
  EXPECT_EQ(platform::makeError(Failure::TypeMismatch).number(), 13);
}

}  // namespace

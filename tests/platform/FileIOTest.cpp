#include "platform/FileIO.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/Error.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using test::TempFolder;

int errorOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const platform::Error& e) {
    return e.number();
  }
  return 0;
}

std::string allBytes() {
  std::string s;
  for (int round = 0; round < 3; ++round)
    for (int b = 0; b < 256; ++b) s.push_back(static_cast<char>(b));
  return s;
}

/// Names in the folder other than `keep` (a leftover temporary file shows here).
std::vector<std::string> othersIn(const std::string& folder, const std::string& keep) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename() != keep) names.push_back(entry.path().filename().string());
  return names;
}

TEST(FileIO, ReadsEveryByteAndTheLength) {
  TempFolder dir;
  const std::string bytes = allBytes();  // NUL bytes, CR, LF, bytes above 127
  std::string path = dir.write("all.bin", bytes);
  EXPECT_EQ(platform::readWholeFile(path), bytes);
  EXPECT_EQ(platform::fileLength(path), bytes.size());

  std::string empty = dir.write("empty.txt", "");
  EXPECT_EQ(platform::readWholeFile(empty), "");
  EXPECT_EQ(platform::fileLength(empty), 0u);
}

TEST(FileIO, FailuresOfEachOperation) {
  TempFolder dir;
  const std::string plain = dir.write("plain.txt", "x");
  const std::string missing = dir.file("missing.txt");
  const std::string noFolder = dir.file("no-folder/f.txt");
  const std::string throughFile = plain + "/f.txt";
  const std::string folder = dir.path();
  // Cut at its zero byte this would name plain.txt, which must stay untouched.
  const std::string withZero = plain + std::string("\0.dam", 5);

  using Op = std::function<void(const std::string&)>;
  const std::pair<const char*, Op> ops[] = {
      {"read", [](const std::string& p) { platform::readWholeFile(p); }},
      {"length", [](const std::string& p) { platform::fileLength(p); }},
      {"append", [](const std::string& p) { platform::appendToFile(p, "y"); }},
      {"delete", [](const std::string& p) { platform::deleteFile(p); }},
      {"replace", [](const std::string& p) { platform::replaceFileAtomically(p, "y"); }},
  };
  struct Row {
    const std::string& path;
    int read, length, append, remove, replace;  // 0: no failure
  };
  const Row rows[] = {
      {missing, 53, 53, 0, 53, 0},
      {noFolder, 76, 76, 76, 76, 76},
      {throughFile, 76, 76, 76, 76, 76},
      {folder, 75, 75, 75, 75, 75},
      {withZero, 75, 75, 75, 75, 75},
  };
  for (const Row& r : rows) {
    const int expected[] = {r.read, r.length, r.append, r.remove, r.replace};
    for (std::size_t i = 0; i < std::size(ops); ++i) {
      EXPECT_EQ(errorOf([&] { ops[i].second(r.path); }), expected[i]) << ops[i].first << " " << r.path;
      fs::remove(missing);
    }
  }
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(TempFolder::read(plain), "x");
  EXPECT_EQ(errorOf([] { platform::readWholeFile(""); }), 53);
}

TEST(FileIO, AppendCreatesThenKeepsEarlierBytes) {
  TempFolder dir;
  std::string path = dir.file("log.txt");
  platform::appendToFile(path, std::string("a\0b\r\n", 5));
  platform::appendToFile(path, "");
  platform::appendToFile(path, "\xE9\r\n");
  EXPECT_EQ(TempFolder::read(path), std::string("a\0b\r\n\xE9\r\n", 8));
  platform::deleteFile(path);
  EXPECT_FALSE(fs::exists(path));
}

TEST(FileIO, ReplaceWritesWholeFileKeepsPermissionsLeavesNoTemporary) {
  TempFolder dir;
  std::string path = dir.file("settings.txt");
  platform::replaceFileAtomically(path, "first");
  EXPECT_EQ(TempFolder::read(path), "first");

  ::chmod(path.c_str(), 0640);
  const std::string bytes = allBytes();
  platform::replaceFileAtomically(path, bytes);
  EXPECT_EQ(TempFolder::read(path), bytes);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  platform::replaceFileAtomically(path, "");
  EXPECT_EQ(TempFolder::read(path), "");
  EXPECT_TRUE(othersIn(dir.path(), "settings.txt").empty());
}

TEST(FileIO, ReplaceThroughALinkChangesTheTargetAndKeepsTheLink) {
  TempFolder dir;
  std::string target = dir.write("target.txt", "old");
  std::string link = dir.file("link.txt");
  fs::create_symlink(target, link);
  platform::replaceFileAtomically(link, "new");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(TempFolder::read(target), "new");
}

TEST(FileIO, PermissionDenied) {
  TempFolder dir;
  ::chmod(dir.path().c_str(), 0755);
  std::string secret = dir.write("secret.txt", "hidden");
  ::chmod(secret.c_str(), 0000);
  test::Outcome read = test::runWithoutPrivileges([&] { platform::readWholeFile(secret); });
  if (!read.ran) GTEST_SKIP() << "cannot run as an ordinary user here";
  EXPECT_EQ(read.errorNumber, 70);
  EXPECT_EQ(test::runWithoutPrivileges([&] { platform::appendToFile(secret, "x"); }).errorNumber, 70);
  ::chmod(secret.c_str(), 0644);
  EXPECT_EQ(TempFolder::read(secret), "hidden");

  // A read-only file is not replaced, though its folder would allow the rename.
  test::TempFolder shared;
  ::chmod(shared.path().c_str(), 0777);
  std::string readOnly = shared.write("read-only.txt", "keep");
  ::chmod(readOnly.c_str(), 0444);
  EXPECT_EQ(test::runWithoutPrivileges([&] { platform::replaceFileAtomically(readOnly, "new"); }).errorNumber, 70);
  EXPECT_EQ(TempFolder::read(readOnly), "keep");
  EXPECT_TRUE(othersIn(shared.path(), "read-only.txt").empty());

  // A folder the writer may not create files in: the old file stays as it was, nothing is left.
  std::string old = dir.write("old.txt", "old bytes\r\n");
  if (::geteuid() != 0) ::chmod(dir.path().c_str(), 0555);  // as root, "nobody" may not write here anyway
  test::Outcome replace = test::runWithoutPrivileges([&] { platform::replaceFileAtomically(old, "new"); });
  ::chmod(dir.path().c_str(), 0755);
  EXPECT_EQ(replace.errorNumber, 70);
  EXPECT_EQ(TempFolder::read(old), "old bytes\r\n");
  EXPECT_EQ(othersIn(dir.path(), "old.txt").size(), 1u);  // secret.txt only
}

}  // namespace

// Many files replaced with one commit: nothing changes before it, everything after it, and a
// failure on the way leaves each file whole and old or whole and new, with no temporary left.

#include "platform/FileBatch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "platform/ErrorTable.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using test::TempFolder;

/// Everything in the folder, names and bytes (a leftover temporary file shows here).
std::vector<std::pair<std::string, std::string>> contents(const std::string& folder) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& entry : fs::directory_iterator(folder))
    if (!entry.is_directory() || fs::is_symlink(entry.path()))
      out.emplace_back(entry.path().filename().string(), TempFolder::read(entry.path().string()).value_or("?"));
  std::sort(out.begin(), out.end());
  return out;
}

TEST(FileBatch, NothingChangesBeforeTheCommitAndEverythingAfterIt) {
  TempFolder dir;
  const std::string old = dir.write("old.dam", "old bytes");
  ::chmod(old.c_str(), 0640);
  const std::string target = dir.write("target.dam", "target before");
  fs::create_symlink(target, dir.file("link.dam"));
  const auto before = contents(dir.path());

  platform::FileBatch batch;
  batch.stage(old, "old, new bytes");
  batch.stage(dir.file("new.dam"), "a new file");
  batch.stage(dir.file("link.dam"), "through the link");
  EXPECT_EQ(batch.size(), 3u);
  EXPECT_TRUE(batch.holds(dir.file("new.dam")));
  EXPECT_FALSE(batch.holds(dir.file("other.dam")));
  // Only hidden temporaries have appeared; every file reads as before.
  for (const auto& [name, bytes] : contents(dir.path())) {
    if (name[0] == '.') continue;
    EXPECT_NE(std::find(before.begin(), before.end(), std::pair{name, bytes}), before.end()) << name;
  }
  EXPECT_FALSE(fs::exists(dir.file("new.dam")));

  batch.commit();
  EXPECT_EQ(batch.placed(), 3u);
  EXPECT_EQ(batch.size(), 0u);
  const std::vector<std::pair<std::string, std::string>> after = {
      {"link.dam", "through the link"}, {"new.dam", "a new file"}, {"old.dam", "old, new bytes"}, {"target.dam", "through the link"}};
  EXPECT_EQ(contents(dir.path()), after);
  EXPECT_TRUE(fs::is_symlink(dir.file("link.dam")));
  struct stat st {};
  ASSERT_EQ(::stat(old.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(FileBatch, FailuresLeaveFilesWholeAndNoTemporaries) {
  TempFolder dir;
  for (const char* name : {"a.dam", "b.dam", "c.dam"}) dir.write(name, std::string("old ") + name);
  fs::create_directory(dir.file("folder"));
  {
    platform::FileBatch batch;
    batch.stage(dir.file("a.dam"), "new a");
    // A save that cannot be staged fails alone; what was staged before stays staged.
    try {
      batch.stage(dir.file("folder"), "x");
      ADD_FAILURE() << "a folder was staged";
    } catch (const platform::Error& e) {
      EXPECT_EQ(e.number(), platform::number(platform::Failure::PathFileAccess));
    }
    EXPECT_THROW(batch.stage(dir.file("no such folder/x.dam"), "x"), platform::Error);
    EXPECT_EQ(batch.size(), 1u);
    batch.stage(dir.file("b.dam"), "new b");
    // Never committed: the files stay old and the temporaries go.
  }
  EXPECT_EQ(contents(dir.path()),
            (std::vector<std::pair<std::string, std::string>>{{"a.dam", "old a.dam"}, {"b.dam", "old b.dam"}, {"c.dam", "old c.dam"}}));

  // A rename that fails part way: the files before it are new, the rest old, nothing half done.
  platform::FileBatch batch;
  batch.stage(dir.file("a.dam"), "new a");
  batch.stage(dir.file("b.dam"), "new b");
  batch.stage(dir.file("c.dam"), "new c");
  fs::remove(dir.file("b.dam"));
  fs::create_directory(dir.file("b.dam"));
  dir.write("b.dam/inside", "kept");
  EXPECT_THROW(batch.commit(), platform::Error);
  EXPECT_EQ(batch.placed(), 1u);
  EXPECT_EQ(batch.size(), 0u);
  EXPECT_EQ(contents(dir.path()), (std::vector<std::pair<std::string, std::string>>{{"a.dam", "new a"}, {"c.dam", "old c.dam"}}));
  EXPECT_EQ(TempFolder::read(dir.file("b.dam/inside")), "kept");
}

// More files than the batch keeps descriptors for: the rest are opened again to be synced.
TEST(FileBatch, LargeBatchesCommitWhole) {
  TempFolder dir;
  platform::FileBatch batch;
  constexpr int kFiles = 300;
  for (int i = 0; i < kFiles; ++i) batch.stage(dir.file("m" + std::to_string(i)), "bytes " + std::to_string(i));
  batch.commit();
  EXPECT_EQ(batch.placed(), static_cast<std::size_t>(kFiles));
  const auto after = contents(dir.path());
  ASSERT_EQ(after.size(), static_cast<std::size_t>(kFiles));
  for (const auto& [name, bytes] : after) EXPECT_EQ(bytes, "bytes " + name.substr(1)) << name;
}

}  // namespace

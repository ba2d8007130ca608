#include "platform/FileIO.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/DescriptorStream.h"
#include "platform/Error.h"
#include "support/SpecialFiles.h"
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

std::string messageOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const platform::Error& e) {
    return e.description();
  }
  return {};
}

/// Every reader and writer on a file that is no regular file: refused at once as "Path/File
/// access error" saying what it is ("a FIFO"), and the file is still what it was.
void expectRefusedAndKept(const std::string& path, mode_t type, const std::string& kind) {
  SCOPED_TRACE(path);
  test::Watchdog dog(20);  // the old reader waited on a FIFO for ever, or read /dev/zero until memory ran out
  const std::pair<const char*, std::function<void()>> ops[] = {
      {"read", [&] { platform::readWholeFile(path); }},
      {"read with a limit", [&] { platform::readRegularFile(path, 1024); }},
      {"append", [&] { platform::appendToFile(path, "x"); }},
      {"replace", [&] { platform::replaceFileAtomically(path, "x"); }},
  };
  for (const auto& [name, op] : ops) {
    EXPECT_EQ(errorOf(op), 75) << name;
    EXPECT_NE(messageOf(op).find(path + " is " + kind + ", not a regular file"), std::string::npos)
        << name << ": " << messageOf(op);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0) << name;
    EXPECT_EQ(st.st_mode & S_IFMT, type) << name;
  }
}

/// Sets a file's times an hour back: older than any save in progress.
void backdate(const std::string& path) {
  const auto old = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now() - std::chrono::hours(1));
  const struct timespec times[2] = {{old, 0}, {old, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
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

TEST(FileIO, AReplaceWrittenInPiecesIsWholeOrLeavesTheOldFile) {
  TempFolder dir;
  const std::string path = dir.file("list.tsv");
  platform::replaceFileAtomically(path, "old");
  ::chmod(path.c_str(), 0640);
  // Pieces smaller and larger than the stream's room, as a row-by-row export writes them.
  std::string expected;
  platform::replaceFileAtomically(path, [&expected](std::ostream& out) {
    for (int i = 0; i < 3000; ++i) {
      const std::string piece(static_cast<std::size_t>(i % 97), static_cast<char>('a' + i % 26));
      out << piece << '\n';
      expected += piece + '\n';
    }
    const std::string large(200000, 'z');
    out.write(large.data(), static_cast<std::streamsize>(large.size()));
    expected += large;
  });
  EXPECT_EQ(TempFolder::read(path), expected);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // A writer that fails half way: the old file stays, no temporary is left.
  EXPECT_THROW(platform::replaceFileAtomically(path,
                                               [](std::ostream& out) {
                                                 out << std::string(100000, 'x');
                                                 throw std::runtime_error("the export failed");
                                               }),
               std::runtime_error);
  EXPECT_EQ(TempFolder::read(path), expected);
  EXPECT_TRUE(othersIn(dir.path(), "list.tsv").empty());
}

TEST(FileIO, ADescriptorStreamKeepsItsFirstFailedWrite) {
  const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (fd < 0) GTEST_SKIP() << "no /dev/full";
  platform::DescriptorStream out(fd);
  out << std::string(100000, 'x');
  out.flush();
  EXPECT_EQ(out.error(), ENOSPC);
  EXPECT_TRUE(out.bad());
  ::close(fd);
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

// Who made a link, and where: in a folder others may add names to, only the user's own link or
// the folder owner's is followed, never one to another user's file, and a chain is only as good
// as its worst link. Each row: the folder's mode and owner, the link's owner, the target's owner,
// whether a second link in the chain (made by the link's owner) lies between; followed or not.
TEST(FileIO, AReplaceFollowsOnlyLinksNoOtherUserCouldHavePlanted) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
  constexpr uid_t kRoot = 0, kNobody = 65534, kOther = 65533;
  struct Case {
    const char* what;
    mode_t folderMode;
    uid_t folderOwner, linkOwner, targetOwner;
    bool chained, followed;
  };
  const Case cases[] = {
      {"own link, own file, private folder", 0755, kRoot, kRoot, kRoot, false, true},
      {"own link to another's file, private folder", 0755, kRoot, kRoot, kOther, false, true},
      {"other's link, private folder of the other", 0755, kNobody, kNobody, kRoot, false, true},
      {"own link, own file, sticky folder", 01777, kRoot, kRoot, kRoot, false, true},
      {"folder owner's link, sticky folder", 01777, kNobody, kNobody, kRoot, false, true},
      {"other's link, sticky folder", 01777, kRoot, kNobody, kRoot, false, false},
      {"other's link, world-writable folder", 0777, kRoot, kNobody, kRoot, false, false},
      {"other's link, folder of another group", 0775, kRoot, kNobody, kRoot, false, false},
      {"own link to another's file, sticky folder", 01777, kRoot, kRoot, kOther, false, false},
      {"own link through another's link, sticky folder", 01777, kRoot, kNobody, kRoot, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    ::chmod(dir.path().c_str(), 0755);
    const std::string folder = dir.file("folder");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
    // A group of its own that the user is no member of.
    ASSERT_EQ(::chown(folder.c_str(), c.folderOwner, c.folderMode == 0775 ? kNobody : 0), 0);
    const std::string target = dir.write("target.txt", "old");
    ASSERT_EQ(::chown(target.c_str(), c.targetOwner, 0), 0);
    const std::string link = folder + "/saved.txt";
    std::string first = target;
    if (c.chained) {
      first = folder + "/middle.txt";
      ASSERT_EQ(::symlink(target.c_str(), first.c_str()), 0);
      ASSERT_EQ(::lchown(first.c_str(), c.linkOwner, 0), 0);
    }
    ASSERT_EQ(::symlink(first.c_str(), link.c_str()), 0);
    ASSERT_EQ(::lchown(link.c_str(), c.chained ? kRoot : c.linkOwner, 0), 0);

    const std::string message = messageOf([&] { platform::replaceFileAtomically(link, "new"); });
    EXPECT_EQ(TempFolder::read(target), c.followed ? "new" : "old");
    if (!c.followed) {
      EXPECT_EQ(errorOf([&] { platform::replaceFileAtomically(link, "new"); }), 70);
      EXPECT_NE(message.find(c.chained ? first : link), std::string::npos) << message;
      EXPECT_EQ(errorOf([&] { platform::appendToFile(link, "new"); }), 70);
      EXPECT_EQ(TempFolder::read(target), "old");
    }
    EXPECT_TRUE(fs::is_symlink(link));
  }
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

TEST(FileIO, FifoAndSocketAreNeitherReadNorReplaced) {
  TempFolder dir;
  const std::string fifo = dir.file("method.dam");
  ASSERT_EQ(test::makeFifo(fifo), "");
  expectRefusedAndKept(fifo, S_IFIFO, "a FIFO");
  // Through a symbolic link, as a method saved over a link to a FIFO.
  const std::string link = dir.file("link.dam");
  fs::create_symlink(fifo, link);
  expectRefusedAndKept(link, S_IFIFO, "a FIFO");
  EXPECT_TRUE(fs::is_symlink(link));

  const int socket = test::makeSocket(dir.file("s.reg"));
  ASSERT_GE(socket, 0);
  expectRefusedAndKept(dir.file("s.reg"), S_IFSOCK, "a socket");
  ::close(socket);
  EXPECT_EQ(othersIn(dir.path(), "method.dam").size(), 2u);  // the link and the socket: no temporary left
}

TEST(FileIO, FolderIsNeitherReadNorReplacedAndSaysSo) {
  TempFolder dir;
  const std::string folder = dir.file("method.dam");
  fs::create_directory(folder);
  expectRefusedAndKept(folder, S_IFDIR, "a folder");
  EXPECT_EQ(messageOf([&] { platform::fileLength(folder); }),
            "Path/File access error: " + folder + " is a folder, not a regular file");
  const std::string link = dir.file("link.dam");
  fs::create_directory_symlink(folder, link);
  expectRefusedAndKept(link, S_IFDIR, "a folder");
}

TEST(FileIO, DeviceIsNeitherReadNorReplaced) {
  TempFolder dir;
  const std::string zero = dir.file("zero.txt");
  if (const std::string why = test::makeZeroDevice(zero); !why.empty()) GTEST_SKIP() << why;
  expectRefusedAndKept(zero, S_IFCHR, "a character device");
  const std::string link = dir.file("null.dam");
  fs::create_symlink(zero, link);
  expectRefusedAndKept(link, S_IFCHR, "a character device");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(othersIn(dir.path(), "zero.txt").size(), 1u);
}

TEST(FileIO, ReadRefusesAFileAboveItsLimit) {
  TempFolder dir;
  const std::string path = dir.write("eleven.txt", "0123456789A");
  EXPECT_EQ(platform::readRegularFile(path, 11), "0123456789A");
  EXPECT_EQ(errorOf([&] { platform::readRegularFile(path, 10); }), 75);
  EXPECT_NE(messageOf([&] { platform::readRegularFile(path, 10); }).find("larger than 10 bytes"), std::string::npos);
}

TEST(FileIO, TemporaryAndLockNamesFitWheneverTheNameFits) {
  TempFolder dir;
  std::string utf8;  // 127 two-byte letters and one more byte: 255 bytes
  for (int i = 0; i < 127; ++i) utf8 += "\xC3\xA9";
  utf8 += ".";
  for (const std::string& name : {std::string("a.dam"), std::string(240, 'm') + ".dam", std::string(247, 'm') + ".dam",
                                  std::string(251, 'm') + ".dam", utf8}) {
    SCOPED_TRACE(name.size());
    const std::string path = dir.file(name);
    platform::replaceFileAtomically(path, "first");
    platform::replaceFileAtomically(path, "second");  // over the old file as well
    EXPECT_EQ(TempFolder::read(path), "second");
    for (const char* suffix : {".~XXXXXX", ".lock"}) {
      const std::string companion = platform::companionName(name, suffix);
      EXPECT_LE(companion.size(), 255u);
      EXPECT_EQ(companion.front(), '.');
      EXPECT_EQ(companion.substr(companion.size() - std::string(suffix).size()), suffix);
    }
    fs::remove(path);
  }
  // Long names that differ only at their end keep apart.
  EXPECT_NE(platform::companionName(std::string(250, 'm') + "1.dam", ".lock"),
            platform::companionName(std::string(250, 'm') + "2.dam", ".lock"));
  // A name cut inside a two-byte letter would not be UTF-8 any more.
  const std::string cut = platform::companionName(utf8, ".lock");
  const std::string head = cut.substr(1, cut.rfind('~') - 1);
  EXPECT_TRUE(head.size() % 2 == 0 && head.substr(head.size() - 2) == "\xC3\xA9") << cut;
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(FileIO, ASaveRemovesTheTemporariesThatKilledSavesOfItsFileLeft) {
  TempFolder dir;
  const std::string stale = dir.write(".table.txt.~Ab12Cd", "half a table");
  const std::string young = dir.write(".table.txt.~Young1", "a save in progress");
  const std::string locked = dir.write(".table.txt.~Lockd1", "a save in progress, slow");
  const std::string other = dir.write(".other.txt.~Ab12Cd", "another file's");
  const std::string mine = dir.write(".table.txt.backup", "the user's own");
  for (const auto& p : {stale, locked, other, mine}) backdate(p);
  const int held = ::open(locked.c_str(), O_RDONLY);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  platform::replaceFileAtomically(dir.file("table.txt"), "new");
  ::close(held);
  EXPECT_FALSE(fs::exists(stale));
  for (const auto& p : {young, locked, other, mine}) EXPECT_TRUE(fs::exists(p)) << p;
  EXPECT_EQ(TempFolder::read(dir.file("table.txt")), "new");
}

// A temporary that a save passes over because a save may still be at work on it goes with a
// later save of its file once it is free: the process does not forget it.
TEST(FileIO, ALeftoverPassedOverGoesWithALaterSave) {
  for (const bool locked : {false, true}) {
    SCOPED_TRACE(locked ? "locked" : "too young");
    TempFolder dir;
    const std::string leftover = dir.write(".table.txt.~Later1", "half a table");
    if (locked) backdate(leftover);
    const int held = ::open(leftover.c_str(), O_RDONLY);
    if (locked) {
      ASSERT_EQ(::flock(held, LOCK_EX), 0);
    }
    platform::replaceFileAtomically(dir.file("table.txt"), "first");
    EXPECT_TRUE(fs::exists(leftover));
    ::close(held);
    backdate(leftover);
    platform::replaceFileAtomically(dir.file("table.txt"), "second");
    EXPECT_EQ(othersIn(dir.path(), "table.txt"), std::vector<std::string>{});
    EXPECT_EQ(TempFolder::read(dir.file("table.txt")), "second");
  }
}

TEST(FileIO, TemporariesOfSavesKilledWithSigkillGoWithTheNextSave) {
  TempFolder dir;
  const std::string path = dir.file("big.dam");
  const std::string bytes(4 * 1024 * 1024, 'x');
  auto temporaries = [&] {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir.path()))
      if (e.path().filename().string().rfind(".big.dam.~", 0) == 0) ++n;
    return n;
  };
  for (int round = 0; round < 40 && temporaries() < 3; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (;;) platform::replaceFileAtomically(path, bytes);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5 + round % 7));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
  }
  ASSERT_GT(temporaries(), 0) << "no save was killed half-way";
  for (const auto& e : fs::directory_iterator(dir.path())) backdate(e.path().string());
  platform::replaceFileAtomically(path, "after");
  EXPECT_EQ(temporaries(), 0);
  EXPECT_EQ(TempFolder::read(path), "after");
}

}  // namespace

#include "platform/CommitJournal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <optional>

#include "platform/Error.h"
#include "platform/ErrorTable.h"
#include "platform/FileIO.h"
#include "platform/ReplaceSteps.h"

namespace platform {
namespace {

using namespace detail;

/// The first line of a record; the version of its layout is its last word.
constexpr std::string_view kHeader = "orvalis commit record 2\n";
/// What ends a whole record: a record without it was cut short while it was written, before any
/// rename.
constexpr std::string_view kTrailer = "end\n";
/// The largest record read: 100,000 pairs of the longest names fit.
constexpr std::size_t kMaxRecordBytes = 64u * 1024u * 1024u;
/// A record younger than this without its end may be one its writer has just made and not yet
/// locked (seconds, as for a save's temporaries).
constexpr std::time_t kYoungRecord = 2;

std::mutex& listenerMutex() {
  static std::mutex m;
  return m;
}

std::function<void(const CommitNote&)>& listener() {
  static std::function<void(const CommitNote&)> l;
  return l;
}

void tell(const CommitNote& note) {
  std::lock_guard lock(listenerMutex());
  if (listener()) listener()(note);
}

bool isRandomChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

bool endsRandom(std::string_view name, std::size_t from) {
  const std::size_t n = kTempRandomPart.size();
  if (name.size() != from + n) return false;
  for (char c : name.substr(from))
    if (!isRandomChar(c)) return false;
  return true;
}

bool isRecordName(std::string_view name) {
  return name.starts_with(kCommitRecordPrefix) && endsRandom(name, kCommitRecordPrefix.size());
}

/// Why `name` may not be a target of a record: only a file of the record's own folder.
std::string badTarget(const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
    return "it names \"" + name + "\", which is no file of its folder";
  return {};
}

/// Why `temp` may not be put over `target`: only a temporary that a save of `target` makes.
std::string badTemporary(const std::string& temp, const std::string& target) {
  const std::string form = companionName(target, kTempSuffix);
  const std::size_t stem = form.size() - kTempRandomPart.size();
  if (temp.find('/') != std::string::npos || temp.compare(0, stem, form, 0, stem) != 0 || !endsRandom(temp, stem))
    return "it names \"" + temp + "\" for \"" + target + "\", which is no temporary of that file";
  return {};
}

int closeReporting(int fd) { return ::close(fd) == 0 ? 0 : errno; }

/// The errno of a failed flush of a folder's names; a folder that may be written but not read
/// cannot be opened to flush, and is written as before.
int syncFolder(const std::string& folder) {
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return 0;
  const int e = ::fsync(dir) == 0 ? 0 : errno;
  ::close(dir);
  return e;
}

/// Reads the bytes of an open record into `out`; the errno of a failed read, or 0.
int readAll(int fd, std::size_t size, std::string& out) {
  out.resize(size);
  std::size_t used = 0;
  while (used < size) {
    const ssize_t n = ::read(fd, out.data() + used, size - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  out.resize(used);
  return 0;
}

/// What became of one record.
struct Outcome {
  std::size_t placed = 0;
  bool left = false;     ///< the record is still there
  std::string problem;   ///< told: why it is left as it is, or dropped
  bool dropped = false;  ///< removed unplaced: its files changed since
};

/// Left before anything was renamed.
Outcome leftWith(std::string problem) { return {0, true, std::move(problem) + "; nothing was placed from it", false}; }

/// One file of a record, as its writer staged it.
struct Entry {
  std::string temp, target;
  ino_t ino = 0;
  off_t size = 0;
  long long time = 0;
  ino_t oldIno = 0;
  off_t oldSize = 0;
  long long oldTime = 0;
};

long long changeTimeOf(const struct stat& st) {
  return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

/// The staged file's inode, size and time and the old file's: six numbers, one blank apart.
std::string filesText(const CommitPair& p) {
  return std::to_string(p.stagedIno) + ' ' + std::to_string(p.stagedSize) + ' ' + std::to_string(p.stagedTime) + ' ' +
         std::to_string(p.oldIno) + ' ' + std::to_string(p.oldSize) + ' ' + std::to_string(p.oldTime);
}

bool readFiles(std::string_view text, Entry& e) {
  const char* at = text.data();
  const char* end = text.data() + text.size();
  auto next = [&](auto& value, bool last) {
    const auto r = std::from_chars(at, end, value);
    if (r.ec != std::errc()) return false;
    at = r.ptr;
    if (last) return at == end;
    if (at == end || *at != ' ') return false;
    ++at;
    return true;
  };
  return next(e.ino, false) && next(e.size, false) && next(e.time, false) && next(e.oldIno, false) &&
         next(e.oldSize, false) && next(e.oldTime, true);
}

/// Whether a record's bytes were written to their end (its header checked apart).
bool isWhole(std::string_view bytes) {
  const std::size_t bare = kHeader.size() + kTrailer.size();
  return bytes.size() >= bare && bytes.ends_with(kTrailer) &&
         (bytes.size() == bare || bytes[bytes.size() - kTrailer.size() - 1] == '\0');
}

/// The files a whole record names, every name checked before anything is renamed: a record is
/// outside input. Why it cannot be completed ("" when it can).
std::string readEntries(std::string_view bytes, std::vector<Entry>& entries) {
  if (!bytes.starts_with(kHeader) || !isWhole(bytes)) return "it is no record of a commit this program writes";
  std::string_view body(bytes);
  body = body.substr(kHeader.size(), body.size() - kHeader.size() - kTrailer.size());
  while (!body.empty()) {
    std::string_view field[3];
    for (std::string_view& f : field) {
      const std::size_t end = body.find('\0');
      if (end == std::string_view::npos) return "it is no record of a commit this program writes";
      f = body.substr(0, end);
      body.remove_prefix(end + 1);
    }
    Entry e{std::string(field[0]), std::string(field[1])};
    if (!readFiles(field[2], e)) return "it is no record of a commit this program writes";
    if (std::string why = badTarget(e.target); !why.empty()) return why;
    if (std::string why = badTemporary(e.temp, e.target); !why.empty()) return why;
    entries.push_back(std::move(e));
  }
  return {};
}

/// The bytes of a record that a completion by this user would read: a regular file of this user,
/// not followed through a link, no larger than any record written; nullopt for anything else.
std::optional<std::string> recordBytes(const std::string& path, uid_t euid) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::optional<std::string> bytes;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == euid &&
      static_cast<std::uintmax_t>(st.st_size) <= kMaxRecordBytes) {
    bytes.emplace();
    if (readAll(fd, static_cast<std::size_t>(st.st_size), *bytes) != 0) bytes.reset();
  }
  ::close(fd);
  return bytes;
}

/// The names of the records in `folder`.
std::vector<std::string> recordNames(const std::string& folder) {
  std::vector<std::string> records;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir))
      if (isRecordName(entry->d_name)) records.emplace_back(entry->d_name);
    ::closedir(dir);
  }
  return records;
}

/// Whether `st` is the file the writer staged: same inode, size and last change.
bool isStaged(const struct stat& st, const Entry& e) {
  return S_ISREG(st.st_mode) && st.st_ino == e.ino && st.st_size == e.size && changeTimeOf(st) == e.time;
}

/// Removed with nothing placed: its files are no longer the commit's.
Outcome dropped(const std::string& path, std::string why) {
  ::unlink(path.c_str());
  return {0, false, std::move(why) + "; nothing was placed from it", true};
}

/// Completes one record of `folder`, unless its writer is alive or it is not ours to complete.
Outcome complete(const std::string& folder, const std::string& path, std::time_t now, uid_t euid, bool wait) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return {};  // completed by another save meanwhile
    if (errno == ELOOP) return leftWith("it is a symbolic link");
    return leftWith(fileError(errno, path).description());
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return leftWith(fileError(errno, path).description());
  if (!S_ISREG(st.st_mode)) return leftWith(std::string("it is ") + kindOf(st.st_mode));
  // Another user's run: theirs to complete, and its files are not ours to rename.
  if (st.st_uid != euid) return {0, true, {}};
  // Its writer still holds it: a commit at work. A caller that holds the locks of the files it
  // names knows its writer gone, and waits for another completion of it instead.
  if (wait) {
    while (::flock(fd, LOCK_EX) != 0)
      if (errno != EINTR) return leftWith(fileError(errno, path).description());
  } else if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    return {0, true, {}};
  }
  // Still the record under that name, not one removed by a save that completed it meanwhile.
  struct stat named {};
  if (::lstat(path.c_str(), &named) != 0 || named.st_dev != st.st_dev || named.st_ino != st.st_ino) return {};
  if (static_cast<std::uintmax_t>(st.st_size) > kMaxRecordBytes)
    return leftWith("it is larger than any record this program writes");
  std::string bytes;
  if (const int e = readAll(fd, static_cast<std::size_t>(st.st_size), bytes))
    return leftWith(fileError(e, path).description());

  // Cut short while it was written: no rename had begun. Gone once it cannot be its writer's
  // newest, not yet locked, file.
  const bool headerSoFar = kHeader.starts_with(bytes) || bytes.starts_with(kHeader);
  if (headerSoFar && !isWhole(bytes)) {
    if (now - st.st_mtime < kYoungRecord) return {0, true, {}};
    ::unlink(path.c_str());
    return {};
  }
  if (!headerSoFar) return leftWith("it is no record of a commit this program writes");

  std::vector<Entry> entries;
  if (std::string why = readEntries(bytes, entries); !why.empty()) return leftWith(why);
  // Each file must still be what the writer staged or placed: a target written again since (by
  // another user's run, say) or a temporary changed makes the rest no longer this commit's to
  // complete, and placing it would mix two runs' files.
  std::vector<bool> pending(entries.size(), false), oldAtTemp(entries.size(), false);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    const std::string temp = joined(folder, e.temp), target = joined(folder, e.target);
    struct stat t {}, g {};
    const bool tempThere = ::lstat(temp.c_str(), &t) == 0;
    if (!tempThere && errno != ENOENT) return leftWith(fileError(errno, temp).description());
    const bool targetThere = ::lstat(target.c_str(), &g) == 0;
    if (!targetThere && errno != ENOENT) return leftWith(fileError(errno, target).description());
    if (tempThere && (!S_ISREG(t.st_mode) || t.st_uid != euid)) return leftWith("\"" + e.temp + "\" is no temporary of ours");
    const bool targetOld = e.oldIno == 0 ? !targetThere
                                         : targetThere && g.st_ino == e.oldIno && g.st_size == e.oldSize &&
                                               changeTimeOf(g) == e.oldTime;
    if (targetThere && isStaged(g, e)) {
      // Placed already; its temporary's name may hold the old file, exchanged.
      oldAtTemp[i] = tempThere && e.oldIno != 0 && t.st_ino == e.oldIno;
      if (tempThere && !oldAtTemp[i]) return dropped(path, "\"" + e.temp + "\" was made again since");
    } else if (tempThere && isStaged(t, e) && targetOld) {
      pending[i] = true;
    } else {
      return dropped(path, e.target + " was written again since that run staged it");
    }
  }
  Outcome done;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!pending[i]) continue;
    const std::string temp = joined(folder, entries[i].temp), target = joined(folder, entries[i].target);
    if (::rename(temp.c_str(), target.c_str()) != 0) {
      const Error e = fileError(errno, target);
      syncFolder(folder);
      return {done.placed, true,
              "placing " + entries[i].target + " failed (" + e.description() + "), the files after it were not placed"};
    }
    ++done.placed;
  }
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (oldAtTemp[i]) ::unlink(joined(folder, entries[i].temp).c_str());
  // The renames durable before the record goes: a record left by a crash now only names
  // temporaries that are gone.
  syncFolder(folder);
  ::unlink(path.c_str());
  return done;
}

}  // namespace

void setCommitNoteListener(std::function<void(const CommitNote&)> l) {
  std::lock_guard lock(listenerMutex());
  listener() = std::move(l);
}

namespace detail {

CommitJournal::~CommitJournal() { end(); }

void CommitJournal::begin(const std::vector<CommitPair>& pairs) {
  // One record per folder, in the order the folders first come.
  std::vector<std::pair<std::string, std::string>> byFolder;
  for (const CommitPair& pair : pairs) {
    const std::string_view temp = pair.temp, target = pair.target;
    const std::string folder = folderOf(std::string(target));
    auto at = byFolder.begin();
    while (at != byFolder.end() && at->first != folder) ++at;
    if (at == byFolder.end()) {
      byFolder.emplace_back(folder, std::string(kHeader));
      at = byFolder.end() - 1;
    }
    at->second.append(nameOf(std::string(temp))).push_back('\0');
    at->second.append(nameOf(std::string(target))).push_back('\0');
    at->second.append(filesText(pair)).push_back('\0');
  }
  for (auto& [folder, bytes] : byFolder) {
    bytes.append(kTrailer);
    std::string path = joined(folder, std::string(kCommitRecordPrefix) + std::string(kTempRandomPart));
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) {
      const int e = errno;
      end();
      throw fileError(e, path);
    }
    m_records.push_back({path, fd});
    // Locked at once and for the whole commit: a record that can be locked has lost its writer.
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    int e = writeAll(fd, bytes);
    if (!e && ::fsync(fd) != 0) e = errno;
    // Its name, and those of the temporaries it names, durable with the folder.
    if (!e) e = syncFolder(folder);
    if (e) {
      end();
      throw fileError(e, path);
    }
  }
}

void CommitJournal::end() noexcept {
  // No flush of the folder: a record that a crash brings back names only temporaries that are
  // gone, and the next save removes it.
  for (const Record& r : m_records) {
    ::unlink(r.path.c_str());
    ::close(r.fd);
  }
  m_records.clear();
}

void CommitJournal::release() noexcept {
  for (const Record& r : m_records) ::close(r.fd);
  m_records.clear();
}

bool completeCutShortCommits(const std::string& folder, int ownHold, LockedRecords locked, std::string* problem) {
  const std::vector<std::string> records = recordNames(folder);
  if (records.empty()) return false;
  // Held while the records are completed: no cleanup takes their temporaries for leftovers.
  const int hold = ownHold >= 0 ? ownHold : holdFolderForBatch(folder);
  const std::time_t now = std::time(nullptr);
  const uid_t euid = ::geteuid();
  bool left = false;
  CommitNote completed;
  completed.folder = folder;
  for (const std::string& name : records) {
    const std::string path = joined(folder, name);
    Outcome o = complete(folder, path, now, euid, locked == LockedRecords::Wait);
    completed.placed += o.placed;
    left = left || o.left;
    if (o.left && !o.problem.empty() && problem) *problem = path + ": " + o.problem;
    if (!o.problem.empty()) tell(CommitNote{folder, 0, path, std::move(o.problem), o.dropped});
  }
  if (hold >= 0 && hold != ownHold) (void)closeReporting(hold);
  if (completed.placed > 0) tell(completed);
  return left;
}

std::set<std::string> recordedTargets(const std::string& folder) {
  std::set<std::string> targets;
  const uid_t euid = ::geteuid();
  for (const std::string& name : recordNames(folder)) {
    const auto bytes = recordBytes(joined(folder, name), euid);
    std::vector<Entry> entries;
    if (!bytes || !readEntries(*bytes, entries).empty()) continue;
    for (Entry& e : entries) targets.insert(std::move(e.target));
  }
  return targets;
}

}  // namespace detail
}  // namespace platform

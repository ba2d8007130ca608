#include "platform/FileIO.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/CommitJournal.h"
#include "platform/DescriptorStream.h"
#include "platform/ErrorTable.h"
#include "platform/ReplaceSteps.h"

namespace platform {
namespace {

using namespace detail;

/// Closes a descriptor when it goes out of scope (failure paths), unless released.
class Descriptor {
 public:
  explicit Descriptor(int fd) : m_fd(fd) {}
  ~Descriptor() {
    if (m_fd >= 0) ::close(m_fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return m_fd; }
  /// Closes now and reports the errno of a failed close (0 on success).
  int close() {
    int fd = m_fd;
    m_fd = -1;
    return ::close(fd) == 0 ? 0 : errno;
  }

 private:
  int m_fd;
};

std::string sizeText(std::uintmax_t bytes) {
  constexpr std::uintmax_t kMiB = 1024u * 1024u;
  if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MB";
  return std::to_string(bytes) + " bytes";
}

Error tooLarge(const std::string& path, std::uintmax_t maxBytes) {
  return makeError(Failure::PathFileAccess, path + " is larger than " + sizeText(maxBytes) + ", the most it may hold");
}

// ---------------------------------------------------------------- temporaries

constexpr std::size_t kNameMax = 255;          // bytes in one name of a path
constexpr std::size_t kRandomChars = 6;        // the X's mkstemp fills in
constexpr std::time_t kLeftoverAge = 2;        // seconds: younger temporaries may be another save's

bool isTempChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

/// A hidden name ending in ".~" and six characters of mkstemp's alphabet.
bool looksLikeTemporary(std::string_view name) {
  const std::size_t tail = kTempSuffix.size();
  if (name.size() <= tail || name.front() != '.') return false;
  if (name.substr(name.size() - tail, 2) != ".~") return false;
  for (char c : name.substr(name.size() - kRandomChars))
    if (!isTempChar(c)) return false;
  return true;
}

/// Temporaries seen in each folder, listed again only when the folder changed since this process
/// last looked or wrote there: a run that saves hundreds of methods into a folder of thousands
/// lists it once. A save takes the names of its own file out, and gives back those it could not
/// remove yet (too young, still locked), so that a later save of the file looks at them again.
class LeftoverList {
 public:
  /// `lookAgain` false: the list is taken as it is when there is one, without asking whether
  /// the folder changed.
  std::vector<std::string> take(const std::string& folder, std::string_view prefix, bool lookAgain) {
    std::lock_guard lock(m_mutex);
    Seen& seen = m_byFolder[folder];
    if (lookAgain || !seen.listed) {
      const auto now = changeTime(folder);
      if (!seen.listed || now != seen.changed) {
        seen.names = list(folder);
        seen.listed = true;
      }
      seen.changed = now;
    }
    std::vector<std::string> own;
    std::erase_if(seen.names, [&](const std::string& name) {
      const bool mine = name.size() == prefix.size() + kRandomChars && name.compare(0, prefix.size(), prefix) == 0;
      if (mine) own.push_back(name);
      return mine;
    });
    return own;
  }

  /// Names taken that are still to be removed once their save is over.
  void giveBack(const std::string& folder, const std::vector<std::string>& names) {
    if (names.empty()) return;
    std::lock_guard lock(m_mutex);
    std::vector<std::string>& seen = m_byFolder[folder].names;
    for (const std::string& name : names)
      if (std::find(seen.begin(), seen.end(), name) == seen.end()) seen.push_back(name);
  }

  /// This process changed the folder (its own save): no reason to list it again.
  void changedHere(const std::string& folder) {
    std::lock_guard lock(m_mutex);
    if (auto it = m_byFolder.find(folder); it != m_byFolder.end()) it->second.changed = changeTime(folder);
  }

 private:
  struct Seen {
    bool listed = false;
    std::pair<long long, long long> changed{};
    std::vector<std::string> names;
  };

  static std::pair<long long, long long> changeTime(const std::string& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return {};
    return {static_cast<long long>(st.st_mtim.tv_sec), static_cast<long long>(st.st_mtim.tv_nsec)};
  }

  static std::vector<std::string> list(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir))
      if (looksLikeTemporary(entry->d_name)) names.emplace_back(entry->d_name);
    ::closedir(dir);
    return names;
  }

  std::mutex m_mutex;
  std::map<std::string, Seen> m_byFolder;
};

LeftoverList& leftovers() {
  static LeftoverList list;
  return list;
}

/// Removes the temporaries of one file that no save writes any more: a save holds a lock on its
/// temporary until it is in place, and a batch holds the folder until its temporaries are in
/// place, so one that can be locked, is ours and is not brand new, in a folder no batch holds, was
/// left by a save that was killed.
void removeLeftovers(const std::string& folder, std::string_view prefix, int ownHold, bool lookAgain) {
  const std::time_t now = std::time(nullptr);
  std::vector<std::string> later;
  std::optional<bool> batch;  // asked once, and only for a temporary that would go
  auto batchAtWork = [&] {
    if (!batch) batch = folderHeldByBatch(folder, ownHold);
    return *batch;
  };
  for (std::string& name : leftovers().take(folder, prefix, lookAgain)) {
    const std::string path = joined(folder, name);
    // Gone, or no temporary of this user's saves: nothing to come back for.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) continue;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    // Perhaps a save still at work: looked at again by a later save.
    if (now - st.st_mtime < kLeftoverAge || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 || batchAtWork()) {
      later.push_back(std::move(name));
      continue;
    }
    // Still the same file under that name (not renamed away and another made meanwhile).
    struct stat now_st {};
    if (::lstat(path.c_str(), &now_st) != 0) continue;
    if (now_st.st_dev == st.st_dev && now_st.st_ino == st.st_ino) ::unlink(path.c_str());
    else later.push_back(std::move(name));
  }
  leftovers().giveBack(folder, later);
}

std::uint32_t nameHash(std::string_view s) {
  std::uint32_t h = 2166136261u;  // FNV-1a
  for (char c : s) {
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  return h;
}

}  // namespace

namespace detail {

void removeLeftoversOf(const std::string& target, int ownHold, bool lookAgain) {
  const std::string name = nameOf(temporaryPath(target));
  removeLeftovers(folderOf(target), std::string_view(name).substr(0, name.size() - kRandomChars), ownHold, lookAgain);
}

}  // namespace detail

std::string companionName(const std::string& fileName, std::string_view suffix) {
  std::string whole = "." + fileName + std::string(suffix);
  if (whole.size() <= kNameMax) return whole;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hash = "~";
  const std::uint32_t h = nameHash(fileName);
  for (int shift = 28; shift >= 0; shift -= 4) hash += kHex[(h >> shift) & 0xF];
  std::size_t keep = kNameMax - 1 - hash.size() - suffix.size();
  // Cut at the start of a UTF-8 character, never inside one.
  while (keep > 0 && (static_cast<unsigned char>(fileName[keep]) & 0xC0) == 0x80) --keep;
  return "." + fileName.substr(0, keep) + hash + std::string(suffix);
}

std::string temporaryNameOf(const std::string& fileName) { return nameOf(detail::temporaryPath(fileName)); }

std::string readRegularFile(const std::string& path, std::uintmax_t maxBytes) {
  requireWholeName(path);
  // Looked at before it is opened: opening a device or a FIFO can block or act.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) throw fileError(errno, path);
  if (!S_ISREG(st.st_mode)) throw notRegular(path, st.st_mode);
  // Checked again on the descriptor, which is what is read; O_NONBLOCK keeps a FIFO put there
  // meanwhile from blocking the open.
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) throw fileError(errno, path);
  if (::fstat(fd.get(), &st) != 0) throw fileError(errno, path);
  if (!S_ISREG(st.st_mode)) throw notRegular(path, st.st_mode);
  if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) throw tooLarge(path, maxBytes);

  std::string bytes;
  // One read of the whole length; the loop only covers short reads and files that grow.
  bytes.resize(static_cast<std::size_t>(st.st_size));
  std::size_t used = 0;
  char probe[4096];
  for (;;) {
    bool full = used == bytes.size();
    char* into = full ? probe : bytes.data() + used;
    std::size_t room = full ? sizeof probe : bytes.size() - used;
    ssize_t n = ::read(fd.get(), into, room);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw fileError(errno, path);
    }
    if (n == 0) break;
    if (full) bytes.append(probe, static_cast<std::size_t>(n));
    used += static_cast<std::size_t>(n);
    if (used > maxBytes) throw tooLarge(path, maxBytes);
  }
  bytes.resize(used);
  return bytes;
}

std::string readWholeFile(const std::string& path) { return readRegularFile(path, kDefaultReadLimit); }

std::uintmax_t fileLength(const std::string& path) {
  requireWholeName(path);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) throw fileError(errno, path);
  if (S_ISDIR(st.st_mode)) throw notRegular(path, st.st_mode);
  return static_cast<std::uintmax_t>(st.st_size);
}

std::string savedFileOf(const std::string& path) {
  requireWholeName(path);
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  return followedLink(path, st);
}

void appendToFile(const std::string& path, std::string_view bytes) {
  requireWholeName(path);
  (void)savedFileOf(path);
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) throw notRegular(path, st.st_mode);
  // O_NONBLOCK: a FIFO put there meanwhile fails at once instead of waiting for a reader.
  Descriptor fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
  if (fd.get() < 0) throw fileError(errno, path);
  if (::fstat(fd.get(), &st) != 0) throw fileError(errno, path);
  if (!S_ISREG(st.st_mode)) throw notRegular(path, st.st_mode);
  if (int e = writeAll(fd.get(), bytes)) throw fileError(e, path);
  if (int e = fd.close()) throw fileError(e, path);
}

void deleteFile(const std::string& path) {
  requireWholeName(path);
  if (::unlink(path.c_str()) != 0) throw fileError(errno, path);
}

StagedReplacement::StagedReplacement(const std::string& path, std::string_view bytes) : m_path(path) {
  const ReplaceTarget target = replaceTarget(path);
  m_target = target.path;
  m_temp = detail::temporaryPath(m_target);
  // An unfinished commit of a batch here is completed first; its temporaries stay while a record
  // of one is left.
  if (!completeCutShortCommits(folderOf(m_target))) removeLeftoversOf(m_target);
  long euid = -1;
  // Locked until the file is in place: a later save's cleanup leaves a locked temporary alone.
  m_fd = writeTemporary(m_temp, target, bytes, path, euid, true);
  if (::fsync(m_fd) != 0) {
    const int e = errno;
    ::close(m_fd);
    ::unlink(m_temp.c_str());
    throw fileError(e, path);
  }
}

StagedReplacement::StagedReplacement(const std::string& path, const std::function<void(std::ostream&)>& write)
    : m_path(path) {
  const ReplaceTarget target = replaceTarget(path);
  m_target = target.path;
  m_temp = detail::temporaryPath(m_target);
  if (!completeCutShortCommits(folderOf(m_target))) removeLeftoversOf(m_target);
  long euid = -1;
  m_fd = writeTemporary(m_temp, target, {}, path, euid, true);
  int e = 0;
  try {
    DescriptorStream out(m_fd);
    write(out);
    out.flush();
    e = out.error() ? out.error() : ::fsync(m_fd) != 0 ? errno : 0;
  } catch (...) {
    ::close(m_fd);
    ::unlink(m_temp.c_str());
    throw;
  }
  if (e != 0) {
    ::close(m_fd);
    ::unlink(m_temp.c_str());
    throw fileError(e, path);
  }
}

StagedReplacement::StagedReplacement(StagedReplacement&& other) noexcept
    : m_path(std::move(other.m_path)),
      m_target(std::move(other.m_target)),
      m_temp(std::move(other.m_temp)),
      m_fd(other.m_fd),
      m_done(other.m_done),
      m_keep(other.m_keep) {
  other.m_fd = -1;
  other.m_done = true;
}

StagedReplacement::~StagedReplacement() {
  if (m_fd >= 0) ::close(m_fd);
  if (!m_done && !m_keep) ::unlink(m_temp.c_str());
}

void StagedReplacement::commit() {
  if (m_done) return;
  if (::rename(m_temp.c_str(), m_target.c_str()) != 0) throw fileError(errno, m_path);
  m_done = true;
  // The data was flushed before the rename; closing now only gives up the lock.
  ::close(m_fd);
  m_fd = -1;
  leftovers().changedHere(folderOf(m_target));
  flushFolder(folderOf(m_target));
}

void replaceFileAtomically(const std::string& path, std::string_view bytes) {
  StagedReplacement staged(path, bytes);
  staged.commit();
}

void replaceFileAtomically(const std::string& path, const std::function<void(std::ostream&)>& write) {
  StagedReplacement staged(path, write);
  staged.commit();
}

}  // namespace platform

#include "platform/FileBatch.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <set>
#include <system_error>
#include <thread>

#include "platform/CommitJournal.h"
#include "platform/ErrorTable.h"
#include "platform/FileIO.h"
#include "platform/ReplaceSteps.h"

namespace platform {
namespace {

// The same rules as replaceFileAtomically (FileIO.cpp), from the pieces both share: names,
// folders, the kinds of file that are replaced and how their temporaries are made.
using namespace detail;

int closeReporting(int fd) { return ::close(fd) == 0 ? 0 : errno; }

// How often this thread has waited, giving up the processor (for the disk, a lock, ...).
long voluntarySwitches() {
  struct rusage usage {};
  return ::getrusage(RUSAGE_THREAD, &usage) == 0 ? usage.ru_nvcsw : 0;
}

// Waits until the file's bytes (and what reading them needs) are on the disk, and closes it. A
// descriptor opened anew (`held` < 0) reaches the same file; the writes started by stage() have
// mostly finished by now.
int syncFile(const std::string& temp, int held) {
  const int fd = held >= 0 ? held : ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  int e = 0;
  while (::fsync(fd) != 0) {
    if (errno != EINTR) {
      e = errno;
      break;
    }
  }
  const int closed = closeReporting(fd);
  return e ? e : closed;
}

/// Whether `path` is now the regular file `ino`.
bool isFile(const std::string& path, ino_t ino) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_ino == ino;
}

}  // namespace

// Only the old file itself is exchanged: whatever took its place since (a folder, another file)
// meets the plain rename, which refuses a folder as before. An exchange that met something else
// all the same is undone at once.
bool FileBatch::exchangeWithOld(const Staged& s) noexcept {
  if (!isFile(s.target, s.oldIno)) return false;
  if (::renameat2(AT_FDCWD, s.temp.c_str(), AT_FDCWD, s.target.c_str(), RENAME_EXCHANGE) != 0) return false;
  if (isFile(s.temp, s.oldIno)) return true;
  (void)::renameat2(AT_FDCWD, s.temp.c_str(), AT_FDCWD, s.target.c_str(), RENAME_EXCHANGE);
  return false;
}

FileBatch::~FileBatch() { abandon(); }

void FileBatch::stage(const std::string& path, std::string_view bytes) {
  ReplaceTarget target = replaceTarget(path);
  // Held before the temporary is made, so that it is never without the hold.
  const std::string folder = folderOf(target.path);
  const auto [hold, firstInFolder] = holdFolder(folder);
  // A commit an earlier batch began here and did not finish is completed first; while a record
  // of one is left, its temporaries may be what it still has to place, so none is cleaned up.
  if (firstInFolder && completeCutShortCommits(folder, hold)) m_recorded.insert(folder);
  // What killed saves of the file left goes, as with a single save; once per file, so that a file
  // staged again keeps the batch's own earlier temporary (its hold does not keep it). The folder
  // is listed for its first file only: later it changes by the batch's own temporaries, and what
  // killed saves leave there meanwhile goes with a later save.
  if (m_cleaned.insert(target.path).second && !m_recorded.count(folder))
    removeLeftoversOf(target.path, hold, firstInFolder);
  std::string temp = temporaryPath(target.path);
  // A temporary needs no lock of its own while the batch holds its folder: no cleanup takes a
  // temporary from a folder a batch holds, and the hold lasts until every temporary of the batch
  // is renamed or removed (those past kHeldDescriptors, closed at once, never had another
  // protection). Without the hold it is locked while its descriptor is held, as a single save's.
  const int fd = writeTemporary(temp, target, bytes, path, m_euid, hold < 0);
  // Start the transfer now, so that it runs while the next files are made and the commit mostly
  // finds it done; only a hint, a file system without it still syncs at the commit.
  ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  // Which file the temporary is, for the record a commit leaves while it renames.
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int e = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    throw fileError(e, path);
  }
  // The first files keep their descriptor for the commit's sync; later ones are closed at once,
  // so that a large batch never holds a descriptor per file.
  int held = -1;
  if (m_held < kHeldDescriptors) {
    held = fd;
  } else if (const int e = closeReporting(fd)) {
    ::unlink(temp.c_str());
    throw fileError(e, path);
  }
  try {
    m_staged.push_back({path, std::move(target.path), temp, held, st.st_ino, st.st_size,
                        static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec,
                        target.exists ? target.ino : 0, target.size, target.time});
  } catch (...) {
    if (held >= 0) ::close(held);
    ::unlink(temp.c_str());
    throw;
  }
  if (held >= 0) ++m_held;
}

bool FileBatch::holds(const std::string& path) const {
  for (const auto& s : m_staged)
    if (s.path == path) return true;
  return false;
}

std::pair<int, bool> FileBatch::holdFolder(const std::string& folder) {
  const auto [at, added] = m_folders.try_emplace(folder, -1);
  if (added) at->second = holdFolderForBatch(folder);
  return {at->second, added};
}

void FileBatch::releaseFolders() noexcept {
  for (const auto& [folder, fd] : m_folders)
    if (fd >= 0) ::close(fd);
  m_folders.clear();
  m_cleaned.clear();
  m_recorded.clear();
}

void FileBatch::sync() {
  // Every file's bytes reach the disk before any name changes: a rename that survives a crash
  // then always names a whole file. Several files are synced at once: the file system serves
  // concurrent syncs with shared journal commits and cache flushes, so the batch waits for the
  // disk about once, where syncing one file after the other waits once per file.
  // Helpers start only once a sync has made this thread wait for the disk: where the syncs cost
  // nothing (a file system in memory, a disk that wrote the files already) starting threads would
  // cost the most. A slow sync is one that waited when the thread gave up the processor itself,
  // not when it was only preempted.
  std::atomic<std::size_t> next{m_synced};
  std::atomic<int> error{0};
  std::atomic<std::size_t> failed{0};
  auto syncSome = [&](bool untilAWait) {
    for (std::size_t i; (i = next++) < m_staged.size();) {
      const auto started = std::chrono::steady_clock::now();
      const int e = syncFile(m_staged[i].temp, m_staged[i].fd);
      m_staged[i].fd = -1;
      int none = 0;
      if (e && error.compare_exchange_strong(none, e)) failed = i;
      if (untilAWait && std::chrono::steady_clock::now() - started > kQuickSync) return;
    }
  };
  const long waitsBefore = voluntarySwitches();
  do syncSome(true);
  while (next.load() < m_staged.size() && voluntarySwitches() == waitsBefore);
  if (next.load() < m_staged.size()) {
    std::vector<std::thread> helpers;
    const std::size_t wanted = std::min(kSyncThreads, m_staged.size() - next.load()) - 1;
    try {
      for (std::size_t t = 0; t < wanted; ++t) helpers.emplace_back(syncSome, false);
    } catch (const std::system_error&) {
      // Fewer helpers: this thread syncs what they would have.
    }
    syncSome(false);
    for (auto& h : helpers) h.join();
  }
  m_held = 0;
  if (const int e = error.load()) {
    const std::string path = m_staged[failed.load()].path;
    abandon();
    throw fileError(e, path);
  }
  m_synced = m_staged.size();
}

void FileBatch::commit() {
  m_placed = 0;
  sync();
  // Before the first rename, a durable record of them all: a commit cut short part way is
  // completed by the next save in the folder, so the files end all old or all new. One file is
  // renamed whole or not at all and needs none.
  CommitJournal journal;
  const bool several = m_staged.size() > 1;
  if (several) {
    std::vector<CommitPair> pairs;
    pairs.reserve(m_staged.size());
    for (const Staged& s : m_staged) pairs.push_back({s.temp, s.target, s.ino, s.size, s.time, s.oldIno, s.oldSize, s.oldTime});
    try {
      journal.begin(pairs);
    } catch (...) {
      abandon();
      throw;
    }
  }
  std::set<std::string> folders;
  // One flush per folder makes the renames durable.
  auto flushFolders = [&folders] {
    for (const auto& folder : folders) flushFolder(folder);
  };
  for (std::size_t i = 0; i < m_staged.size(); ++i) {
    Staged& s = m_staged[i];
    folders.insert(folderOf(s.target));
    // Several files: an old file is exchanged with its new one, so that a later failure can put
    // it back. Where there is none, or the file system cannot exchange, a plain rename.
    int e = 0;
    if (several && s.oldIno != 0 && exchangeWithOld(s))
      s.exchanged = true;
    else if (::rename(s.temp.c_str(), s.target.c_str()) != 0)
      e = errno;
    if (e == 0) {
      ++m_placed;
      continue;
    }
    const std::string path = s.path;
    if (putBack(i)) {
      m_placed = 0;
      abandon();
      flushFolders();
      journal.end();
    } else {
      // What could not be put back is new; the record places the rest with the next save there.
      m_staged.clear();
      m_synced = 0;
      m_held = 0;
      releaseFolders();
      flushFolders();
      journal.release();
    }
    throw fileError(e, path);
  }
  // The old files the exchanges left under the temporaries' names go once the new ones are in.
  for (const Staged& s : m_staged)
    if (s.exchanged) ::unlink(s.temp.c_str());
  m_staged.clear();
  m_synced = 0;
  releaseFolders();
  flushFolders();
  journal.end();
}

bool FileBatch::putBack(std::size_t count) noexcept {
  for (std::size_t i = count; i-- > 0;) {
    Staged& s = m_staged[i];
    // An exchange again puts the old file back; a new file goes back to its temporary's name.
    const bool back = s.exchanged
                          ? ::renameat2(AT_FDCWD, s.temp.c_str(), AT_FDCWD, s.target.c_str(), RENAME_EXCHANGE) == 0
                          : s.oldIno == 0 && ::rename(s.target.c_str(), s.temp.c_str()) == 0;
    if (!back) {
      m_placed = i + 1;
      return false;
    }
    s.exchanged = false;
  }
  return true;
}

void FileBatch::abandon() noexcept {
  for (const auto& s : m_staged) {
    if (s.fd >= 0) ::close(s.fd);
    ::unlink(s.temp.c_str());
  }
  m_staged.clear();
  m_synced = 0;
  m_held = 0;
  releaseFolders();
}

}  // namespace platform

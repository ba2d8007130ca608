#include "platform/RegistryTransaction.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/ErrorTable.h"
#include "platform/FileIO.h"
#include "platform/ReplaceSteps.h"
#include "platform/VelmoraHome.h"

namespace platform::registry {
namespace {

using detail::flushFolder;

constexpr std::array<Root, 3> kRoots{Root::ClassesRoot, Root::CurrentUser, Root::LocalMachine};
constexpr const char* kIntentName = ".import-intent";
constexpr std::string_view kIntentHeader = "velmora registry import, files to put in place:";
constexpr std::uintmax_t kMaxIntentBytes = 64 * 1024;

std::string joinPath(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

std::string intentPath(const std::string& folder) { return joinPath(folder, kIntentName); }

/// One file of an unfinished import: its written temporary and the root file it replaces.
struct Move {
  Root root;
  std::string temporary;
  std::string target;
};

std::string folderPart(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

/// A move an import of this store can have written: onto a root's file (or the file its link
/// names), from a temporary of that file beside it. Nothing else is ever moved, whatever a
/// record made by hand says.
bool isOwnMove(const std::string& folder, const Move& m) {
  const std::string expected = rootFilePath(folder, m.root);
  bool target = m.target == expected;
  if (!target) {
    char resolved[PATH_MAX];
    target = ::realpath(expected.c_str(), resolved) && m.target == resolved;
  }
  if (!target || folderPart(m.temporary) != folderPart(m.target)) return false;
  // A temporary of the same save pattern as every other save's: its random part aside, the same name.
  const std::string pattern = companionName(m.target.substr(folderPart(m.target).size()), detail::kTempSuffix);
  const std::string name = m.temporary.substr(folderPart(m.temporary).size());
  const std::size_t random = detail::kTempRandomPart.size();
  return name.size() == pattern.size() && name.compare(0, pattern.size() - random, pattern, 0, pattern.size() - random) == 0;
}

/// The moves of the intent record; nullopt when there is none. A record that does not read as
/// one (it is only ever written whole, so only a hand-made one) names nothing.
std::optional<std::vector<Move>> readIntent(const std::string& folder) {
  std::string text;
  try {
    text = readRegularFile(intentPath(folder), kMaxIntentBytes);
  } catch (const Error& e) {
    if (e.number() == number(Failure::FileNotFound)) return std::nullopt;
    throw;
  }
  std::vector<Move> moves;
  std::size_t start = 0;
  bool header = true;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    if (header) {
      if (line != kIntentHeader) return std::vector<Move>{};
      header = false;
      continue;
    }
    // ROOT NAME \t TEMPORARY \t TARGET
    const auto a = line.find('\t');
    const auto b = a == std::string::npos ? a : line.find('\t', a + 1);
    if (b == std::string::npos) return std::vector<Move>{};
    const auto root = rootFromName(line.substr(0, a));
    if (!root) return std::vector<Move>{};
    moves.push_back({*root, line.substr(a + 1, b - a - 1), line.substr(b + 1)});
    if (!isOwnMove(folder, moves.back())) return std::vector<Move>{};
  }
  return moves;
}

void removeIntent(const std::string& folder) {
  if (::unlink(intentPath(folder).c_str()) != 0 && errno != ENOENT) throw fileError(errno, intentPath(folder));
  flushFolder(folder);
}

}  // namespace

std::string rootFilePath(const std::string& folder, Root root) { return joinPath(folder, rootName(root) + ".reg"); }

void checkStoreFolder(const std::string& folder) {
  requirePrivateFolder(folder);
  std::string parent = folder;
  while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
  const auto slash = parent.rfind('/');
  parent = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : parent.substr(0, slash);
  requireSafeParentFolder(parent);
}

namespace {

std::string lockPathOf(const std::string& folder, Root root) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) throw fileError(ec, folder);
  checkStoreFolder(folder);
  return rootFilePath(folder, root) + ".lock";
}

}  // namespace

RootLock::RootLock(const std::string& folder, Root root) : m_lock(lockPathOf(folder, root)) {}

bool importPending(const std::string& folder, Root root) {
  struct stat st {};
  if (::lstat(intentPath(folder).c_str(), &st) != 0) return false;
  const auto moves = readIntent(folder);
  return moves && std::any_of(moves->begin(), moves->end(), [root](const Move& m) { return m.root == root; });
}

void settlePendingImport(const std::string& folder) {
  struct stat st {};
  if (::lstat(intentPath(folder).c_str(), &st) != 0) return;
  auto moves = readIntent(folder);
  if (!moves) return;
  // The locks of the roots it names, in the one fixed order every importer keeps.
  std::vector<std::unique_ptr<RootLock>> locks;
  for (Root r : kRoots)
    if (std::any_of(moves->begin(), moves->end(), [r](const Move& m) { return m.root == r; }))
      locks.push_back(std::make_unique<RootLock>(folder, r));
  // Read again under the locks: the import may have finished meanwhile, or another program
  // completed it.
  moves = readIntent(folder);
  if (!moves) return;
  for (const Move& m : *moves) {
    if (::rename(m.temporary.c_str(), m.target.c_str()) != 0 && errno != ENOENT)
      throw fileError(errno, m.target);
  }
  flushFolder(folder);
  removeIntent(folder);
}

void replaceRootsTogether(const std::string& folder, const std::vector<std::pair<Root, std::string>>& files) {
  if (files.empty()) return;  // an import that names no key changes nothing
  if (files.size() == 1) {
    replaceFileAtomically(rootFilePath(folder, files.front().first), files.front().second);
    return;
  }
  if (folder.find_first_of("\t\n") != std::string::npos)
    throw makeError(Failure::PathFileAccess, "the registry folder " + folder + " holds a TAB or a line break");
  // Every new file safely on disk before any is put in place; a failure here changes nothing.
  std::vector<StagedReplacement> staged;
  staged.reserve(files.size());
  std::string intent = std::string(kIntentHeader) + "\n";
  for (const auto& [root, bytes] : files) {
    staged.emplace_back(rootFilePath(folder, root), bytes);
    intent += rootName(root) + "\t" + staged.back().temporaryPath() + "\t" + staged.back().targetPath() + "\n";
  }
  // The point of no return: from here on the import is completed, if need be by the next program.
  replaceFileAtomically(intentPath(folder), intent);
  for (auto& s : staged) s.keep();
  try {
    for (auto& s : staged) s.commit();
  } catch (const Error& e) {
    throw e.withPrefix("the import is completed at the next use of the registry: ");
  }
  removeIntent(folder);
}

}  // namespace platform::registry

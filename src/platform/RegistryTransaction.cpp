#include "platform/RegistryTransaction.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "platform/CommitJournal.h"
#include "platform/ErrorTable.h"
#include "platform/FileBatch.h"
#include "platform/FileIO.h"
#include "platform/PathNames.h"
#include "platform/VelmoraHome.h"

namespace platform::registry {
namespace {

using namespace detail;

constexpr std::array<Root, 3> kRoots{Root::ClassesRoot, Root::CurrentUser, Root::LocalMachine};

std::string joinPath(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

/// The file an import replaces for a root: its file, or the file its link names, whose folder
/// holds the record.
std::string placedFileOf(const std::string& path) {
  struct stat st {};
  char resolved[PATH_MAX];
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && ::realpath(path.c_str(), resolved)) return resolved;
  return path;
}

/// The roots that records of unfinished imports name, in the one fixed order of kRoots.
std::vector<Root> recordedRoots(const std::string& folder) {
  std::map<std::string, std::set<std::string>> targets;  // by the folder of the placed file
  std::vector<Root> roots;
  for (Root r : kRoots) {
    const std::string file = placedFileOf(rootFilePath(folder, r));
    const std::string where = folderOf(file);
    auto at = targets.find(where);
    if (at == targets.end()) at = targets.emplace(where, recordedTargets(where)).first;
    if (at->second.count(nameOf(file))) roots.push_back(r);
  }
  return roots;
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
  const std::string file = placedFileOf(rootFilePath(folder, root));
  return recordedTargets(folderOf(file)).count(nameOf(file)) > 0;
}

void settlePendingImport(const std::string& folder) {
  const std::vector<Root> roots = recordedRoots(folder);
  if (roots.empty()) return;
  // The locks of the roots it names, in the one fixed order every importer keeps: its writer, who
  // held them, is gone, and no writer of those roots changes them meanwhile.
  std::vector<std::unique_ptr<RootLock>> locks;
  std::set<std::string> folders;
  for (Root r : roots) {
    locks.push_back(std::make_unique<RootLock>(folder, r));
    folders.insert(folderOf(placedFileOf(rootFilePath(folder, r))));
  }
  std::string problem;
  for (const std::string& where : folders) completeCutShortCommits(where, -1, LockedRecords::Wait, &problem);
  // What is still named is a record that cannot be completed: said, instead of waiting for ever.
  for (Root r : recordedRoots(folder))
    if (std::find(roots.begin(), roots.end(), r) != roots.end())
      throw makeError(Failure::PathFileAccess, "an import cut short cannot be completed: " +
                                                   (problem.empty() ? rootFilePath(folder, r) : problem));
}

void replaceRootsTogether(const std::string& folder, const std::vector<std::pair<Root, std::string>>& files) {
  if (files.empty()) return;  // an import that names no key changes nothing
  // Every new file safely on disk before any is put in place; a failure there changes nothing,
  // and so does one among the renames that can put the old files back.
  FileBatch batch;
  for (const auto& [root, bytes] : files) batch.stage(rootFilePath(folder, root), bytes);
  try {
    batch.commit();
  } catch (const Error& e) {
    if (batch.placed() == 0) throw;
    throw e.withPrefix("the import is completed at the next use of the registry: ");
  }
}

}  // namespace platform::registry

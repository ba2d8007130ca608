#pragma once
// The files of the registry stand-in's roots: their locks, and the import that changes several
// roots all together or not at all, also when the program is killed half-way.
//
// An import is one batch of files (FileBatch): every changed root's new file is written beside it
// and flushed to disk, then the commit journal's record (CommitJournal.h) names them, then they
// are renamed into place and the record goes. Killed before the record is in place, nothing has
// changed (the written files are leftovers that the next save removes); killed after, the next
// use of the store completes the renames, while every root file is still what the import staged
// or placed.

#include <string>
#include <utility>
#include <vector>

#include "platform/FileLock.h"
#include "platform/RegistryStore.h"

namespace platform::registry {

/// The file that holds a root, in the store's folder.
std::string rootFilePath(const std::string& folder, Root root);

/// Refuses a store folder that another user could change (and the folder holding it, unless its
/// sticky bit protects what is ours). @throw Error 70
void checkStoreFolder(const std::string& folder);

/// An exclusive lock on one root's file for one read-modify-replace (the folder made when missing).
class RootLock {
 public:
  RootLock(const std::string& folder, Root root);

 private:
  FileLock m_lock;
};

/// True when a record of an unfinished import names the root: its file must wait for
/// settlePendingImport.
bool importPending(const std::string& folder, Root root);

/// Completes an unfinished import, if there is one; takes the locks of the roots it names, so the
/// caller must hold none. @throw Error when a record that names a root cannot be completed
void settlePendingImport(const std::string& folder);

/// Puts the new files of several roots in place, all or none; the caller holds each one's
/// RootLock. @throw Error (every root as it was, unless the message says that the next use of
/// the registry completes the import)
void replaceRootsTogether(const std::string& folder, const std::vector<std::pair<Root, std::string>>& files);

}  // namespace platform::registry

#pragma once
// What both programs say on standard error when a save finds that an earlier run, cut short,
// had begun placing its methods in a folder: the rest placed now, its record left as it is, or
// dropped because its methods changed since.

#include <string>
#include <string_view>

#include "apps/RunCommandLine.h"
#include "platform/CommitJournal.h"
#include "platform/FileLock.h"

namespace apps {

/// The line said when a save placed the methods an earlier, cut-short run had left to place.
inline std::string completedCommitText(const platform::CommitNote& note) {
  const std::string methods = note.placed == 1 ? " method" : " methods";
  return "completed the placing of " + std::to_string(note.placed) + methods +
         " that an earlier run, cut short, had begun in " + note.folder;
}

/// The line said when a record of an earlier run's placing is left as it is.
inline std::string leftRecordText(const platform::CommitNote& note) {
  return "note: " + note.record + ", the record of an earlier run's placing of methods, is left as it is: " +
         note.problem + ". Look at the methods in " + note.folder + ", then remove it.";
}

/// The line said when a record of an earlier run's placing is dropped: its methods changed since.
inline std::string droppedRecordText(const platform::CommitNote& note) {
  return "note: " + note.record + ", the record of an earlier run's placing of methods, cut short, is dropped: " +
         note.problem + ".";
}

/// The line said when a save waits for another program that writes in the same folder.
inline std::string lockWaitText(std::string folder) {
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return "waiting: another run or edit is writing in " + folder + "; this one goes on when it ends";
}

/// From now on, `program` tells each such note once, when it happens, and each wait for another
/// program's turn in a folder.
inline void tellCommitNotes(std::string_view program) {
  platform::setCommitNoteListener([name = std::string(program)](const platform::CommitNote& note) {
    if (note.placed > 0) printMessage(name, completedCommitText(note));
    if (!note.record.empty()) printMessage(name, note.dropped ? droppedRecordText(note) : leftRecordText(note));
  });
  platform::setLockWaitListener(
      [name = std::string(program)](const std::string& shownPath) { printMessage(name, lockWaitText(shownPath)); });
}

}  // namespace apps

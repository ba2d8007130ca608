#include "apps/SaveMessages.h"

#include "apps/RunCommandLine.h"
#include "platform/FileLock.h"

namespace apps {

std::string completedCommitText(const platform::CommitNote& note) {
  const std::string methods = note.placed == 1 ? " method" : " methods";
  return "completed the placing of " + std::to_string(note.placed) + methods +
         " that an earlier run, cut short, had begun in " + note.folder;
}

std::string leftRecordText(const platform::CommitNote& note) {
  return "note: " + note.record + ", the record of an earlier run's placing of methods, is left as it is: " +
         note.problem + ". Look at the methods in " + note.folder + ", then remove it.";
}

std::string droppedRecordText(const platform::CommitNote& note) {
  return "note: " + note.record + ", the record of an earlier run's placing of methods, cut short, is dropped: " +
         note.problem + ".";
}

std::string lockWaitText(std::string folder) {
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return "waiting: another run or edit is writing in " + folder + "; this one goes on when it ends";
}

void tellCommitNotes(std::string_view program) {
  platform::setCommitNoteListener([name = std::string(program)](const platform::CommitNote& note) {
    if (note.placed > 0) printMessage(name, completedCommitText(note));
    if (!note.record.empty()) printMessage(name, note.dropped ? droppedRecordText(note) : leftRecordText(note));
  });
  platform::setLockWaitListener(
      [name = std::string(program)](const std::string& shownPath) { printMessage(name, lockWaitText(shownPath)); });
}

}  // namespace apps

#pragma once
// What both programs say on standard error of a save: that an earlier run, cut short, had begun
// placing its methods in a folder (the rest placed now, its record left as it is, or dropped
// because its methods changed since), and that it waits for another writer of the folder.

#include <string>
#include <string_view>

#include "platform/CommitJournal.h"

namespace apps {

/// The line said when a save placed the methods an earlier, cut-short run had left to place.
std::string completedCommitText(const platform::CommitNote& note);

/// The line said when a record of an earlier run's placing is left as it is.
std::string leftRecordText(const platform::CommitNote& note);

/// The line said when a record of an earlier run's placing is dropped: its methods changed since.
std::string droppedRecordText(const platform::CommitNote& note);

/// The line said when a save waits for another program that writes in the same folder.
std::string lockWaitText(std::string folder);

/// From now on, `program` tells each such note once, when it happens, and each wait for another
/// program's turn in a folder.
void tellCommitNotes(std::string_view program);

}  // namespace apps

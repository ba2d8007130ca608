#include "apps/SaveMessages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SaveMessages, ACompletedPlacingCountsItsMethods) {
  platform::CommitNote note;
  note.folder = "/data/methods/";
  note.placed = 1;
  EXPECT_EQ("completed the placing of 1 method that an earlier run, cut short, had begun in /data/methods/",
            apps::completedCommitText(note));
  note.placed = 3;
  EXPECT_EQ("completed the placing of 3 methods that an earlier run, cut short, had begun in /data/methods/",
            apps::completedCommitText(note));
}

TEST(SaveMessages, ARecordLeftOrDroppedSaysWhy) {
  platform::CommitNote note;
  note.folder = "/data/methods/";
  note.record = "/data/methods/.commit";
  note.problem = "m2.dam is missing";
  EXPECT_EQ("note: /data/methods/.commit, the record of an earlier run's placing of methods, is left as it is: "
            "m2.dam is missing. Look at the methods in /data/methods/, then remove it.",
            apps::leftRecordText(note));
  EXPECT_EQ("note: /data/methods/.commit, the record of an earlier run's placing of methods, cut short, is dropped: "
            "m2.dam is missing.",
            apps::droppedRecordText(note));
}

TEST(SaveMessages, AWaitNamesTheFolderWithoutItsLastSlash) {
  EXPECT_EQ("waiting: another run or edit is writing in /data/methods; this one goes on when it ends",
            apps::lockWaitText("/data/methods/"));
  EXPECT_EQ("waiting: another run or edit is writing in /; this one goes on when it ends", apps::lockWaitText("/"));
}

}  // namespace

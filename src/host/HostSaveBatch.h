#pragma once
// The method service's face for saving many methods with about one wait for the disk: between
// BeginSaveBatch and CommitSaveBatch, SaveAs of the methods the service opened writes each method
// at once but puts the files in place only at the commit, each whole and old or whole and new.
// A host without it saves every method on its own.

#include <cstdint>

#include "platform/ComponentModel.h"

namespace host {

class HostSaveBatch : public virtual platform::com::Object {
 public:
  /// Holds the saves from here on for one commit. @throw Error 5 while a batch is open.
  virtual void BeginSaveBatch() = 0;
  /// Makes every held save durable and puts the files in place in the order saved; the batch
  /// ends, also when it fails. `placed` receives the number of files put in place, the first
  /// ones in that order (no file after them changed). @throw Error naming the file that failed.
  virtual void CommitSaveBatch(int32_t& placed) = 0;
};

}  // namespace host

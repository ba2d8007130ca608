#pragma once
// Standard output that keeps the reason of a failed write: a command whose output is lost (a full
// disk, a closed descriptor) must not end with success. Both programs' mains hold one.

#include <streambuf>
#include <string_view>

namespace apps {

/// Whether the running command's standard output only tells what it saved (the names of what it
/// wrote): a failed write of that report is said, but leaves the command's status as it is, so
/// that a script does not retry a save that was done (and add a row twice). Set by such commands.
bool& outputOnlyReports();

/// Takes std::cout's place until destroyed and writes to descriptor 1 itself, remembering the
/// errno of the first write that failed; what follows a failure is dropped.
class CheckedOutput : public std::streambuf {
 public:
  CheckedOutput();
  ~CheckedOutput() override;
  CheckedOutput(const CheckedOutput&) = delete;
  CheckedOutput& operator=(const CheckedOutput&) = delete;

  /// Writes what is still buffered. The errno of the first failed write, 0 when all went out.
  int finish();

  /// `status` as the program ends: a failed write of the output is told on standard error (after
  /// a failed command's own message) and turns success into status 1, but for a command whose
  /// output only reports its saves (outputOnlyReports).
  int exitStatus(std::string_view program, int status);

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  bool drain();

  std::streambuf* m_previous;
  int m_error = 0;
  char m_buffer[8192];
};

}  // namespace apps

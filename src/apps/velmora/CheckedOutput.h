#pragma once
// Standard output that keeps the reason of a failed write: a command whose output is lost (a full
// disk, a closed descriptor) must not end with success.

#include <streambuf>

namespace velmora {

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

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  bool drain();

  std::streambuf* m_previous;
  int m_error = 0;
  char m_buffer[8192];
};

/// `status` as the program ends: a failed write of the output is told on standard error and turns
/// success into status 1.
int withOutputChecked(CheckedOutput& output, int status);

}  // namespace velmora

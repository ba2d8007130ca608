#pragma once
// The one failure type of the system: a number and a description.

#include <stdexcept>
#include <string>

namespace platform {

/// A failure as it travels through the system and reaches the user: number plus description.
class Error : public std::runtime_error {
 public:
  Error(int number, std::string description);

  /// The failure's number (1, 10, 13, 44, 123, 444, or a platform number of ErrorTable.h).
  int number() const noexcept { return m_number; }
  /// The text shown to the user.
  const std::string& description() const noexcept { return m_description; }

  /// The same failure with `prefix` put in front of its description.
  Error withPrefix(const std::string& prefix) const;

 private:
  int m_number;
  std::string m_description;
};

}  // namespace platform

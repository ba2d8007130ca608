#pragma once
// Small pieces shared by the plain-text spectrum readers: blanks, numbers, errors naming the place.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Error.h"

namespace spectra::text {

/// `text` without leading and trailing blanks, tabs and carriage returns.
std::string_view trimmed(std::string_view text);

/// The number that `text` is, whole (point decimal, exponent allowed); none otherwise or when not finite.
std::optional<double> number(std::string_view text);

/// The number at the start of `text` and the rest after it; none when `text` does not start with one.
std::optional<std::pair<double, std::string_view>> leadingNumber(std::string_view text);

/// An MS level written as a number ("2"), 1 to 99; none otherwise.
std::optional<int> msLevel(std::string_view text);
/// An MS level written as a type: "MS" (a full scan) or "MS2", "MS3", ... (case-insensitive); none otherwise.
std::optional<int> msTypeLevel(std::string_view text);

/// The m/z and intensity a peak line starts with: two numbers parted by blanks, then the line's
/// end or a blank (MassBank's relative intensity, MGF's charge follow). None otherwise. Read in
/// place: a run's files hold hundreds of thousands of peak lines.
std::optional<std::pair<double, double>> peakPair(std::string_view line);

/// `text` split at runs of blanks and tabs.
std::vector<std::string_view> words(std::string_view text);

/// Case-insensitive equality of ASCII text.
bool sameText(std::string_view a, std::string_view b) noexcept;

/// The file's lines one by one, CR LF or LF ended, with their numbers from 1.
class Lines {
 public:
  explicit Lines(std::string_view text) : m_text(text) {}
  /// The next line (without its end), or none at the end of the text.
  std::optional<std::string_view> next();
  /// The number of the line next() returned last.
  int number() const noexcept { return m_number; }

 private:
  std::string_view m_text;
  std::size_t m_at = 0;
  int m_number = 0;
};

/// A failure in a spectrum file: "FILE, line N: what" (InvalidArgument).
platform::Error fileError(const std::string& file, int line, const std::string& what);

}  // namespace spectra::text

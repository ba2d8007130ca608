#include "spectra/TextFields.h"

#include <charconv>
#include <cmath>

#include "platform/ErrorTable.h"

namespace spectra::text {

namespace {
bool isBlank(char c) noexcept { return c == ' ' || c == '\t' || c == '\r'; }
char lower(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<std::pair<double, std::string_view>> leadingNumber(std::string_view text) {
  text = trimmed(text);
  // from_chars takes no leading '+'; a file may write one.
  std::string_view digits = !text.empty() && text.front() == '+' ? text.substr(1) : text;
  double value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value,
                                         std::chars_format::general);
  if (ec != std::errc() || !std::isfinite(value)) return std::nullopt;
  return std::pair{value, trimmed(digits.substr(static_cast<std::size_t>(end - digits.data())))};
}

namespace {
/// The number at `at` in `text`, which must end at a blank or the text's end; `at` moves past it.
std::optional<double> numberAt(std::string_view text, std::size_t& at) {
  while (at < text.size() && isBlank(text[at])) ++at;
  if (at < text.size() && text[at] == '+') ++at;
  double value = 0;
  const char* first = text.data() + at;
  const auto [end, ec] = std::from_chars(first, text.data() + text.size(), value, std::chars_format::general);
  if (ec != std::errc() || !std::isfinite(value)) return std::nullopt;
  at += static_cast<std::size_t>(end - first);
  if (at < text.size() && !isBlank(text[at])) return std::nullopt;
  return value;
}
}  // namespace

std::optional<std::pair<double, double>> peakPair(std::string_view line) {
  std::size_t at = 0;
  const auto mz = numberAt(line, at);
  if (!mz) return std::nullopt;
  const auto intensity = numberAt(line, at);
  if (!intensity) return std::nullopt;
  return std::pair{*mz, *intensity};
}

std::optional<double> number(std::string_view text) {
  const auto lead = leadingNumber(text);
  if (!lead || !lead->second.empty()) return std::nullopt;
  return lead->first;
}

std::optional<int> msLevel(std::string_view text) {
  const auto level = number(text);
  if (!level || *level < 1 || *level > 99 || *level != static_cast<double>(static_cast<int>(*level))) return std::nullopt;
  return static_cast<int>(*level);
}

std::optional<int> msTypeLevel(std::string_view text) {
  text = trimmed(text);
  if (text.size() < 2 || !sameText(text.substr(0, 2), "MS")) return std::nullopt;
  if (text.size() == 2) return 1;
  // Digits only: "MS+2" or "MS 2" is no type.
  if (text[2] < '0' || text[2] > '9') return std::nullopt;
  return msLevel(text.substr(2));
}

std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && (isBlank(text[at]))) ++at;
    std::size_t end = at;
    while (end < text.size() && !isBlank(text[end])) ++end;
    if (end > at) out.push_back(text.substr(at, end - at));
    at = end;
  }
  return out;
}

bool sameText(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

std::optional<std::string_view> Lines::next() {
  if (m_at >= m_text.size()) return std::nullopt;
  const auto end = m_text.find('\n', m_at);
  std::string_view line = m_text.substr(m_at, end == std::string_view::npos ? std::string_view::npos : end - m_at);
  m_at = end == std::string_view::npos ? m_text.size() : end + 1;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  ++m_number;
  return line;
}

platform::Error fileError(const std::string& file, int line, const std::string& what) {
  return platform::makeError(platform::Failure::InvalidArgument,
                             file + ", line " + std::to_string(line) + ": " + what);
}

}  // namespace spectra::text

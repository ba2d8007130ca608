#include "plot/TextMetrics.h"

#include <algorithm>

#include "plot/DejaVuSansWidths.h"
#include "platform/Unicode.h"

namespace plot {
namespace {

// Advance widths of DejaVu Sans in ems, in groups rounded up: the wide side of hinted and
// fallback fonts alike.
double charWidth(unsigned char c) {
  if (c >= '0' && c <= '9') return 0.64;
  switch (c) {
    case ' ': case '.': case ',': case ':': case ';': case '\'': case '|': case '!': return 0.34;
    case 'i': case 'j': case 'l': return 0.29;
    case 'f': case 't': case 'r': case '(': case ')': case '[': case ']': case '-': return 0.43;
    case 'm': case 'w': return 0.98;
    case 'M': case 'W': return 1.0;
    case '+': case '=': case '<': case '>': case '~': return 0.84;
    default: break;
  }
  if (c >= 'A' && c <= 'Z') return 0.78;
  if (c >= 'a' && c <= 'z') return 0.63;
  return 0.8;
}

// U+FFFD, which the SVG shows for a byte that starts no character and for a control character;
// as wide as in DejaVu Sans Bold.
constexpr double kReplacementEms = 1.12;
// A character no table knows is drawn by a fallback font: CJK and most other scripts take an em.
constexpr double kUnknownEms = 1.0;

// One character's width in ems, never less than its advance in DejaVu Sans.
double charEms(char32_t c, bool bold) {
  if (c < 0x20 || c == 0xFFFD) return kReplacementEms;
  const double regular = dejaVuSansAdvance(c, false);
  if (regular < 0) return kUnknownEms;
  if (c < 0x80) {
    // The groups, where a glyph is no wider; its bold as much wider again as the font draws it.
    const double grouped = std::max(charWidth(static_cast<unsigned char>(c)), regular);
    return bold && regular > 0 ? grouped * dejaVuSansAdvance(c, true) / regular : grouped;
  }
  return bold ? dejaVuSansAdvance(c, true) : regular;
}

// The next character of `text` at `i`, moving `i` past it; a byte that starts no character is
// U+FFFD, as the SVG writes it.
char32_t nextChar(std::string_view text, std::size_t& i) {
  const platform::Utf8Char c = platform::utf8CharAt(text, i);
  i += c.valid ? c.length : 1;  // as the SVG writes it: a U+FFFD for each byte
  return c.code;
}

}  // namespace

double estimateTextWidth(std::string_view utf8, double size, bool bold) {
  double ems = 0;
  for (std::size_t i = 0; i < utf8.size();) ems += charEms(nextChar(utf8, i), bold);
  return ems * size;
}

std::string fitted(const std::string& text, double size, double maxWidth, bool bold) {
  if (estimateTextWidth(text, size, bold) <= maxWidth) return text;
  const std::string ellipsis = "\xE2\x80\xA6";
  std::string cut = text;
  while (!cut.empty() && estimateTextWidth(cut + ellipsis, size, bold) > maxWidth) {
    cut.pop_back();
    while (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0x80) cut.pop_back();
    if (!cut.empty() && static_cast<unsigned char>(cut.back()) >= 0xC0) cut.pop_back();
  }
  while (!cut.empty() && cut.back() == ' ') cut.pop_back();  // "long…", not "long …"
  return cut.empty() ? std::string() : cut + ellipsis;
}

std::string fittedMiddle(const std::string& text, double size, double maxWidth) {
  if (estimateTextWidth(text, size) <= maxWidth) return text;
  const std::string ellipsis = "\xE2\x80\xA6";
  std::vector<std::string> chars;  // whole UTF-8 characters
  for (std::size_t i = 0; i < text.size();) {
    std::size_t len = 1;
    while (i + len < text.size() && (static_cast<unsigned char>(text[i + len]) & 0xC0) == 0x80) ++len;
    chars.push_back(text.substr(i, len));
    i += len;
  }
  std::size_t head = chars.size() / 2, tail = chars.size() - head;
  auto joined = [&] {
    std::string out;
    for (std::size_t i = 0; i < head; ++i) out += chars[i];
    out += ellipsis;
    for (std::size_t i = chars.size() - tail; i < chars.size(); ++i) out += chars[i];
    return out;
  };
  while (head + tail > 0 && estimateTextWidth(joined(), size) > maxWidth) (head >= tail ? head : tail) -= 1;
  return joined();
}

std::vector<std::string> wrapped(const std::string& text, double size, double maxWidth) {
  std::vector<std::string> lines;
  std::string line;
  // Whole words while they fit; a word wider than a line alone is cut between its characters.
  auto place = [&](const std::string& word) {
    const std::string joined = line.empty() ? word : line + ' ' + word;
    if (estimateTextWidth(joined, size) <= maxWidth) {
      line = joined;
      return;
    }
    if (!line.empty()) lines.push_back(std::move(line));
    line.clear();
    for (std::size_t i = 0; i < word.size();) {
      const std::size_t from = i;
      nextChar(word, i);
      const std::string piece = word.substr(from, i - from);
      if (!line.empty() && estimateTextWidth(line + piece, size) > maxWidth) lines.push_back(std::move(line)), line.clear();
      line += piece;
    }
  };
  std::vector<std::string> words;
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) words.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  // A count stays with what it counts: "(6 sites)", "12 sites" are never broken.
  const auto isCount = [](const std::string& w) {
    const std::size_t from = w.starts_with('(') ? 1 : 0;
    return w.size() > from && w.find_first_not_of("0123456789", from) == std::string::npos;
  };
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i + 1 < words.size() && isCount(words[i])) {
      place(words[i] + ' ' + words[i + 1]);
      ++i;
    } else {
      place(words[i]);
    }
  }
  if (!line.empty() || lines.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace plot

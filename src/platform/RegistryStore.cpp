#include "platform/RegistryStore.h"

// Root files are written as real exports are: UTF-16LE with a byte-order mark, CR LF, the
// "Windows Registry Editor Version 5.00" header. A root file is then itself a .reg file that the
// registry editor of the original platform imports, and one reader serves both.
//
// Reading a root file is lenient: a line that does not parse (a broken value, a key of an unknown
// root, stray text) is kept verbatim in its place and written back on every rewrite, so that a
// rewrite never drops what the file held. Importing a .reg file is strict: it is parsed whole
// first and refused with a clear Error naming the first bad line, before anything is changed.

#include <algorithm>
#include <array>
#include <cerrno>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string_view>

#include "platform/AnsiText.h"
#include "platform/ErrorTable.h"
#include "platform/FileIO.h"
#include "platform/RegistryTransaction.h"
#include "platform/Unicode.h"
#include "platform/VelmoraHome.h"

namespace platform::registry {
namespace {

constexpr std::string_view kHeaderV5 = "Windows Registry Editor Version 5.00";
constexpr std::string_view kHeaderV4 = "REGEDIT4";
constexpr uint32_t REG_BINARY = 3;
constexpr std::size_t kWrapColumn = 76;  // hex data is wrapped as exports wrap it, near 80 columns

// ---------------------------------------------------------------- text encodings

std::string_view trimmed(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// The text of a .reg file in UTF-8, whatever form it came in: UTF-16 with a byte-order mark
// (little or big endian), UTF-16LE without one, UTF-8, or ANSI (REGEDIT4 and anything that is
// not valid UTF-8). `broken` tells that UTF-16 text held a character that could not be decoded.
std::string decodeRegBytes(std::string_view bytes, bool& broken) {
  broken = false;
  if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') return utf16ToUtf8(bytes.substr(2), false, broken);
  if (bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF') return utf16ToUtf8(bytes.substr(2), true, broken);
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    const auto rest = bytes.substr(3);
    return isValidUtf8(rest) ? std::string(rest) : ansiToUtf8(rest);
  }
  if (bytes.size() >= 4 && bytes[0] != '\0' && bytes[1] == '\0' && bytes[2] != '\0' && bytes[3] == '\0')
    return utf16ToUtf8(bytes, false, broken);
  const auto firstLine = trimmed(bytes.substr(0, bytes.find_first_of("\r\n")));
  if (firstLine == kHeaderV4 || !isValidUtf8(bytes)) return ansiToUtf8(bytes);
  return std::string(bytes);
}

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
  }
  return lines;
}

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Key and value names compare without regard to (ASCII) letter case.
std::string folded(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = lowerAscii(c);
  return out;
}

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (lowerAscii(s[i]) != lowerAscii(prefix[i])) return false;
  return true;
}

// "a\\b\\\\c\\" -> "a\\b\\c": names joined by one backslash.
std::string normalizedPath(std::string_view path) {
  std::string out;
  std::size_t start = 0;
  while (start <= path.size()) {
    auto end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) {
      if (!out.empty()) out += '\\';
      out.append(path.substr(start, end - start));
    }
    start = end + 1;
  }
  return out;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = lowerAscii(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// ---------------------------------------------------------------- the model of one file

struct Entry {
  std::string name;        ///< UTF-8; "" is the key's default value
  uint32_t type = REG_SZ;
  bool textForm = false;   ///< written as "text"; the text is in `text`, else the bytes in `bytes`
  std::string text;
  std::string bytes;
};

struct Item {
  bool raw = false;
  Entry entry;
  std::string rawText;     ///< the original lines of something that did not parse, CR LF between
};

struct Section {
  std::optional<Root> root;  ///< none: a section kept verbatim (bad key line or unknown root)
  std::string path;          ///< names joined by "\", without the root
  std::string header;        ///< the original key line of a verbatim section
  std::vector<Item> items;
};

struct Document {
  std::vector<std::string> preamble;  ///< lines before the first key that did not parse
  std::vector<Section> sections;
  std::map<std::string, std::size_t> index;  ///< sectionKey -> position in sections

  static std::string sectionKey(Root root, std::string_view path) {
    return std::to_string(static_cast<uint32_t>(root)) + '|' + folded(path);
  }

  void reindex() {
    index.clear();
    for (std::size_t i = 0; i < sections.size(); ++i)
      if (sections[i].root) index.emplace(sectionKey(*sections[i].root, sections[i].path), i);
  }

  std::optional<std::size_t> find(Root root, std::string_view path) const {
    auto it = index.find(sectionKey(root, path));
    if (it == index.end()) return std::nullopt;
    return it->second;
  }

  // The section of the key, created with every missing key on its path.
  std::size_t ensure(Root root, const std::string& path) {
    if (auto at = find(root, path)) return *at;
    if (const auto cut = path.rfind('\\'); cut != std::string::npos) ensure(root, path.substr(0, cut));
    Section s;
    s.root = root;
    s.path = path;
    sections.push_back(std::move(s));
    index.emplace(sectionKey(root, path), sections.size() - 1);
    return sections.size() - 1;
  }

  bool keyExists(Root root, const std::string& path) const { return path.empty() || find(root, path).has_value(); }

  static bool isWithin(const std::string& foldedPath, const std::string& foldedKey) {
    if (foldedKey.empty()) return true;
    return foldedPath == foldedKey ||
           (foldedPath.size() > foldedKey.size() && foldedPath.compare(0, foldedKey.size(), foldedKey) == 0 &&
            foldedPath[foldedKey.size()] == '\\');
  }

  bool removeTree(Root root, const std::string& path) {
    const std::string key = folded(path);
    const auto before = sections.size();
    std::erase_if(sections, [&](const Section& s) { return s.root == root && isWithin(folded(s.path), key); });
    reindex();
    return sections.size() != before;
  }
};

Entry* findEntry(Section& s, std::string_view name) {
  const std::string key = folded(name);
  for (auto& item : s.items)
    if (!item.raw && folded(item.entry.name) == key) return &item.entry;
  return nullptr;
}

void putEntry(Section& s, Entry e) {
  if (Entry* old = findEntry(s, e.name)) {
    e.name = std::move(old->name);  // a value keeps the spelling of its name, as keys do
    *old = std::move(e);
    return;
  }
  Item item;
  item.entry = std::move(e);
  s.items.push_back(std::move(item));
}

bool removeEntry(Section& s, std::string_view name) {
  const std::string key = folded(name);
  const auto before = s.items.size();
  std::erase_if(s.items, [&](const Item& i) { return !i.raw && folded(i.entry.name) == key; });
  return s.items.size() != before;
}

Value valueOf(const Entry& e) {
  if (e.textForm) return Value{REG_SZ, e.text + '\0'};
  return Value{e.type, e.bytes};
}

Entry entryOf(const std::string& name, const Value& v) {
  Entry e;
  e.name = name;
  e.type = v.type;
  const std::string& d = v.data;
  // Plain text with its one terminating zero is written as "text"; anything else as its bytes,
  // bytes that are no UTF-8 included, since UTF-16 could not hold them as they are.
  const std::string_view text = std::string_view(d).substr(0, d.empty() ? 0 : d.size() - 1);
  if (v.type == REG_SZ && !d.empty() && d.find('\0') == d.size() - 1 && d.find_first_of("\r\n") == std::string::npos &&
      isValidUtf8(text)) {
    e.textForm = true;
    e.text = std::string(text);
  } else {
    e.bytes = d;
  }
  return e;
}

// ---------------------------------------------------------------- parsing

struct Op {
  enum Kind { Key, DeleteKey, SetValue, DeleteValue, BadKey, Raw, Comment } kind = Raw;
  Root root = Root::CurrentUser;
  std::string path;
  Entry entry;
  std::string text;    ///< the original lines
  std::size_t line = 0;
  std::string problem; ///< why a Raw or BadKey line did not parse
};

struct Parsed {
  bool hasHeader = false;
  std::vector<Op> ops;
};

// Reads a quoted string at s[i] == '"'; i ends after the closing quote. False when unclosed.
bool readQuoted(std::string_view s, std::size_t& i, std::string& out) {
  ++i;
  while (i < s.size()) {
    const auto stop = s.find_first_of("\"\\", i);
    if (stop == std::string_view::npos) break;
    out.append(s.substr(i, stop - i));
    i = stop;
    if (s[i] == '"') {
      ++i;
      return true;
    }
    if (i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"')) {
      out += s[i + 1];
      i += 2;
    } else {
      out += '\\';
      ++i;
    }
  }
  out.append(s.substr(std::min(i, s.size())));
  i = s.size();
  return false;
}

bool readHexBytes(std::string_view s, std::string& out) {
  std::size_t start = 0;
  while (start <= s.size()) {
    auto end = s.find(',', start);
    const bool last = end == std::string_view::npos;
    if (last) end = s.size();
    const auto token = trimmed(s.substr(start, end - start));
    if (token.empty()) {
      if (!last) return false;  // ",," or a leading comma
    } else {
      if (token.size() > 2) return false;
      int value = 0;
      for (char c : token) {
        const int d = hexDigit(c);
        if (d < 0) return false;
        value = value * 16 + d;
      }
      out += static_cast<char>(value);
    }
    if (last) break;
    start = end + 1;
  }
  return true;
}

// The data after "name"=: fills e (or marks a deletion); a problem text when it does not parse.
std::string readData(std::string_view data, Op& op) {
  Entry& e = op.entry;
  data = trimmed(data);
  if (data == "-") {
    op.kind = Op::DeleteValue;
    return {};
  }
  if (!data.empty() && data.front() == '"') {
    std::size_t i = 0;
    if (!readQuoted(data, i, e.text)) return "the text has no closing quote";
    if (!trimmed(data.substr(i)).empty()) return "text after the closing quote";
    e.type = REG_SZ;
    e.textForm = true;
    return {};
  }
  if (startsWithNoCase(data, "dword:")) {
    const auto digits = trimmed(data.substr(6));
    if (digits.empty() || digits.size() > 8) return "a dword needs 1 to 8 hex digits";
    uint32_t v = 0;
    for (char c : digits) {
      const int d = hexDigit(c);
      if (d < 0) return "a dword needs 1 to 8 hex digits";
      v = (v << 4) | static_cast<uint32_t>(d);
    }
    e.type = REG_DWORD;
    for (int k = 0; k < 4; ++k) e.bytes += static_cast<char>((v >> (8 * k)) & 0xFF);
    return {};
  }
  if (startsWithNoCase(data, "hex")) {
    std::size_t i = 3;
    uint32_t type = REG_BINARY;
    if (i < data.size() && data[i] == '(') {
      const auto close = data.find(')', i);
      if (close == std::string_view::npos || close == i + 1 || close - i - 1 > 8) return "a bad hex(type)";
      type = 0;
      for (std::size_t k = i + 1; k < close; ++k) {
        const int d = hexDigit(data[k]);
        if (d < 0) return "a bad hex(type)";
        type = (type << 4) | static_cast<uint32_t>(d);
      }
      i = close + 1;
    }
    if (i >= data.size() || data[i] != ':') return "hex data needs a colon";
    if (!readHexBytes(data.substr(i + 1), e.bytes)) return "hex data needs bytes of two hex digits between commas";
    e.type = type;
    return {};
  }
  return "the data is neither \"text\", dword:, hex: nor -";
}

Parsed parse(std::string_view text) {
  Parsed result;
  const auto lines = splitLines(text);
  std::size_t i = 0;
  while (i < lines.size() && trimmed(lines[i]).empty()) ++i;
  if (i < lines.size() && (trimmed(lines[i]) == kHeaderV5 || trimmed(lines[i]) == kHeaderV4)) {
    result.hasHeader = true;
    ++i;
  }
  while (i < lines.size()) {
    const std::size_t first = i;
    std::string line(trimmed(lines[i++]));
    if (line.empty()) continue;
    Op op;
    op.line = first + 1;
    op.text = std::string(lines[first]);
    if (line.front() == ';') {
      op.kind = Op::Comment;
    } else if (line.front() == '[') {
      op.kind = Op::BadKey;
      if (line.back() != ']') {
        op.problem = "the key has no closing bracket";
      } else {
        std::string_view inner = std::string_view(line).substr(1, line.size() - 2);
        const bool remove = !inner.empty() && inner.front() == '-';
        if (remove) inner.remove_prefix(1);
        const auto cut = inner.find('\\');
        const auto root = rootFromName(std::string(inner.substr(0, cut)));
        if (!root) {
          op.problem = "unknown root \"" + std::string(inner.substr(0, cut)) + "\"";
        } else {
          op.kind = remove ? Op::DeleteKey : Op::Key;
          op.root = *root;
          op.path = cut == std::string_view::npos ? std::string() : normalizedPath(inner.substr(cut + 1));
        }
      }
    } else if (line.front() == '"' || line.front() == '@') {
      op.kind = Op::SetValue;
      std::size_t at = 0;
      if (line.front() == '@') {
        at = 1;
      } else if (!readQuoted(line, at, op.entry.name)) {
        op.kind = Op::Raw;
        op.problem = "the value name has no closing quote";
      }
      if (op.kind == Op::SetValue) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        if (at >= line.size() || line[at] != '=') {
          op.kind = Op::Raw;
          op.problem = "no \"=\" after the value name";
        } else {
          std::string data = line.substr(at + 1);
          // Hex data continues on the next line after a trailing backslash.
          if (startsWithNoCase(trimmed(data), "hex")) {
            const auto dropTrailingBlanks = [&data] {
              while (!data.empty() && (data.back() == ' ' || data.back() == '\t')) data.pop_back();
            };
            dropTrailingBlanks();
            // A blank line, a key, a value or a comment is never taken as a continuation, so a
            // broken line kept verbatim cannot swallow the line written after it.
            const auto continues = [&lines](std::size_t index) {
              if (index >= lines.size()) return false;
              const auto next = trimmed(lines[index]);
              return !next.empty() && next.front() != '[' && next.front() != '"' && next.front() != '@' &&
                     next.front() != ';';
            };
            while (!data.empty() && data.back() == '\\' && continues(i)) {
              data.pop_back();
              data += trimmed(lines[i]);
              dropTrailingBlanks();
              op.text += "\r\n";
              op.text += lines[i];
              ++i;
            }
          }
          op.problem = readData(data, op);
          if (!op.problem.empty()) op.kind = Op::Raw;
        }
      }
    } else {
      op.kind = Op::Raw;
      op.problem = "neither a key, a value nor a comment";
    }
    result.ops.push_back(std::move(op));
  }
  return result;
}

// Applies parsed lines. Lenient (a root file): what does not parse is kept verbatim. The document
// for a root comes from `docFor` (a root file holds one document for every root it names).
void apply(const std::vector<Op>& ops, const std::function<Document&(Root)>& docFor, Document& loose) {
  Document* doc = nullptr;
  std::optional<std::size_t> current;
  bool verbatim = false;
  const auto keepRaw = [&](const Op& op) {
    if (doc && current) {
      Item item;
      item.raw = true;
      item.rawText = op.text;
      doc->sections[*current].items.push_back(std::move(item));
    } else {
      loose.preamble.push_back(op.text);
    }
  };
  for (const Op& op : ops) {
    switch (op.kind) {
      case Op::Key:
        doc = &docFor(op.root);
        current = doc->ensure(op.root, op.path);
        verbatim = false;
        break;
      case Op::DeleteKey:
        docFor(op.root).removeTree(op.root, op.path);
        doc = nullptr;
        current.reset();
        verbatim = false;
        break;
      case Op::BadKey: {
        Section s;
        s.header = op.text;
        loose.sections.push_back(std::move(s));
        doc = &loose;
        current = loose.sections.size() - 1;
        verbatim = true;
        break;
      }
      case Op::SetValue:
        if (!current || verbatim) keepRaw(op);
        else putEntry(doc->sections[*current], op.entry);
        break;
      case Op::DeleteValue:
        if (!current || verbatim) keepRaw(op);
        else removeEntry(doc->sections[*current], op.entry.name);
        break;
      case Op::Raw:
      case Op::Comment:
        keepRaw(op);
        break;
    }
  }
}

Document parseDocument(std::string_view bytes) {
  Document doc;
  bool broken = false;  // a root file is read leniently: what cannot be decoded is U+FFFD
  const Parsed parsed = parse(decodeRegBytes(bytes, broken));
  apply(parsed.ops, [&doc](Root) -> Document& { return doc; }, doc);
  return doc;
}

// ---------------------------------------------------------------- writing

std::string regQuoted(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  out += '"';
  for (std::size_t i = 0; i < s.size();) {
    const auto stop = std::min(s.find_first_of("\"\\", i), s.size());
    out.append(s.substr(i, stop - i));
    if (stop == s.size()) break;
    out += '\\';
    out += s[stop];
    i = stop + 1;
  }
  out += '"';
  return out;
}

std::string hex2(unsigned v) {
  static constexpr char digits[] = "0123456789abcdef";
  return {digits[(v >> 4) & 0xF], digits[v & 0xF]};
}

void writeEntry(std::string& out, const Entry& e) {
  const std::size_t lineStart = out.size();
  out += e.name.empty() ? std::string("@") : regQuoted(e.name);
  out += '=';
  if (e.textForm) {
    out += regQuoted(e.text);
  } else if (e.type == REG_DWORD && e.bytes.size() == 4) {
    uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(e.bytes[static_cast<std::size_t>(k)]);
    out += "dword:";
    for (int k = 7; k >= 0; --k) out += "0123456789abcdef"[(v >> (4 * k)) & 0xF];
  } else {
    if (e.type == REG_BINARY) {
      out += "hex:";
    } else {
      std::string t;
      for (uint32_t v = e.type; ; v >>= 4) {
        t.insert(t.begin(), "0123456789abcdef"[v & 0xF]);
        if (v < 16) break;
      }
      out += "hex(" + t + "):";
    }
    out.reserve(out.size() + e.bytes.size() * 3 + e.bytes.size() / 24 * 5);
    std::size_t column = out.size() - lineStart;
    for (std::size_t k = 0; k < e.bytes.size(); ++k) {
      out += hex2(static_cast<unsigned char>(e.bytes[k]));
      column += 2;
      if (k + 1 < e.bytes.size()) {
        out += ',';
        ++column;
        if (column >= kWrapColumn) {
          out += "\\\r\n  ";
          column = 2;
        }
      }
    }
  }
  out += "\r\n";
}

std::string keyLine(Root root, const std::string& path) {
  return "[" + rootName(root) + (path.empty() ? "" : "\\" + path) + "]";
}

// Sections in the order of an export: by root, then by path name by name; verbatim ones last.
std::vector<const Section*> ordered(const Document& doc) {
  std::vector<const Section*> out;
  for (const auto& s : doc.sections) out.push_back(&s);
  const auto sortKey = [](const Section& s) {
    std::string k = folded(s.path);
    std::replace(k.begin(), k.end(), '\\', '\x01');
    return k;
  };
  std::stable_sort(out.begin(), out.end(), [&](const Section* a, const Section* b) {
    if (a->root.has_value() != b->root.has_value()) return a->root.has_value();
    if (!a->root) return false;
    if (*a->root != *b->root) return *a->root < *b->root;
    return sortKey(*a) < sortKey(*b);
  });
  return out;
}

std::string header() { return std::string(kHeaderV5) + "\r\n\r\n"; }

// A kept line that ends in a backslash was not continued when it was read; the blank line after it
// keeps it so, whatever line comes next now.
void writeRaw(std::string& out, const std::string& text) {
  out += text;
  out += "\r\n";
  const auto t = trimmed(text);
  if (!t.empty() && t.back() == '\\') out += "\r\n";
}

void writeSection(std::string& out, const Section& s, bool withRaw) {
  out += s.root ? keyLine(*s.root, s.path) : s.header;
  out += "\r\n";
  for (const auto& item : s.items) {
    if (!item.raw) writeEntry(out, item.entry);
    else if (withRaw) writeRaw(out, item.rawText);
  }
  out += "\r\n";
}

std::string documentText(const Document& doc) {
  std::string out = header();
  for (const auto& line : doc.preamble) writeRaw(out, line);
  if (!doc.preamble.empty()) out += "\r\n";
  for (const Section* s : ordered(doc)) writeSection(out, *s, true);
  return out;
}

std::string fileBytes(const Document& doc) { return "\xFF\xFE" + utf8ToUtf16le(documentText(doc)); }

// ---------------------------------------------------------------- files and locks

// Root files and .reg files larger than this are refused before they are read.
constexpr std::uintmax_t kMaxRegFileBytes = kDefaultReadLimit;

// A root's document as its file holds it now; a missing file (or folder) is an empty root. The
// folder is checked by the caller: by the root's lock, or by readRoot.
Document readRootFile(const std::string& folder, Root root) {
  std::string bytes;
  try {
    bytes = readRegularFile(rootFilePath(folder, root), kMaxRegFileBytes);
  } catch (const Error& e) {
    if (e.number() == number(Failure::FileNotFound) || e.number() == number(Failure::PathNotFound)) return {};
    throw;
  }
  return parseDocument(bytes);
}

// The same for a reader that holds no lock.
Document readRoot(const std::string& folder, Root root) {
  checkStoreFolder(folder);
  return readRootFile(folder, root);
}

// A root for reading, after any unfinished import that names it has been completed.
Document loadRoot(const std::string& folder, Root root) {
  settlePendingImport(folder);
  Document doc = readRoot(folder, root);
  if (!importPending(folder, root)) return doc;
  settlePendingImport(folder);
  return readRoot(folder, root);
}

// Locked read-modify-replace of one root's file; `change` answers whether anything changed.
template <class Change>
void modifyRoot(const std::string& folder, Root root, Change&& change) {
  for (;;) {
    settlePendingImport(folder);
    RootLock lock(folder, root);
    // Named by an import that was killed after the lock was free again: complete it first,
    // without this lock, which completing it takes.
    if (importPending(folder, root)) continue;
    Document doc = readRootFile(folder, root);
    if (change(doc)) replaceFileAtomically(rootFilePath(folder, root), fileBytes(doc));
    return;
  }
}

void checkName(const std::string& text, const char* what) {
  if (text.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
    throw makeError(Failure::InvalidArgument, std::string("a registry ") + what + " cannot hold a line break or a zero");
  // Names are written as text in UTF-16; bytes that are no UTF-8 would come back as others.
  if (!isValidUtf8(text))
    throw makeError(Failure::InvalidArgument, std::string("a registry ") + what + " must be UTF-8 text");
}

std::string checkedPath(const std::string& keyPath) {
  checkName(keyPath, "key name");
  return normalizedPath(keyPath);
}

constexpr std::array<Root, 3> kRoots{Root::ClassesRoot, Root::CurrentUser, Root::LocalMachine};

}  // namespace

std::string rootName(Root root) {
  switch (root) {
    case Root::ClassesRoot: return "HKEY_CLASSES_ROOT";
    case Root::CurrentUser: return "HKEY_CURRENT_USER";
    case Root::LocalMachine: return "HKEY_LOCAL_MACHINE";
  }
  return "HKEY_CURRENT_USER";
}

std::optional<Root> rootFromName(const std::string& name) {
  const std::string n = folded(trimmed(name));
  if (n == "hkey_classes_root" || n == "hkcr") return Root::ClassesRoot;
  if (n == "hkey_current_user" || n == "hkcu") return Root::CurrentUser;
  if (n == "hkey_local_machine" || n == "hklm") return Root::LocalMachine;
  return std::nullopt;
}

Store::Store(std::string folder) : m_folder(std::move(folder)) {}

Store Store::standard() { return Store(velmoraHome() + "registry"); }

void Store::createKey(Root root, const std::string& keyPath) {
  const std::string path = checkedPath(keyPath);
  if (keyExists(root, path)) return;
  modifyRoot(m_folder, root, [&](Document& doc) {
    if (doc.keyExists(root, path)) return false;
    doc.ensure(root, path);
    return true;
  });
}

bool Store::keyExists(Root root, const std::string& keyPath) const {
  return loadRoot(m_folder, root).keyExists(root, normalizedPath(keyPath));
}

bool Store::deleteKey(Root root, const std::string& keyPath) {
  const std::string path = checkedPath(keyPath);
  if (path.empty()) throw makeError(Failure::InvalidArgument, "a root key cannot be deleted");
  bool removed = false;
  modifyRoot(m_folder, root, [&](Document& doc) { return removed = doc.removeTree(root, path); });
  return removed;
}

std::optional<Value> Store::queryValue(Root root, const std::string& keyPath, const std::string& name) const {
  Document doc = loadRoot(m_folder, root);
  const auto at = doc.find(root, normalizedPath(keyPath));
  if (!at) return std::nullopt;
  if (const Entry* e = findEntry(doc.sections[*at], name)) return valueOf(*e);
  return std::nullopt;
}

void Store::setValue(Root root, const std::string& keyPath, const std::string& name, const Value& value) {
  const std::string path = checkedPath(keyPath);
  checkName(name, "value name");
  modifyRoot(m_folder, root, [&](Document& doc) {
    putEntry(doc.sections[doc.ensure(root, path)], entryOf(name, value));
    return true;
  });
}

bool Store::deleteValue(Root root, const std::string& keyPath, const std::string& name) {
  const std::string path = checkedPath(keyPath);
  bool removed = false;
  modifyRoot(m_folder, root, [&](Document& doc) {
    const auto at = doc.find(root, path);
    return removed = at && removeEntry(doc.sections[*at], name);
  });
  return removed;
}

std::vector<std::string> Store::subKeys(Root root, const std::string& keyPath) const {
  const Document doc = loadRoot(m_folder, root);
  const std::string path = normalizedPath(keyPath);
  const std::string parent = folded(path);
  std::vector<std::string> names;
  for (const Section* s : ordered(doc)) {
    if (s->root != root || s->path.empty()) continue;
    const auto cut = s->path.rfind('\\');
    const std::string up = cut == std::string::npos ? std::string() : folded(s->path.substr(0, cut));
    if (up == parent) names.push_back(s->path.substr(cut == std::string::npos ? 0 : cut + 1));
  }
  return names;
}

std::vector<std::string> Store::valueNames(Root root, const std::string& keyPath) const {
  const Document doc = loadRoot(m_folder, root);
  std::vector<std::string> names;
  if (const auto at = doc.find(root, normalizedPath(keyPath)))
    for (const auto& item : doc.sections[*at].items)
      if (!item.raw) names.push_back(item.entry.name);
  return names;
}

std::string Store::exportKey(Root root, const std::string& keyPath) const {
  const Document doc = loadRoot(m_folder, root);
  const std::string path = normalizedPath(keyPath);
  if (!doc.keyExists(root, path))
    throw makeError(Failure::FileNotFound, "registry key " + rootName(root) + (path.empty() ? "" : "\\" + path));
  const std::string key = folded(path);
  std::string out = header();
  for (const Section* s : ordered(doc))
    if (s->root == root && Document::isWithin(folded(s->path), key)) writeSection(out, *s, false);
  return out;
}

void Store::importFile(const std::string& path) {
  bool broken = false;
  const Parsed parsed = parse(decodeRegBytes(readRegularFile(path, kMaxRegFileBytes), broken));
  const auto refuse = [&](std::size_t line, const std::string& why) {
    throw makeError(Failure::InvalidArgument,
                    path + (line ? ", line " + std::to_string(line) : std::string()) + ": " + why);
  };
  if (broken) refuse(0, "the UTF-16 text holds a broken character (a lone surrogate or a cut last byte)");
  if (!parsed.hasHeader)
    refuse(0, "not a registry file (no \"Windows Registry Editor Version 5.00\" or \"REGEDIT4\" line)");
  std::set<Root> roots;
  bool inKey = false;
  const auto holdsZero = [](const std::string& name) { return name.find('\0') != std::string::npos; };
  for (const Op& op : parsed.ops) {
    switch (op.kind) {
      case Op::Key:
      case Op::DeleteKey:
        if (op.kind == Op::DeleteKey && op.path.empty()) refuse(op.line, "a root key cannot be deleted");
        if (holdsZero(op.path)) refuse(op.line, "a key name cannot hold a zero character");
        roots.insert(op.root);
        inKey = op.kind == Op::Key;
        break;
      case Op::SetValue:
      case Op::DeleteValue:
        if (!inKey) refuse(op.line, "a value outside a key");
        // As setValue refuses it: the name would reach the registry's callers cut short.
        if (holdsZero(op.entry.name)) refuse(op.line, "a value name cannot hold a zero character");
        break;
      case Op::BadKey:
      case Op::Raw: refuse(op.line, op.problem); break;
      case Op::Comment: break;
    }
  }
  for (;;) {
    settlePendingImport(m_folder);
    // Locks are taken in one fixed order, so two imports cannot wait on each other.
    std::vector<std::unique_ptr<RootLock>> locks;
    bool pending = false;
    for (Root r : kRoots) {
      if (!roots.count(r)) continue;
      locks.push_back(std::make_unique<RootLock>(m_folder, r));
      pending = pending || importPending(m_folder, r);
    }
    if (pending) continue;
    std::map<Root, Document> docs;
    for (Root r : roots) docs[r] = readRootFile(m_folder, r);
    Document loose;
    apply(parsed.ops, [&docs](Root r) -> Document& { return docs[r]; }, loose);
    std::vector<std::pair<Root, std::string>> files;
    for (auto& [r, doc] : docs) files.emplace_back(r, fileBytes(doc));
    // Every root or none: a failure or a kill at any point leaves no mix of old and new roots.
    replaceRootsTogether(m_folder, files);
    return;
  }
}

}  // namespace platform::registry

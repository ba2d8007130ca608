#include "platform/RegistryDocument.h"

// Root files are written as real exports are: UTF-16LE with a byte-order mark, CR LF, the
// "Windows Registry Editor Version 5.00" header. A root file is then itself a .reg file that the
// registry editor of the original platform imports, and one reader serves both.
//
// Reading a root file is lenient: a line that does not parse (a broken value, a key of an unknown
// root, stray text) is kept verbatim in its place and written back on every rewrite, so that a
// rewrite never drops what the file held. Importing a .reg file is strict (Store::importFile):
// it is parsed whole first and refused with a clear Error naming the first bad line.

#include <algorithm>

#include "platform/Unicode.h"

namespace platform::registry::detail {
namespace {

constexpr uint32_t REG_BINARY = 3;
constexpr std::size_t kWrapColumn = 76;  // hex data is wrapped as exports wrap it, near 80 columns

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

// A kept line that ends in a backslash was not continued when it was read; the blank line after it
// keeps it so, whatever line comes next now.
void writeRaw(std::string& out, const std::string& text) {
  out += text;
  out += "\r\n";
  const auto t = trimmed(text);
  if (!t.empty() && t.back() == '\\') out += "\r\n";
}

}  // namespace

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

}  // namespace platform::registry::detail

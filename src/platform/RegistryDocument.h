#pragma once
// A .reg file as a document: its keys, values and kept lines, parsed from text (leniently for a
// root file: what does not parse is kept verbatim) and written back as exports are. Internal to
// the registry stand-in.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/RegistryStore.h"
#include "platform/RegistryText.h"

namespace platform::registry::detail {

/// One value of a key as the file holds it.
struct Entry {
  std::string name;        ///< UTF-8; "" is the key's default value
  uint32_t type = REG_SZ;
  bool textForm = false;   ///< written as "text"; the text is in `text`, else the bytes in `bytes`
  std::string text;
  std::string bytes;
};

/// A value, or lines kept verbatim in their place.
struct Item {
  bool raw = false;
  Entry entry;
  std::string rawText;     ///< the original lines of something that did not parse, CR LF between
};

/// One key and what its lines hold, in file order.
struct Section {
  std::optional<Root> root;  ///< none: a section kept verbatim (bad key line or unknown root)
  std::string path;          ///< names joined by "\", without the root
  std::string header;        ///< the original key line of a verbatim section
  std::vector<Item> items;
};

/// A whole .reg file: its keys, and what did not parse kept verbatim.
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

/// One parsed line (a value continued on further lines included).
struct Op {
  enum Kind { Key, DeleteKey, SetValue, DeleteValue, BadKey, Raw, Comment } kind = Raw;
  Root root = Root::CurrentUser;
  std::string path;
  Entry entry;
  std::string text;    ///< the original lines
  std::size_t line = 0;
  std::string problem; ///< why a Raw or BadKey line did not parse
};

/// A parsed file: whether it began with a header line, and its lines.
struct Parsed {
  bool hasHeader = false;
  std::vector<Op> ops;
};

/// The value of `name` in the section (letter case aside); nullptr when there is none.
Entry* findEntry(Section& s, std::string_view name);
/// Sets a value; one already there keeps the spelling of its name.
void putEntry(Section& s, Entry e);
/// Removes a value; false when there was none.
bool removeEntry(Section& s, std::string_view name);

/// A value as the store hands it out, and the entry that writes it.
Value valueOf(const Entry& e);
Entry entryOf(const std::string& name, const Value& v);

/// The lines of a .reg file's text (decoded already), each parsed or marked with its problem.
Parsed parse(std::string_view text);

/// Applies parsed lines. Lenient (a root file): what does not parse is kept verbatim. The document
/// for a root comes from `docFor` (a root file holds one document for every root it names).
void apply(const std::vector<Op>& ops, const std::function<Document&(Root)>& docFor, Document& loose);

/// A root file's bytes as a document, read leniently.
Document parseDocument(std::string_view bytes);

/// Sections in the order of an export: by root, then by path name by name; verbatim ones last.
std::vector<const Section*> ordered(const Document& doc);

/// The header line of an export and the blank line after it.
std::string header();

/// A section as .reg text; `withRaw`: with the lines kept verbatim in it.
void writeSection(std::string& out, const Section& s, bool withRaw);

/// The document as .reg text (CR LF) and as the bytes of its file (UTF-16LE with its mark).
std::string documentText(const Document& doc);
std::string fileBytes(const Document& doc);

}  // namespace platform::registry::detail

#include "platform/RegistryStore.h"

// The store over the root files: a read completes what an import cut short left first, a write
// is a locked read-modify-replace of one root's file, an import replaces every root it names at
// once. The files' text is RegistryDocument's.

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string_view>

#include "platform/ErrorTable.h"
#include "platform/FileIO.h"
#include "platform/RegistryDocument.h"
#include "platform/RegistryTransaction.h"
#include "platform/Unicode.h"
#include "platform/VelmoraHome.h"

namespace platform::registry {
namespace {

using namespace detail;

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

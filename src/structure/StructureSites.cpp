#include "structure/StructureSites.h"

#include <GraphMol/GraphMol.h>
#include <GraphMol/MolOps.h>
#include <GraphMol/PeriodicTable.h>
#include <GraphMol/FileParsers/FileParserUtils.h>
#include <GraphMol/FileParsers/FileParsers.h>
#include <GraphMol/SmilesParse/SmilesParse.h>
#include <GraphMol/Substruct/SubstructMatch.h>
#include <RDGeneral/RDLog.h>
#include <RDGeneral/StreamOps.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <exception>
#include <functional>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>
#include <algorithm>

#include "chemistry/MoleculeFormula.h"
#include "platform/ErrorTable.h"

namespace structure {
namespace {

constexpr int kCutAtomMap = 1;   // the atom whose side the reaction takes away
constexpr int kKeptAtomMap = 2;  // its neighbour across the cut bond

// RDKit says why a text is no structure on its error log (and throws only for some causes):
// while one parse runs, both logs write into this object, so the reason reaches our message
// instead of standard error.
class LogCapture {
 public:
  LogCapture() : m_error(rdErrorLog), m_warning(rdWarningLog) {
    rdErrorLog = std::make_shared<boost::logging::rdLogger>(&m_text);
    rdWarningLog = std::make_shared<boost::logging::rdLogger>(&m_text);
  }
  ~LogCapture() {
    rdErrorLog = m_error;
    rdWarningLog = m_warning;
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  /// The first line RDKit logged, without its "[hh:mm:ss] " time stamp.
  std::string firstLine() const {
    std::istringstream lines(m_text.str());
    std::string line;
    while (std::getline(lines, line)) {
      if (line.size() > 11 && line[0] == '[' && line[9] == ']') line.erase(0, 11);
      if (!line.empty()) return line;
    }
    return {};
  }

 private:
  std::ostringstream m_text;  // outlives the loggers that point at it: they go in the destructor body
  RDLogger m_error;
  RDLogger m_warning;
};

platform::Error unreadable(const std::string& what, const std::string& reason) {
  return platform::Error(platform::number(platform::Failure::InvalidArgument),
                         what + " could not be read" + (reason.empty() ? std::string(".") : ": " + reason));
}

template <class Parse>
std::unique_ptr<RDKit::ROMol> parse(const std::string& what, Parse&& parseText) {
  LogCapture log;
  std::unique_ptr<RDKit::ROMol> mol;
  try {
    mol.reset(parseText());
  } catch (const platform::Error&) {
    throw;  // a refusal of ours, worded already
  } catch (const std::exception& e) {
    throw unreadable(what, e.what());
  }
  if (!mol) throw unreadable(what, log.firstLine());
  return mol;
}

void checkAtomCount(const std::string& what, unsigned int atoms, const char* verb) {
  if (atoms > kMaxAtoms)
    throw unreadable(what, std::string("it ") + verb + " " + std::to_string(atoms) + " atoms, more than the " +
                               std::to_string(kMaxAtoms) + " a structure may have");
}

// The SMILES's atoms are counted without RDKit's clean-up (its stereo perception), so that a
// structure too large is refused before the step whose time grows with its size the most.
void checkSmilesSize(const std::string& smiles) {
  RDKit::SmilesParserParams counting;
  counting.sanitize = false;
  counting.removeHs = false;
  counting.skipCleanup = true;
  const std::unique_ptr<RDKit::RWMol> mol(RDKit::SmilesToMol(smiles, counting));
  if (mol) checkAtomCount("the SMILES", mol->getNumAtoms(), "holds");
}

// RDKit's V3000 reader sizes its tables by the counts a block declares before it reads what they
// count: the COUNTS line's atoms, bonds and groups, and every "=(N ...)" list (a collection's
// ATOMS=(100000000 1) took 1.6 GB). So each count is read here, from the text alone, and one
// above what a structure of kMaxAtoms atoms can need refuses the block before RDKit sees it.
// Counts that do not read as numbers are left to the reader, which refuses them itself.
constexpr unsigned long long kMaxListed = 2ull * kMaxAtoms;  // bonds, groups, list entries

/// The whole number at the start of `text` (digits only; capped just above any limit), if any.
std::optional<unsigned long long> leadingCount(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i == text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
  unsigned long long n = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
    n = std::min(n * 10 + static_cast<unsigned>(text[i] - '0'), 1ull << 40);
  return n;
}

/// The V3000 lines of a block, continuations ("-" at a line's end) joined, in upper case.
std::vector<std::string> v3000Lines(const std::string& molBlock) {
  constexpr std::string_view kPrefix = "M  V30 ";
  std::vector<std::string> lines;
  std::istringstream in(molBlock);
  bool continued = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.compare(0, kPrefix.size(), kPrefix) != 0) {
      continued = false;
      continue;
    }
    std::string body = line.substr(kPrefix.size());
    for (char& c : body) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const bool continues = !body.empty() && body.back() == '-';
    if (continues) body.pop_back();
    if (continued) lines.back() += body;
    else lines.push_back(std::move(body));
    continued = continues;
  }
  return lines;
}

void checkDeclaredCounts(const std::string& molBlock) {
  for (const std::string& line : v3000Lines(molBlock)) {
    if (line.starts_with("COUNTS ")) {
      // Atoms, then bonds, groups and 3D constraints.
      std::istringstream fields(line.substr(7));
      std::string field;
      for (int i = 0; i < 4 && fields >> field; ++i) {
        const auto n = leadingCount(field);
        if (!n) continue;
        if (i == 0) checkAtomCount("the molfile", static_cast<unsigned int>(std::min<unsigned long long>(*n, ~0u)), "declares");
        else if (*n > kMaxListed)
          throw unreadable("the molfile", "its COUNTS line declares " + std::to_string(*n) + " " +
                                              (i == 1 ? "bonds" : i == 2 ? "groups" : "constraints") +
                                              ", more than a structure of at most " + std::to_string(kMaxAtoms) +
                                              " atoms may have");
      }
    }
    for (std::size_t at = line.find("=("); at != std::string::npos; at = line.find("=(", at + 2)) {
      if (const auto n = leadingCount(std::string_view(line).substr(at + 2)); n && *n > kMaxListed) {
        const std::size_t key = line.find_last_of(" \t", at);
        const std::string name = line.substr(key == std::string::npos ? 0 : key + 1, at - (key == std::string::npos ? 0 : key + 1));
        throw unreadable("the molfile", "its " + name + " list declares " + std::to_string(*n) +
                                            " entries, more than a structure of at most " + std::to_string(kMaxAtoms) +
                                            " atoms may have");
      }
    }
  }
}

bool writeAll(int fd, const std::string& text) {
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::string readAll(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return text;
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

// RDKit's molfile reader loses what it has read when a text fails part way in most of the ways
// it can (an unknown element, a bond of an unknown kind or to an atom not there): only its own
// parse errors free it. So a molfile is read first in a child process, which takes any such loss
// (or a crash) with it and reports the failure; the text is read here once it has read there.
// Without a child (no process to spare) the text is read here directly.
std::atomic<bool> g_readInChild{true};

void readFirstInChild(const std::string& what, const std::function<void()>& read) {
  if (!g_readInChild) return;
  (void)RDKit::PeriodicTable::getTable();  // built on first use: once here, not in every child
  int pipeEnds[2];
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return;
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    return;
  }
  if (child == 0) {
    ::close(pipeEnds[0]);
    int status = 0;
    try {
      read();
    } catch (const platform::Error& e) {
      status = writeAll(pipeEnds[1], e.description()) ? 1 : 2;
    } catch (...) {
      status = 2;
    }
    ::_exit(status);  // nothing of the parent's (buffers, exit handlers) runs twice
  }
  ::close(pipeEnds[1]);
  const std::string failure = readAll(pipeEnds[0]);
  ::close(pipeEnds[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 1)
    throw platform::Error(platform::number(platform::Failure::InvalidArgument), failure);
  throw unreadable(what, WIFSIGNALED(status) ? "RDKit stopped on it (signal " + std::to_string(WTERMSIG(status)) + ")"
                                             : std::string("RDKit stopped on it"));
}

std::unique_ptr<RDKit::ROMol> readMolBlock(const std::string& molBlock) {
  auto mol = parse("the molfile", [&] { return RDKit::MolBlockToMol(molBlock); });
  if (mol->getNumAtoms() == 0) throw unreadable("the molfile", "it holds no atom");
  return mol;
}

}  // namespace

std::string HillFormula(const ElementCounts& counts) {
  std::vector<std::pair<std::string_view, int64_t>> terms;
  for (const auto& [symbol, n] : counts)
    if (n > 0) terms.emplace_back(symbol, n);
  return chemistry::hillFormula(std::move(terms));
}

struct Molecule::Impl {
  std::unique_ptr<RDKit::ROMol> mol;
};

Molecule::Molecule(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
Molecule::Molecule(Molecule&&) noexcept = default;
Molecule& Molecule::operator=(Molecule&&) noexcept = default;
Molecule::~Molecule() = default;

Molecule Molecule::FromSmiles(const std::string& smiles) {
  auto impl = std::make_unique<Impl>();
  impl->mol = parse("the SMILES", [&] {
    checkSmilesSize(smiles);
    return RDKit::SmilesToMol(smiles);
  });
  if (impl->mol->getNumAtoms() == 0) throw unreadable("the SMILES", "it holds no atom");
  return Molecule(std::move(impl));
}

void readMolfilesInProcess(bool inProcess) noexcept { g_readInChild = !inProcess; }

Molecule Molecule::FromMolBlock(const std::string& molBlock) {
  checkDeclaredCounts(molBlock);
  readFirstInChild("the molfile", [&] { (void)readMolBlock(molBlock); });
  auto impl = std::make_unique<Impl>();
  impl->mol = readMolBlock(molBlock);
  return Molecule(std::move(impl));
}

int Molecule::HeavyAtomCount() const {
  int n = 0;
  for (const auto* atom : m_impl->mol->atoms()) n += atom->getAtomicNum() > 1 ? 1 : 0;
  return n;
}

namespace {
void addAtom(ElementCounts& counts, const RDKit::Atom& atom) {
  ++counts[atom.getSymbol()];
  if (const unsigned h = atom.getTotalNumHs(); h > 0) counts["H"] += static_cast<int>(h);
}
}  // namespace

ElementCounts Molecule::Elements() const {
  ElementCounts counts;
  for (const auto* atom : m_impl->mol->atoms()) addAtom(counts, *atom);
  return counts;
}

std::vector<StructureFragment> Molecule::Fragments() const {
  const RDKit::ROMol& mol = *m_impl->mol;
  std::vector<int> fragmentOf;
  const unsigned count = RDKit::MolOps::getMolFrags(mol, fragmentOf);
  std::vector<StructureFragment> fragments(count);
  for (const auto* atom : mol.atoms()) {
    StructureFragment& f = fragments.at(static_cast<std::size_t>(fragmentOf.at(atom->getIdx())));
    addAtom(f.elements, *atom);
    f.heavyAtoms += atom->getAtomicNum() > 1 ? 1 : 0;
    f.charge += atom->getFormalCharge();
    // A formula names elements only: an isotope's mass or a query atom has no symbol in it.
    if (f.unwritable.empty() && (atom->getIsotope() != 0 || atom->getAtomicNum() == 0))
      f.unwritable = "[" + (atom->getIsotope() != 0 ? std::to_string(atom->getIsotope()) : std::string()) +
                     atom->getSymbol() + "]";
  }
  return fragments;
}

MoleculeGraph Molecule::Graph() const {
  const RDKit::ROMol& mol = *m_impl->mol;
  MoleculeGraph graph;
  graph.atoms.resize(mol.getNumAtoms());
  graph.atomBonds.resize(mol.getNumAtoms());
  const RDKit::RingInfo& rings = *mol.getRingInfo();
  for (const auto* atom : mol.atoms()) {
    GraphAtom& a = graph.atoms[atom->getIdx()];
    a.element = atom->getAtomicNum();
    a.hydrogens = static_cast<int>(atom->getTotalNumHs(true));  // explicit neighbours counted here
    a.charge = atom->getFormalCharge();
    a.aromatic = atom->getIsAromatic();
    a.inRing = rings.numAtomRings(atom->getIdx()) > 0;
  }
  std::vector<int> graphBond(mol.getNumBonds(), -1);  // RDKit's bond index -> graph.bonds
  for (const auto* bond : mol.bonds()) {
    const auto a = static_cast<int>(bond->getBeginAtomIdx()), b = static_cast<int>(bond->getEndAtomIdx());
    if (graph.atoms[a].element == 1 || graph.atoms[b].element == 1) continue;
    int order = 1;
    if (bond->getIsAromatic()) order = 4;
    else if (bond->getBondType() == RDKit::Bond::DOUBLE) order = 2;
    else if (bond->getBondType() == RDKit::Bond::TRIPLE) order = 3;
    graph.atomBonds[a].push_back(static_cast<int>(graph.bonds.size()));
    graph.atomBonds[b].push_back(static_cast<int>(graph.bonds.size()));
    graph.bonds.push_back({a, b, order, rings.numBondRings(bond->getIdx()) > 0});
    graphBond[bond->getIdx()] = static_cast<int>(graph.bonds.size()) - 1;
  }
  // Aromatic bonds that open in the collision cell as a chain's do.
  for (std::size_t k = 0; k < rings.bondRings().size(); ++k) {
    const auto& ring = rings.bondRings()[k];
    bool aromatic = true, opens = false;  // a cross-conjugating C=O, or three nitrogens
    for (const int b : ring) aromatic = aromatic && mol.getBondWithIdx(static_cast<unsigned>(b))->getIsAromatic();
    for (const int i : rings.atomRings()[k]) {
      const RDKit::Atom* atom = mol.getAtomWithIdx(static_cast<unsigned>(i));
      for (const auto* exo : mol.atomBonds(atom))
        opens = opens || (exo->getBondType() == RDKit::Bond::DOUBLE && !exo->getIsAromatic() &&
                          exo->getOtherAtom(atom)->getAtomicNum() == 8 && rings.numBondRings(exo->getIdx()) == 0);
    }
    // An azole with three or more nitrogens (a triazole, a tetrazole) loses N2 or HN3 (a sartan's
    // tetrazole, 235 -> 207; benzotriazole 120 -> 92).
    int nitrogens = 0;
    for (const int i : rings.atomRings()[k]) nitrogens += mol.getAtomWithIdx(static_cast<unsigned>(i))->getAtomicNum() == 7;
    opens = opens || (ring.size() == 5 && nitrogens >= 3);
    if (!aromatic || !opens) continue;
    for (const int b : ring)
      if (rings.numBondRings(static_cast<unsigned>(b)) == 1 && graphBond[static_cast<std::size_t>(b)] >= 0)
        graph.bonds[static_cast<std::size_t>(graphBond[static_cast<std::size_t>(b)])].opens = true;
  }
  return graph;
}

struct SitePattern::Impl {
  std::unique_ptr<RDKit::ROMol> query;
  int cutIndex = -1;   // query atom mapped :1
  int keptIndex = -1;  // query atom mapped :2
};

SitePattern::SitePattern(const std::string& smarts) : m_impl(std::make_unique<Impl>()) {
  m_impl->query = parse("the site pattern " + smarts, [&] { return RDKit::SmartsToMol(smarts); });
  for (const auto* atom : m_impl->query->atoms()) {
    if (atom->getAtomMapNum() == kCutAtomMap) m_impl->cutIndex = static_cast<int>(atom->getIdx());
    if (atom->getAtomMapNum() == kKeptAtomMap) m_impl->keptIndex = static_cast<int>(atom->getIdx());
  }
}
SitePattern::SitePattern(SitePattern&&) noexcept = default;
SitePattern& SitePattern::operator=(SitePattern&&) noexcept = default;
SitePattern::~SitePattern() = default;

int SitePattern::CountSites(const Molecule& molecule) const {
  std::vector<RDKit::MatchVectType> matches;
  return static_cast<int>(RDKit::SubstructMatch(*molecule.m_impl->mol, *m_impl->query, matches, true));
}

std::vector<std::vector<int>> SitePattern::Sites(const Molecule& molecule) const {
  std::vector<RDKit::MatchVectType> matches;
  RDKit::SubstructMatch(*molecule.m_impl->mol, *m_impl->query, matches, true);
  std::vector<std::vector<int>> sites;
  sites.reserve(matches.size());
  for (const auto& match : matches) {
    std::vector<int> atoms(match.size());
    for (const auto& [queryAtom, molAtom] : match) atoms[static_cast<std::size_t>(queryAtom)] = molAtom;
    sites.push_back(std::move(atoms));
  }
  return sites;
}

std::vector<std::optional<SitePattern::CutParts>> SitePattern::CutOffParts(const Molecule& molecule) const {
  if (m_impl->cutIndex < 0 || m_impl->keptIndex < 0)
    throw platform::makeError(platform::Failure::InvalidArgument, "the site pattern maps no atoms 1 and 2 to cut between");
  const RDKit::ROMol& mol = *molecule.m_impl->mol;
  std::vector<RDKit::MatchVectType> matches;
  RDKit::SubstructMatch(mol, *m_impl->query, matches, true);
  std::vector<std::optional<CutParts>> parts;
  parts.reserve(matches.size());
  std::vector<char> seen(mol.getNumAtoms(), 0);
  // The atoms reached from `from` without crossing the cut bond to `other`.
  auto side = [&](unsigned from, unsigned other) {
    std::fill(seen.begin(), seen.end(), 0);
    std::vector<unsigned> stack{from};
    seen[from] = 1;
    seen[other] = 1;
    ElementCounts counts;
    while (!stack.empty()) {
      const unsigned at = stack.back();
      stack.pop_back();
      const RDKit::Atom* atom = mol.getAtomWithIdx(at);
      addAtom(counts, *atom);
      for (const auto* neighbor : mol.atomNeighbors(atom)) {
        const unsigned next = neighbor->getIdx();
        if (!seen[next]) {
          seen[next] = 1;
          stack.push_back(next);
        }
      }
    }
    return counts;
  };
  for (const auto& match : matches) {
    unsigned cut = 0, kept = 0;
    for (const auto& [queryAtom, molAtom] : match) {
      if (queryAtom == m_impl->cutIndex) cut = static_cast<unsigned>(molAtom);
      if (queryAtom == m_impl->keptIndex) kept = static_cast<unsigned>(molAtom);
    }
    const RDKit::Bond* bond = mol.getBondBetweenAtoms(cut, kept);
    if (!bond || mol.getRingInfo()->numBondRings(bond->getIdx()) > 0) {
      parts.emplace_back();
      continue;
    }
    parts.push_back(CutParts{side(cut, kept), side(kept, cut)});
  }
  return parts;
}

}  // namespace structure

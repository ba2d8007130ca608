#include "structure/StructureSites.h"

#include <GraphMol/FileParsers/FileParsers.h>
#include <GraphMol/GraphMol.h>
#include <GraphMol/SmilesParse/SmilesParse.h>
#include <GraphMol/Substruct/SubstructMatch.h>
#include <RDGeneral/RDLog.h>

#include <exception>
#include <sstream>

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
  } catch (const std::exception& e) {
    throw unreadable(what, e.what());
  }
  if (!mol) throw unreadable(what, log.firstLine());
  return mol;
}

}  // namespace

std::string HillFormula(const ElementCounts& counts) {
  auto term = [](const std::string& symbol, int n) { return n == 1 ? symbol : symbol + std::to_string(n); };
  std::string out;
  const bool carbon = counts.count("C") && counts.at("C") > 0;
  if (carbon) {
    out += term("C", counts.at("C"));
    if (auto h = counts.find("H"); h != counts.end() && h->second > 0) out += term("H", h->second);
  }
  for (const auto& [symbol, n] : counts) {
    if (n <= 0 || (carbon && (symbol == "C" || symbol == "H"))) continue;
    out += term(symbol, n);
  }
  return out;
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
  impl->mol = parse("the SMILES", [&] { return RDKit::SmilesToMol(smiles); });
  if (impl->mol->getNumAtoms() == 0) throw unreadable("the SMILES", "it holds no atom");
  return Molecule(std::move(impl));
}

Molecule Molecule::FromMolBlock(const std::string& molBlock) {
  auto impl = std::make_unique<Impl>();
  impl->mol = parse("the molfile", [&] { return RDKit::MolBlockToMol(molBlock); });
  if (impl->mol->getNumAtoms() == 0) throw unreadable("the molfile", "it holds no atom");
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

std::vector<std::optional<ElementCounts>> SitePattern::CutOffParts(const Molecule& molecule) const {
  if (m_impl->cutIndex < 0 || m_impl->keptIndex < 0)
    throw platform::makeError(platform::Failure::InvalidArgument, "the site pattern maps no atoms 1 and 2 to cut between");
  const RDKit::ROMol& mol = *molecule.m_impl->mol;
  std::vector<RDKit::MatchVectType> matches;
  RDKit::SubstructMatch(mol, *m_impl->query, matches, true);
  std::vector<std::optional<ElementCounts>> parts;
  parts.reserve(matches.size());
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
    // The atoms reached from the cut atom without crossing the cut bond.
    std::vector<char> seen(mol.getNumAtoms(), 0);
    std::vector<unsigned> stack{cut};
    seen[cut] = 1;
    seen[kept] = 1;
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
    parts.emplace_back(std::move(counts));
  }
  return parts;
}

}  // namespace structure

// Text that is no structure, or too large a one, is refused with the layer's message, and a
// refused molfile keeps nothing of what RDKit read of it; a structure of the most atoms allowed reads.

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstddef>

#include <string>
#include <vector>

#include "platform/Error.h"
#include "structure/StructureSites.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of live heap bytes (GCC installs no header of it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace structure {
namespace {

/// Bytes the program holds on the heap now. AddressSanitizer keeps a heap of its own, which
/// mallinfo2 does not see: ask it instead.
std::size_t heapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

std::string v2000(const std::string& atomsAndBonds, const std::string& counts) {
  return "x\n  test\n\n" + counts + "  0  0  0  0  0  0  0  0999 V2000\n" + atomsAndBonds + "M  END\n";
}
const std::string kCarbon = "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n";
const std::string kOxygen = "    1.5000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n";

std::string v3000(const std::string& counts, const std::string& atoms, const std::string& bonds = {}) {
  return "x\n  test\n\n  0  0  0     0  0            999 V3000\nM  V30 BEGIN CTAB\nM  V30 COUNTS " + counts +
         "\nM  V30 BEGIN ATOM\n" + atoms + "M  V30 END ATOM\n" +
         (bonds.empty() ? "" : "M  V30 BEGIN BOND\n" + bonds + "M  V30 END BOND\n") + "M  V30 END CTAB\nM  END\n";
}

/// One carbon and a collection of `members` after it.
std::string withCollection(const std::string& members) {
  std::string text = v3000("1 0 0 0 0", "M  V30 1 C 0 0 0 0\n");
  const std::string collection = "M  V30 BEGIN COLLECTION\nM  V30 " + members + "\nM  V30 END COLLECTION\n";
  return text.insert(text.find("M  V30 END CTAB"), collection);
}

struct Refused {
  const char* what;
  std::string text;
  bool molfile;
  std::string reason;
};

// RDKit fails these with errors other than its own parse errors: its reader lost the molecule.
const std::vector<Refused>& lostByRDKit() {
  static const std::vector<Refused> cases = {
      {"V3000 atom of an unknown element", v3000("1 0 0 0 0", "M  V30 1 Xx 0 0 0 0\n"), true,
       "Element 'Xx' not found"},
      {"V2000 bond to an atom not there", v2000(kCarbon + kOxygen + "  1  5  1  0\n", "  2  1"), true,
       "getEndAtomIdx"},
      {"V3000 bond with a property that is no KEY=VALUE",
       v3000("2 1 0 0 0", "M  V30 1 C 0 0 0 0\nM  V30 2 O 1.5 0 0 0\n", "M  V30 1 1 1 2 3\n"), true,
       "bad bond property"},
      {"V2000 charge on an atom not there", v2000(kCarbon + kOxygen + "  1  2  1  0\nM  CHG  1   7   1\n", "  2  1"),
       true, "idx"},
  };
  return cases;
}

void expectRefused(const Refused& c) {
  SCOPED_TRACE(c.what);
  try {
    (void)(c.molfile ? Molecule::FromMolBlock(c.text) : Molecule::FromSmiles(c.text));
    ADD_FAILURE() << "read";
  } catch (const platform::Error& e) {
    const std::string prefix = c.molfile ? "the molfile could not be read: " : "the SMILES could not be read: ";
    EXPECT_EQ(e.description().rfind(prefix, 0), 0u) << e.description();
    EXPECT_NE(e.description().find(c.reason), std::string::npos) << e.description();
  }
}

TEST(Molecule, TextThatIsNoStructureOrTooLargeAOneIsRefused) {
  const std::string more = std::to_string(kMaxAtoms + 1);
  const std::vector<Refused> tooLarge = {
      // RDKit's clean-up of a long chain takes time with the cube of its length.
      {"a chain one atom too long", std::string(kMaxAtoms + 1, 'C'), false,
       "it holds " + more + " atoms, more than the 1000 a structure may have"},
      // The declared count is allocated before any atom is read.
      {"V3000 declaring too many atoms", v3000(more + " 0 0 0 0", "M  V30 1 C 0 0 0 0\n"), true,
       "it declares " + more + " atoms"},
      {"V3000 declaring four billion atoms", v3000("4000000000 0", "M  V30 1 C 0 0 0 0\n"), true,
       "it declares 4000000000 atoms"},
      // Every other count the reader sizes its tables by.
      {"V3000 declaring too many bonds", v3000("1 5000 0 0 0", "M  V30 1 C 0 0 0 0\n"), true,
       "its COUNTS line declares 5000 bonds"},
      {"V3000 collection of a hundred million atoms", withCollection("MDLV30/STEABS ATOMS=(100000000 1)"), true,
       "its ATOMS list declares 100000000 entries"},
      {"V3000 list cut over a continued line", withCollection("MDLV30/STEABS ATOMS=(1000-\nM  V30 0000 1)"), true,
       "its ATOMS list declares 10000000 entries"},
      {"V3000 bond to a billion end points",
       v3000("2 1 0 0 0", "M  V30 1 C 0 0 0 0\nM  V30 2 O 1.5 0 0 0\n", "M  V30 1 1 1 2 ENDPTS=(1000000000 1 2)\n"),
       true, "its ENDPTS list declares 1000000000 entries"},
  };
  for (const auto& c : tooLarge) expectRefused(c);
  for (const auto& c : lostByRDKit()) expectRefused(c);

  // The most atoms allowed: rings in a row (read quickly, unlike one long chain), and a tail.
  std::string rings;
  for (unsigned i = 0; i < kMaxAtoms / 6; ++i) rings += "c1ccccc1";
  rings += std::string(kMaxAtoms % 6, 'C');
  EXPECT_EQ(Molecule::FromSmiles(rings).HeavyAtomCount(), static_cast<int>(kMaxAtoms));
  // A collection within the limit reads.
  EXPECT_EQ(Molecule::FromMolBlock(withCollection("MDLV30/STEABS ATOMS=(1 1)")).HeavyAtomCount(), 1);
}

TEST(Molecule, ARefusedMolfileKeepsNothingOfWhatRDKitRead) {
  for (const auto& c : lostByRDKit()) {
    SCOPED_TRACE(c.what);
    auto attempt = [&] {
      try {
        (void)Molecule::FromMolBlock(c.text);
      } catch (const platform::Error&) {
      }
    };
    attempt();  // RDKit's tables, made on first use
    const std::size_t before = heapInUse();
    for (int i = 0; i < 20; ++i) attempt();  // RDKit lost 130 bytes to 2 KB each time
    EXPECT_LT(heapInUse(), before + 1024);
  }
}

}  // namespace
}  // namespace structure

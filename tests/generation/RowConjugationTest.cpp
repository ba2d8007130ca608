// Which rows are conjugates, read from their formula change, and what their intermediate keeps.

#include "generation/RowConjugation.h"

#include <gtest/gtest.h>

namespace {

TEST(RowConjugation, ConjugatesAreReadFromTheRowsChange) {
  struct Case {
    const char* count;
    const char* formula;
    const char* conjugate;  ///< nullptr: no conjugate
    const char* rest;       ///< the intermediate's change, as ChangeText writes it
    std::size_t losses;
  };
  const Case cases[] = {
      {"1", "C6H8O6", "glucuronide", "", 1},
      {"1", "C6O6H8O", "glucuronide", "+ O", 1},           // hydroxylation, then glucuronidation
      {"1", "C6H8O6-CH2", "glucuronide", "- CH2", 1},      // O-demethylation, then glucuronidation
      {"2", "C6H8O6", "glucuronide", "+ C6H8O6", 1},       // a bis-glucuronide loses one
      {"1", "SO3", "sulfate", "", 1},
      {"1", "SO4", "sulfate", "+ O", 1},
      {"1", "C6H10O5", "glucoside", "", 1},
      {"1", "C6H10O6", "glucuronide", "+ H2", 1},          // a reduction beside, before a glucoside + O
      {"1", "C6H10O5-CH2", "glucoside", "- CH2", 1},
      {"1", "C10H17N3O6S", "glutathione conjugate", "", 2},  // pyroglutamate and the whole GSH
      {"1", "C10H15N3O6S", "glutathione conjugate", "", 1},
      {"1", "C10H17N3O7S", "glutathione conjugate", "+ O", 2},  // at an epoxide
      {"1", "C5H7NO3S", "N-acetylcysteine conjugate", "", 1},
      {"1", "C2H3NO", "glycine conjugate", "", 1},
      {"1", "C2H5NO2S", "taurine conjugate", "", 1},
      {"1", "O", nullptr, "", 0},
      {"2", "O", nullptr, "", 0},
      {"-1", "CH2", nullptr, "", 0},
      {"1", "C2H2O", nullptr, "", 0},      // acetylation
      {"1", "O2-H2", nullptr, "", 0},      // to the acid
      {"-1", "C6H8O6", nullptr, "", 0},    // a loss of the group is no conjugate
      {"one", "C6H8O6", nullptr, "", 0},
      {"1", "Xq", nullptr, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.count) + " x " + c.formula);
    const auto got = orvalis::ConjugationOf(c.count, c.formula);
    if (!c.conjugate) {
      EXPECT_FALSE(got) << got->conjugate;
      continue;
    }
    ASSERT_TRUE(got);
    EXPECT_EQ(got->conjugate, c.conjugate);
    EXPECT_EQ(orvalis::ChangeText(got->rest), c.rest);
    EXPECT_EQ(got->losses.size(), c.losses);
  }
}

}  // namespace

#include "export/OpenMsTsv.h"

#include <gtest/gtest.h>

#include <sstream>

#include "ExportFixture.h"

namespace {

class OpenMsTsvTest : public exporttest::ExportFixture {
 protected:
  /// Lines split at TABs, as OpenMS splits them.
  static std::vector<std::vector<std::string>> table(const std::string& tsv) {
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(tsv);
    for (std::string line; std::getline(in, line);) {
      std::vector<std::string> fields;
      std::size_t start = 0;
      for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        fields.push_back(line.substr(start, tab - start));
      fields.push_back(line.substr(start));
      lines.push_back(fields);
    }
    return lines;
  }
  static std::size_t column(const std::vector<std::string>& header, const std::string& name) {
    return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin());
  }
};

TEST_F(OpenMsTsvTest, EveryLineHasTheHeadersFieldsAndNoRetentionTime) {
  // TABs and line ends in names would break lines; OpenMS refuses an empty retention time.
  writeTransformations({row("1", "O", "15.995", "oxidation")});
  prefs->NewMethod("Drug\tA\r\nB");
  const auto t = table(orvalis::TransitionsAsOpenMs(list()));
  ASSERT_EQ(t.size(), 1u + 6u);
  const auto& header = t[0];
  const std::size_t rt = column(header, "NormalizedRetentionTime"), name = column(header, "CompoundName");
  ASSERT_LT(rt, header.size());
  for (std::size_t i = 1; i < t.size(); ++i) {
    ASSERT_EQ(t[i].size(), header.size()) << "line " << i + 1;
    EXPECT_EQ(t[i][rt], "-1");
  }
  EXPECT_EQ(t[2][name], "Drug A  B + oxidation");
  EXPECT_EQ(column(header, "SumFormula"), header.size());  // nobody knows a formula yet
}

TEST_F(OpenMsTsvTest, FormulaAndAdductAppearWhenARowKnowsThem) {
  auto l = list(true);
  l.rows[0].formula = "C24H28N2O5";
  l.rows[0].adduct = "[M+H]+";
  const auto t = table(orvalis::TransitionsAsOpenMs(l));
  const auto& header = t[0];
  ASSERT_LT(column(header, "SumFormula"), header.size());
  ASSERT_LT(column(header, "Adducts"), header.size());
  EXPECT_EQ(t[1][column(header, "SumFormula")], "C24H28N2O5");
  EXPECT_EQ(t[1][column(header, "Adducts")], "[M+H]+");
  EXPECT_EQ(t[1][column(header, "TransitionGroupId")], "Drug_M_H");  // one ion of the drug
  EXPECT_EQ(t[1][column(header, "CollisionEnergy")], "");           // an inclusion entry has none
}

}  // namespace

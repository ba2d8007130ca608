#include "export/TransitionFormat.h"

#include <gtest/gtest.h>

#include <sstream>

#include "ExportFixture.h"

namespace {

using orvalis::TransitionFormat;

TEST(TransitionFormatTest, AFilesExtensionNamesItsFormat) {
  const std::vector<std::pair<std::string, std::optional<TransitionFormat>>> cases = {
      {"list.tsv", TransitionFormat::Tsv},        {"/a/b/list.TSV", TransitionFormat::Tsv},
      {"list.csv", TransitionFormat::Skyline},    {"list.TraML", TransitionFormat::TraML},
      {"list.traml", TransitionFormat::TraML},    {"map.SVG", TransitionFormat::Svg},
      {"list.txt", std::nullopt},
      {"list", std::nullopt},                     {".csv", std::nullopt},
      {"/folder.csv/list", std::nullopt},         {"list.csv.bak", std::nullopt}};
  for (const auto& [path, format] : cases) EXPECT_EQ(orvalis::TransitionFormatOfFile(path), format) << path;
}

TEST(TransitionFormatTest, EachNameWritesItsOwnFormat) {
  orvalis::TransitionList list;
  list.name = "Drug";
  const std::vector<std::pair<std::string, std::string>> starts = {
      {"tsv", "Method\t"}, {"skyline", "Molecule List Name,"}, {"openms", "PrecursorMz\t"}, {"traml", "<?xml"},
      {"svg", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg "}};
  EXPECT_EQ(orvalis::TransitionFormatNames().size(), starts.size());
  for (const auto& [name, start] : starts) {
    const auto format = orvalis::TransitionFormatNamed(name);
    ASSERT_TRUE(format) << name;
    EXPECT_EQ(orvalis::WriteTransitions(list, *format).rfind(start, 0), 0u) << name;
  }
  EXPECT_EQ(orvalis::TransitionFormatNamed("TSV"), std::nullopt);
}

}  // namespace

namespace {

// A run's rows are written as they are made, a held list from its rows: both ways must give the
// same bytes in every format, in every kind of run.
class StreamedFormatTest : public exporttest::ExportFixture {};

TEST_F(StreamedFormatTest, ARunsRowsGiveTheBytesOfItsListHeldWhole) {
  writeTransformations({row("1", "O", "15.995", "oxidation"), row("-1", "O", "-15.995", "oxidation"),
                        row("1", "C6H8O6", "176.032", "glucuronidation, \"ring\"")});
  orvalis::GenerationOptions chemistry;
  chemistry.parentFormula = chemistry::MoleculeFormula::parse("C14H11Cl2NO2");
  chemistry.adduct = chemistry::Adduct::parse("[M-H]-");
  chemistry.charge = -1;
  chemistry.productCharge = -1;
  chemistry.conjugateLoss = true;
  for (const bool ida : {false, true})
    for (const auto& options : {orvalis::GenerationOptions{}, chemistry}) {
      SCOPED_TRACE(std::string(ida ? "IDA" : "MRM") + (options.parentFormula ? ", formulas" : ""));
      prefs->BuildInclusionList(ida);
      const auto planned = plannedWith(options);
      const auto plan = orvalis::MethodPlan::ofRun(planned, *prefs);
      const auto held = orvalis::DescribeTransitions(planned, plan, *prefs, 80.0);
      ASSERT_FALSE(held.rows.empty());
      for (const auto& name : orvalis::TransitionFormatNames()) {
        const auto format = *orvalis::TransitionFormatNamed(name);
        std::ostringstream streamed;
        orvalis::WriteTransitions(orvalis::TransitionRows(planned, plan, *prefs, 80.0), format, streamed);
        EXPECT_EQ(streamed.str(), orvalis::WriteTransitions(held, format)) << name;
      }
    }
}

}  // namespace

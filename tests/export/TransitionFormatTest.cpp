#include "export/TransitionFormat.h"

#include <gtest/gtest.h>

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

// The map's data from a transition list: a series per molecule, a marker kind per origin, a
// band per method; an IDA list's entries as inclusion masses at Q3 = Q1.

#include "export/TransitionMapSvg.h"

#include <gtest/gtest.h>

#include "support/SvgDocument.h"

namespace {

using orvalis::TransitionSource;

orvalis::TransitionRow row(const char* method, double q1, double q3, TransitionSource source, int32_t offset,
                           const char* molecule) {
  orvalis::TransitionRow r;
  r.method = method;
  r.transition = {q1, q3, 20};
  r.origin.source = source;
  r.origin.offsetIndex = offset;
  r.molecule.name = molecule;
  r.molecule.offsetIndex = offset;
  r.productName = "fragment 1";
  return r;
}

TEST(TransitionMapSvgTest, MoleculesAreSeriesOriginsAreKindsMethodsAreBands) {
  orvalis::TransitionList list;
  list.name = "Drug";
  list.rows = {row("Drug.dam", 296.02, 250.02, TransitionSource::Parent, -1, "Drug"),
               row("Drug.dam", 472.06, 426.05, TransitionSource::CommonNeutralLoss, 0, "Drug + glucuronidation"),
               row("Drug 2.dam", 472.06, 296.02, TransitionSource::ConjugateLoss, 0, "Drug + glucuronidation"),
               row("Drug 2.dam", 312.02, 250.02, TransitionSource::CommonFragment, 1, "Drug + oxidation")};
  const auto data = orvalis::TransitionMapData(list);
  EXPECT_EQ(data.title, "Drug \xE2\x80\x94 4 transitions");
  EXPECT_EQ(data.series, (std::vector<std::string>{"Drug", "Drug + glucuronidation", "Drug + oxidation"}));
  ASSERT_EQ(data.points.size(), 4u);
  const plot::MarkKind kinds[] = {plot::MarkKind::Parent, plot::MarkKind::CommonNeutralLoss,
                                  plot::MarkKind::ConjugateLoss, plot::MarkKind::CommonFragment};
  const int32_t series[] = {0, 1, 1, 2};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(data.points[i].kind, kinds[i]) << i;
    EXPECT_EQ(data.points[i].series, series[i]) << i;
    EXPECT_EQ(data.points[i].q1, list.rows[i].transition.Q1);
    EXPECT_EQ(data.points[i].q3, list.rows[i].transition.Q3);
  }
  EXPECT_EQ(data.points[2].tip, "Drug + glucuronidation \xE2\x86\x92 fragment 1: 472.06 \xE2\x86\x92 296.02, CE 20 (Drug 2)");
  ASSERT_EQ(data.methods.size(), 2u);
  EXPECT_EQ(data.methods[1].name, "Drug 2");
  EXPECT_EQ(data.methods[1].first, 2u);
  EXPECT_EQ(data.methods[1].count, 2u);

  list.inclusionList = true;
  const auto ida = orvalis::TransitionMapData(list);
  EXPECT_EQ(ida.title, "Drug \xE2\x80\x94 4 inclusion entries");
  for (const auto& p : ida.points) {
    EXPECT_EQ(p.kind, plot::MarkKind::InclusionEntry);
    EXPECT_EQ(p.q3, p.q1);
  }
}

TEST(TransitionMapSvgTest, TheQ3AxisTitleFollowsTheListsKind) {
  // An IDA list's entries are precursor masses: no product, whatever axis they are drawn on.
  struct Case {
    bool inclusionList;
    const char* q3Title;
  };
  for (const Case c : {Case{false, "Q3 (product m/z)"}, Case{true, "inclusion m/z (= Q1)"}}) {
    SCOPED_TRACE(c.inclusionList ? "IDA" : "MRM");
    orvalis::TransitionList list;
    list.name = "Drug";
    list.inclusionList = c.inclusionList;
    list.rows = {row("Drug.dam", 296.02, 250.02, TransitionSource::Parent, -1, "Drug"),
                 row("Drug.dam", 312.02, 250.02, TransitionSource::CommonFragment, 1, "Drug + oxidation")};
    const test::SvgDocument svg(orvalis::TransitionsAsSvg(list));
    ASSERT_TRUE(svg.ok());
    std::vector<std::string> titles;
    for (const auto& t : svg.texts("axes"))
      if (t.content.find("m/z") != std::string::npos) titles.push_back(t.content);
    EXPECT_EQ(titles, (std::vector<std::string>{"Q1 (precursor m/z)", c.q3Title}));
  }
}

}  // namespace

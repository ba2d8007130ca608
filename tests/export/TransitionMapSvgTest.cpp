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
  EXPECT_EQ(data.methods[1].points, (std::vector<std::size_t>{2, 3}));

  list.inclusionList = true;
  const auto ida = orvalis::TransitionMapData(list);
  EXPECT_EQ(ida.title, "Drug \xE2\x80\x94 4 inclusion entries");
  for (const auto& p : ida.points) {
    EXPECT_EQ(p.kind, plot::MarkKind::InclusionEntry);
    EXPECT_EQ(p.q3, p.q1);
  }
}

TEST(TransitionMapSvgTest, AMethodIsOneBandWhereverItsRowsStand) {
  // Molecules kept together fill the methods first-fit, so a later, smaller molecule goes back
  // into an earlier method: the list's rows of one method need not be adjacent.
  orvalis::TransitionList list;
  list.name = "Drug";
  list.rows = {row("Drug.dam", 296.02, 250.02, TransitionSource::Parent, -1, "Drug"),
               row("Drug.dam", 296.02, 214.04, TransitionSource::Parent, -1, "Drug"),
               row("Drug 2.dam", 472.06, 296.02, TransitionSource::ConjugateLoss, 0, "Drug + glucuronidation"),
               row("Drug 2.dam", 472.06, 250.02, TransitionSource::CommonFragment, 0, "Drug + glucuronidation"),
               row("Drug.dam", 312.02, 250.02, TransitionSource::CommonFragment, 1, "Drug + oxidation"),
               row("Drug 3.dam", 488.05, 250.02, TransitionSource::CommonFragment, 2, "Drug + gluc"),
               row("Drug 2.dam", 328.01, 250.02, TransitionSource::CommonFragment, 3, "Drug + 2 oxidation")};
  const test::SvgDocument svg(orvalis::TransitionsAsSvg(list));
  ASSERT_TRUE(svg.ok());
  std::vector<std::string> labels;
  for (const auto& t : svg.texts("bands")) labels.push_back(t.content);
  EXPECT_EQ(labels, (std::vector<std::string>{"Drug (3)", "Drug 2 (3)", "Drug 3 (1)"}));

  // Each band covers its method's Q1 range, from the lowest to the highest, and little more.
  const auto layout = plot::layoutTransitionMap(orvalis::TransitionMapData(list), plot::kFileWidth, plot::kFileHeight);
  struct BandSpan {
    double lo, hi;
  };
  const BandSpan spans[] = {{296.02, 312.02}, {328.01, 472.06}, {488.05, 488.05}};
  ASSERT_EQ(layout.bands.size(), 3u);
  for (std::size_t b = 0; b < 3; ++b) {
    const auto& bar = layout.bands[b].bar;
    const double lo = layout.xOf(spans[b].lo), hi = layout.xOf(spans[b].hi);
    EXPECT_TRUE(bar.x <= lo && bar.x > lo - 6) << b << ": " << bar.x << " for " << lo;
    EXPECT_TRUE(bar.right() >= hi && bar.right() < hi + 6) << b << ": " << bar.right() << " for " << hi;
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

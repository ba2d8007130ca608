// The Q1/Q3 map: what the layout keeps apart stays apart at 1,000 transitions, and the SVG holds
// one mark per point, where the axes' own tick labels say its Q1 and Q3 are.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "plot/DejaVuSansWidths.h"
#include "plot/SvgPainter.h"
#include "plot/TransitionMap.h"
#include "support/SvgDocument.h"

namespace plot {
namespace {

bool overlap(const Rect& a, const Rect& b) {
  return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

// A run-like list: parent and metabolites of `offsets` transformations over `fragments`
// fragments, split into methods of at most `perMethod`.
MapData runLike(int offsets, int fragments, std::size_t perMethod) {
  MapData d;
  d.title = "Drug \xE2\x80\x94 transitions";
  d.series.push_back("parent");
  for (int o = 1; o <= offsets; ++o) d.series.push_back("transformation " + std::to_string(o));
  for (int f = 0; f < fragments; ++f) {
    const double fragment = 120 + 37.5 * f;
    d.points.push_back({445.25, fragment, MarkKind::Parent, 0, "parent"});
    for (int o = 1; o <= offsets; ++o) {
      const double offset = -60 + 3.37 * o;
      d.points.push_back({445.25 + offset, fragment + offset, MarkKind::CommonNeutralLoss, o, ""});
      d.points.push_back({445.25 + offset, fragment, MarkKind::CommonFragment, o, ""});
    }
  }
  for (std::size_t i = 0; i < d.points.size(); ++i) {
    if (i % perMethod == 0) d.methods.push_back({"Drug " + std::to_string(d.methods.size() + 1), {}});
    d.methods.back().points.push_back(i);
  }
  return d;
}

TEST(TransitionMap, AThousandTransitionsStayReadable) {
  const MapData data = runLike(100, 5, 100);  // 1,005 transitions, 11 methods, 101 series
  const MapLayout l = layoutTransitionMap(data, kFileWidth, kFileHeight);
  ASSERT_EQ(l.marks.size(), data.points.size());
  // Marks keep off the frame and the axes.
  for (const auto& m : l.marks) {
    EXPECT_GE(m.x - m.size / 2, l.plot.x + 1);
    EXPECT_LE(m.x + m.size / 2, l.plot.right() - 1);
    EXPECT_GE(m.y - m.size / 2, l.plot.y + 1);
    EXPECT_LE(m.y + m.size / 2, l.plot.bottom() - 1);
  }
  // Labels overlap nothing of their kind, and stay inside the picture.
  std::vector<Rect> labels;
  for (const auto& t : l.xTicks) labels.push_back(t.box);
  for (const auto& t : l.yTicks) labels.push_back(t.box);
  for (const auto& b : l.bands) labels.push_back(b.labelBox);
  for (const auto& e : l.legend) labels.push_back(e.box);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    EXPECT_GE(labels[i].x, 0);
    EXPECT_LE(labels[i].right(), kFileWidth);
    EXPECT_LE(labels[i].bottom(), kFileHeight);
    for (std::size_t j = i + 1; j < labels.size(); ++j) EXPECT_FALSE(overlap(labels[i], labels[j])) << i << " " << j;
  }
  for (const auto& e : l.legend) EXPECT_FALSE(overlap(e.box, l.plot)) << e.text;
  for (const auto& b : l.bands) {
    EXPECT_FALSE(overlap(b.labelBox, l.plot));
    for (const auto& other : l.bands)
      if (&other != &b && other.lane == b.lane) {
        EXPECT_FALSE(overlap(b.bar, other.bar));
      }
  }
  EXPECT_GE(l.xTicks.size(), 4u);
  EXPECT_GE(l.yTicks.size(), 4u);
  // Every method is a band or counted in the note.
  EXPECT_EQ(l.bands.size() + l.methodsNotShown, data.methods.size());
  EXPECT_EQ(l.note.empty(), l.methodsNotShown == 0);
  // The legend is cut, but keeps the kinds' shapes and says how many lines it left out.
  ASSERT_GE(l.legend.size(), 4u);
  EXPECT_EQ(l.legend[0].text, "parent transition");
  EXPECT_EQ(l.legend[1].text, "common fragment");
  EXPECT_EQ(l.legend[2].text, "common neutral loss");
  EXPECT_EQ(l.legend.back().text.rfind("+ ", 0), 0u) << l.legend.back().text;
}

TEST(TransitionMap, TheOutermostMarksKeepAMarginFromTheFrame) {
  // Marks at the extreme Q1 and Q3 values must not touch the axes: the plotted range is padded
  // on every side, in the file and in the viewer's window alike.
  struct PictureSize {
    double width, height;
  };
  for (const PictureSize s : {PictureSize{kFileWidth, kFileHeight}, PictureSize{720, 480}, PictureSize{1600, 1000}}) {
    SCOPED_TRACE(std::to_string(s.width) + " x " + std::to_string(s.height));
    const MapLayout l = layoutTransitionMap(runLike(12, 4, 20), s.width, s.height);
    ASSERT_FALSE(l.marks.empty());
    double left = l.plot.w, right = l.plot.w, top = l.plot.h, bottom = l.plot.h;
    for (const auto& m : l.marks) {
      left = std::min(left, m.x - m.size / 2 - l.plot.x);
      right = std::min(right, l.plot.right() - m.x - m.size / 2);
      top = std::min(top, m.y - m.size / 2 - l.plot.y);
      bottom = std::min(bottom, l.plot.bottom() - m.y - m.size / 2);
    }
    EXPECT_GE(left, 0.04 * l.plot.w);
    EXPECT_GE(right, 0.04 * l.plot.w);
    EXPECT_GE(top, 0.04 * l.plot.h);
    EXPECT_GE(bottom, 0.04 * l.plot.h);
    // ...and the padding is a margin, not a shrunken plot: the marks still span most of it.
    EXPECT_LE(left + right, 0.25 * l.plot.w);
    EXPECT_LE(top + bottom, 0.25 * l.plot.h);
  }
}

TEST(TransitionMap, ALegendOfMoreThanTwelveLinesFoldsIntoColumns) {
  struct Case {
    int offsets;
    int columns;
  };
  // Lines: the three kinds and the parent, then one per transformation.
  for (const Case c : {Case{8, 1}, Case{9, 2}, Case{20, 2}, Case{21, 3}}) {
    const MapLayout l = layoutTransitionMap(runLike(c.offsets, 1, 300), kFileWidth, kFileHeight);
    EXPECT_EQ(l.legendColumns, c.columns) << c.offsets;
    EXPECT_EQ(l.legend.size(), static_cast<std::size_t>(c.offsets + 4));
    for (const auto& e : l.legend) EXPECT_LE(e.box.bottom() - l.plot.y, kLegendRowsPerColumn * 16.0 + 0.5);
  }
}

// A run of the two preset lists whose methods carry `name` and their number ("NAME", "NAME 2",
// ...), its series the drug and "NAME + transformation".
MapData namedRun(const std::string& name, std::size_t perMethod) {
  const char* transformations[] = {"oxidation",     "2 di-oxidation",  "3 tri-oxidation",  "gain of H2O",
                                   "hydrogenation", "demethylation",   "dehydrogenation",  "sulfonation",
                                   "methylation",   "2 di-methylation", "glucuronidation", "2 bis-glucuronide",
                                   "gluc-sulphate", "gluc - oxidation", "GSH",             "glucose"};
  MapData d = runLike(16, 2, perMethod);
  d.title = name;
  for (std::size_t m = 0; m < d.methods.size(); ++m) d.methods[m].name = name + (m ? " " + std::to_string(m + 1) : "");
  d.series[0] = name;
  for (std::size_t s = 1; s < d.series.size(); ++s) d.series[s] = name + " + " + transformations[s - 1];
  return d;
}

TEST(TransitionMap, EveryBandLabelLiesInsideThePicture) {
  struct PictureSize {
    double width, height;
  };
  const std::string longName = "Acetaminophen (Paracetamol) screening method, long name";
  for (const std::string& name : {longName, longName + longName, std::string("Drug")}) {
    for (const PictureSize s : {PictureSize{kFileWidth, kFileHeight}, PictureSize{720, 480}, PictureSize{320, 240},
                                PictureSize{1600, 1000}}) {
      SCOPED_TRACE(name + " at " + std::to_string(s.width) + " x " + std::to_string(s.height));
      const MapData data = namedRun(name, 12);
      const MapLayout l = layoutTransitionMap(data, s.width, s.height);
      ASSERT_FALSE(l.bands.empty());
      std::vector<std::string> labels;
      for (const auto& b : l.bands) {
        // The text's extent as drawn, from where it is anchored.
        const double w = estimateTextWidth(b.label, kBandLabelSize);
        const double left = b.anchor == TextAnchor::End ? b.labelX - w : b.labelX;
        EXPECT_GE(left, 0) << b.label;
        EXPECT_LE(left + w, s.width) << b.label;
        EXPECT_GE(b.labelBox.x, 0) << b.label;
        EXPECT_LE(b.labelBox.right(), s.width) << b.label;
        const std::string count = " (" + std::to_string(data.methods[b.method].points.size()) + ")";
        if (s.width >= 720) {
          // Shortened, a label keeps the method's number and its count at its end.
          EXPECT_TRUE(b.label.ends_with(count)) << b.label;
          labels.push_back(b.label);
        }
        if (estimateTextWidth(data.methods[b.method].name + count, kBandLabelSize) <= s.width / 3) {
          EXPECT_EQ(b.label, data.methods[b.method].name + count);
        }
      }
      std::sort(labels.begin(), labels.end());
      EXPECT_EQ(std::adjacent_find(labels.begin(), labels.end()), labels.end()) << "two methods read alike";
    }
  }
}

TEST(TransitionMap, ShortenedLegendNamesKeepTheirTransformation) {
  const std::string name = "Acetaminophen (Paracetamol) screening method, long name";
  const MapData data = namedRun(name, 300);
  const MapLayout l = layoutTransitionMap(data, kFileWidth, kFileHeight);
  std::size_t metabolites = 0;
  for (const auto& e : l.legend) {
    if (e.text.find(" + ") == std::string::npos) continue;
    ++metabolites;
    // "Acetaminophen (Pa… + 2 bis-glucuronide": the start of the drug's name and the whole
    // transformation.
    const std::string end = e.text.substr(e.text.rfind(" + "));
    EXPECT_TRUE(std::find(data.series.begin(), data.series.end(), name + end) != data.series.end()) << e.text;
    EXPECT_EQ(e.text.rfind("Acetaminophen", 0), 0u) << e.text;
  }
  EXPECT_EQ(metabolites, data.series.size() - 1);
}

TEST(TransitionMap, LegendNamesAreWrappedWholeAndTheDrugNamedOnce) {
  // Long names as a run with a structure gives them: several transformations of one mass.
  const std::string drug = "Verapamil";
  MapData data = namedRun(drug, 300);
  for (std::size_t s = 1; s < data.series.size(); ++s)
    data.series[s] += " (6 sites) / aliphatic hydroxylation (6 sites)";
  const MapLayout l = layoutTransitionMap(data, kFileWidth, kFileHeight);
  std::size_t shown = 0;
  for (const auto& e : l.legend) {
    std::string drawn;
    for (const auto& line : e.lines) {
      EXPECT_LE(estimateTextWidth(line, kLabelSize), e.box.w) << line;
      drawn += (drawn.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(e.box.h, 16.0 * static_cast<double>(e.lines.size())) << e.text;
    EXPECT_EQ(drawn.find("\xE2\x80\xA6"), std::string::npos) << drawn;
    if (e.text.rfind(drug + " + ", 0) == 0) {
      // After the drug's own line, a metabolite is its transformation, whole.
      EXPECT_EQ(drawn, e.text.substr(drug.size() + 1)) << drawn;
      ++shown;
    }
  }
  EXPECT_EQ(shown, data.series.size() - 1);
  EXPECT_EQ(l.legend.back().text.rfind("+ ", 0), std::string::npos) << "no name left out";
}

// A text's width from the font's own advances, character by character.
double fontWidth(const std::u32string& text, double size, bool bold) {
  double ems = 0;
  for (const char32_t c : text) ems += dejaVuSansAdvance(c, bold);
  return ems * size;
}

TEST(TransitionMap, TheBoldTitlesStayInsideThePicture) {
  const std::u32string longName =
      U"Diclofenac Method Development Batch 2027 for the hepatocyte incubation study, second site, plasma "
      U"and urine, positive mode";
  std::string utf8;
  for (const char32_t c : longName) utf8 += static_cast<char>(c);
  MapData data = namedRun(utf8, 300);
  for (const double width : {kFileWidth, 720.0}) {
    const MapLayout l = layoutTransitionMap(data, width, kFileHeight);
    ASSERT_TRUE(l.title.ends_with("\xE2\x80\xA6")) << l.title;
    std::u32string drawn(l.title.begin(), l.title.end() - 3);
    drawn += U'\u2026';
    EXPECT_LE(12 + fontWidth(drawn, kTitleSize, true), width - 12) << l.title;
  }
}

TEST(TransitionMap, LettersOfOtherScriptsCountAsWideAsTheyAre) {
  struct ScriptCase {
    const char* text;   // UTF-8
    const char* latin;  // its transliteration
  };
  for (const bool bold : {false, true}) {
    for (const ScriptCase c : {ScriptCase{"\xD0\x9C\xD0\xB5\xD1\x82\xD0\xBE\xD0\xB4 \xD0\x94\xD0\xB8\xD0\xBA\xD0\xBB\xD0\xBE\xD1\x84\xD0\xB5\xD0\xBD\xD0\xB0\xD0\xBA", "Metod Diklofenak"},
                               ScriptCase{"\xCE\x94\xCE\xB9\xCE\xBA\xCE\xBB\xCE\xBF\xCF\x86\xCE\xB1\xCE\xB9\xCE\xBD\xCE\xAC\xCE\xBA\xCE\xB7", "Diklofainaki"},
                               ScriptCase{"Parac\xC3\xA9tamol \xC3\x9C\xC5\x82\xC3\xB8", "Paracetamol Ulo"}}) {
      SCOPED_TRACE(std::string(c.text) + (bold ? " bold" : ""));
      EXPECT_LE(estimateTextWidth(c.text, 10, bold), 1.15 * estimateTextWidth(c.latin, 10, bold));
    }
    // Never under the font's own advances, which exceed an em for some letters.
    for (const std::u32string& text : {std::u32string(U"\u00C6\u0152\u0416\u0429\u03A9\u2030\u2031"),
                                      std::u32string(U"!%@OQgmW")}) {
      std::string utf8;
      for (const char32_t c : text) {
        if (c < 0x80) utf8 += static_cast<char>(c);
        else if (c < 0x800) utf8 += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
        else utf8 += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
      }
      EXPECT_GE(estimateTextWidth(utf8, 10, bold), fontWidth(text, 10, bold));
    }
  }
  // CJK takes an em a character.
  EXPECT_DOUBLE_EQ(estimateTextWidth("\xE4\xB8\xAD\xE6\x96\x87", 10), 20);
  // A name that fits whole is drawn whole, in any script.
  MapData data = runLike(1, 1, 300);
  data.series = {"\xD0\x9C\xD0\xB5\xD1\x82\xD0\xBE\xD0\xB4 \xD0\x94\xD0\xB8\xD0\xBA\xD0\xBB\xD0\xBE\xD1\x84\xD0\xB5\xD0\xBD\xD0\xB0\xD0\xBA + oxidation", "x"};
  const MapLayout l = layoutTransitionMap(data, kFileWidth, kFileHeight);
  EXPECT_TRUE(std::any_of(l.legend.begin(), l.legend.end(), [&](const LegendEntry& e) { return e.text == data.series[0]; }));
}

TEST(TransitionMap, TheNoteCountsTheMethodsBeyondTheStrip) {
  struct NoteCase {
    std::size_t methods;
    const char* note;
  };
  // Every method spans the whole Q1 range, so each takes a lane of its own.
  for (const NoteCase c : {NoteCase{8, ""}, NoteCase{9, "+ 1 more method not shown"},
                           NoteCase{10, "+ 2 more methods not shown"}}) {
    MapData d;
    d.series = {"drug"};
    for (std::size_t m = 0; m < c.methods; ++m) {
      d.points.push_back({100, 80, MarkKind::Parent, 0, ""});
      d.points.push_back({500, 90, MarkKind::Parent, 0, ""});
      d.methods.push_back({"Drug " + std::to_string(m + 1), {2 * m, 2 * m + 1}});
    }
    EXPECT_EQ(layoutTransitionMap(d, kFileWidth, kFileHeight).note, c.note) << c.methods;
  }
}

TEST(TransitionMap, OnePointAndNoPointGiveAFramedPicture) {
  MapData one;
  one.title = "one";
  one.points.push_back({300, 300, MarkKind::InclusionEntry, 0, ""});
  one.series.push_back("inclusion");
  const MapLayout l = layoutTransitionMap(one, 400, 300);
  ASSERT_EQ(l.marks.size(), 1u);
  EXPECT_NEAR(l.marks[0].x, l.plot.x + l.plot.w / 2, 0.01);
  EXPECT_NEAR(l.marks[0].y, l.plot.y + l.plot.h / 2, 0.01);
  EXPECT_FALSE(l.xTicks.empty());
  const MapLayout empty = layoutTransitionMap(MapData{}, 400, 300);
  EXPECT_TRUE(empty.marks.empty());
  EXPECT_GT(empty.plot.w, 0);
  EXPECT_TRUE(test::SvgDocument(transitionMapSvg(MapData{}, 400, 300)).ok());
}

// The viewer's map draws Q3 = Q1 so that a product above its precursor stands out; the files
// written by --plot are left as they were, without it.
TEST(TransitionMap, TheLineQ3EqualsQ1IsDrawnOnlyWhenAsked) {
  MapData d = runLike(3, 2, 100);
  d.points.push_back({300, 420, MarkKind::CommonNeutralLoss, 1, "above its precursor"});
  const MapLayout plain = layoutTransitionMap(d, kFileWidth, kFileHeight);
  EXPECT_EQ(plain.identityX1, plain.identityX2);
  EXPECT_EQ(transitionMapSvg(d, kFileWidth, kFileHeight).find("identity"), std::string::npos);

  d.identityLine = true;
  const MapLayout l = layoutTransitionMap(d, kFileWidth, kFileHeight);
  ASSERT_LT(l.identityX1, l.identityX2);
  // Both ends on Q3 = Q1, inside the frame.
  const double from = std::max(l.q1Min, l.q3Min), to = std::min(l.q1Max, l.q3Max);
  EXPECT_NEAR(l.identityX1, l.xOf(from), 1e-9);
  EXPECT_NEAR(l.identityY1, l.yOf(from), 1e-9);
  EXPECT_NEAR(l.identityX2, l.xOf(to), 1e-9);
  EXPECT_NEAR(l.identityY2, l.yOf(to), 1e-9);
  for (const double x : {l.identityX1, l.identityX2}) EXPECT_TRUE(x >= l.plot.x && x <= l.plot.right());
  for (const double y : {l.identityY1, l.identityY2}) EXPECT_TRUE(y >= l.plot.y && y <= l.plot.bottom());
  // The product above its precursor lies above the line, the others below it.
  const auto lineY = [&](double x) {
    return l.identityY1 + (x - l.identityX1) * (l.identityY2 - l.identityY1) / (l.identityX2 - l.identityX1);
  };
  for (std::size_t i = 0; i < d.points.size(); ++i)
    EXPECT_EQ(l.marks[i].y < lineY(l.marks[i].x), d.points[i].q3 > d.points[i].q1) << i;
  EXPECT_NE(transitionMapSvg(d, kFileWidth, kFileHeight).find("identity"), std::string::npos);
}

TEST(TransitionMapSvg, MarksSitWhereTheAxesSayTheirMassesAre) {
  const MapData data = runLike(30, 3, 50);
  const test::SvgDocument svg(transitionMapSvg(data, kFileWidth, kFileHeight));
  ASSERT_TRUE(svg.ok());
  EXPECT_EQ(svg.rootName(), "svg");
  const auto marks = svg.uses("marks");
  ASSERT_EQ(marks.size(), data.points.size());

  // The axes read back from the picture alone: its tick labels at its grid lines.
  const auto axes = svg.axes();
  for (std::size_t i = 0; i < marks.size(); ++i) {
    EXPECT_NEAR(axes.q1(marks[i].x), data.points[i].q1, 0.05) << i;
    EXPECT_NEAR(axes.q3(marks[i].y), data.points[i].q3, 0.05) << i;
  }
  // A shape per kind, a colour per series.
  EXPECT_NE(marks[0].href, marks[1].href);   // parent, common neutral loss
  EXPECT_NE(marks[1].href, marks[2].href);   // common neutral loss, common fragment
  EXPECT_EQ(marks[1].fill, marks[2].fill);   // one transformation
  EXPECT_NE(marks[2].fill, marks[3].fill);   // the next one
  EXPECT_EQ(marks[0].title, "parent");
}

TEST(TransitionMapSvg, TextOfAnyKindStaysWellFormedXml) {
  MapData d;
  d.title = "A<B & \"C\" \xE2\x80\x94 'd'";
  // U+FFFE and U+FFFF are well-formed UTF-8 but no characters XML 1.0 may hold; a cut character
  // shows a U+FFFD for each of its bytes.
  d.series = {"x</text><script>", std::string("bad \xFF\xC3 byte \x01 and \xE4\xB8\xAD \xEF\xBF\xBE\xEF\xBF\xBF \xE2\x80!")};
  d.points = {{100, 50, MarkKind::CommonFragment, 0, "tip & <b>"}, {200, 80, MarkKind::ConjugateLoss, 1, "\x02"}};
  const test::SvgDocument svg(transitionMapSvg(d, 600, 400));
  ASSERT_TRUE(svg.ok());
  EXPECT_EQ(svg.texts("title").at(0).content, d.title);
  const auto legend = svg.texts("legend");
  ASSERT_EQ(legend.size(), 4u);  // two kinds, two series
  EXPECT_EQ(legend[2].content, "x</text><script>");
  EXPECT_EQ(legend[3].content, "bad \xEF\xBF\xBD\xEF\xBF\xBD byte \xEF\xBF\xBD and \xE4\xB8\xAD \xEF\xBF\xBD\xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD!");
  EXPECT_EQ(svg.uses("marks").at(0).title, "tip & <b>");
}

}  // namespace
}  // namespace plot

// The transition list orvalis-mrm prints or writes: its formats, standard output, pipes and
// devices, and the Q1/Q3 map that shows every transition where its masses are.

#include "apps/EndToEndFixture.h"

namespace e2e {
namespace {

std::vector<std::vector<std::string>> tsvRows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::size_t start = text.find('\n') + 1;  // past the header
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    std::vector<std::string> fields;
    std::size_t f = start;
    for (std::size_t tab; (tab = text.find('\t', f)) < end; f = tab + 1) fields.push_back(text.substr(f, tab - f));
    fields.push_back(text.substr(f, end - f));
    rows.push_back(fields);
    start = end + 1;
  }
  return rows;
}

}  // namespace

TEST_F(EndToEnd, TransitionListFormats) {
  newStarter("mrm.dam", {"--scan", "mrm"});
  writeTransformations();
  ASSERT_EQ(run(orvalisMrm, mrmArgs("My, \"List\"")).status, 0);
  const Result tsv = run(orvalisMrm, {"transitions"});
  ASSERT_EQ(tsv.status, 0) << tsv.err;
  EXPECT_EQ(tsv.out.substr(0, tsv.out.find('\n')), "Method\tQ1\tQ3\tCE\tSource\tTransformation\tProduct");
  EXPECT_NE(tsv.out.find("\n" "My, \"List\" 2.dam\t476.032\t100\t20\tcommon fragment\tGlucuronidation\tfragment 1\n"),
            std::string::npos)
      << tsv.out;

  const Result sky = run(orvalisMrm, {"transitions", "--format", "skyline"});
  ASSERT_EQ(sky.status, 0) << sky.err;
  EXPECT_EQ(sky.out.substr(0, sky.out.find('\n')),
            "Molecule List Name,Precursor Name,Precursor m/z,Precursor Charge,Product Name,Product m/z,Product Charge,"
            "Explicit Collision Energy,Explicit Declustering Potential,Note");
  // The drug is the molecule list; each metabolite is named after it; the starter's DP is 80.
  EXPECT_NE(sky.out.find("\n\"My, \"\"List\"\"\",\"My, \"\"List\"\" + Oxidation\",315.995,1,fragment 1 + Oxidation,"
                         "115.995,1,20,80,common neutral loss of fragment 1; Oxidation: 1 x O (+15.995)\n"),
            std::string::npos)
      << sky.out;

  const Result oms = run(orvalisMrm, {"transitions", "--format", "openms"});
  ASSERT_EQ(oms.status, 0) << oms.err;
  EXPECT_EQ(oms.out.substr(0, oms.out.find('\n')),
            "PrecursorMz\tProductMz\tPrecursorCharge\tProductCharge\tLibraryIntensity\tNormalizedRetentionTime\t"
            "CompoundName\tCollisionEnergy\tTransitionGroupId\tTransitionId\tDecoy\tAnnotation");
  EXPECT_NE(oms.out.find("\n300\t150\t1\t1\t1\t-1\tMy, \"List\"\t35\tMy_List\tMy_List_F2\t0\tparent; fragment 2\n"),
            std::string::npos)
      << oms.out;
  // One line per transition under the header.
  EXPECT_EQ(std::count(oms.out.begin(), oms.out.end(), '\n'), 11);
}

// "-" and /dev/stdout are standard output. A FIFO or a device, over which no temporary can be
// renamed, takes the list straight (TSV without --format, as standard output), a failed write
// named; nothing is left beside it.
TEST_F(EndToEnd, TheListGoesToStandardOutputAPipeOrADevice) {
  newStarter("mrm.dam", {"--scan", "mrm"});
  writeTransformations();
  ASSERT_EQ(run(orvalisMrm, mrmArgs("Run")).status, 0);
  const Result printed = run(orvalisMrm, {"transitions"});
  ASSERT_EQ(printed.status, 0) << printed.err;
  for (const char* standardOutput : {"-", "/dev/stdout"}) {
    SCOPED_TRACE(standardOutput);
    const Result r = run(orvalisMrm, {"transitions", "--output", standardOutput});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, printed.out);
  }
  EXPECT_FALSE(std::filesystem::exists(home.file("-")));

  const std::string fifo = home.file("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  std::atomic<bool> read{false};
  std::thread reader([&] {
    std::ifstream in(fifo, std::ios::binary);
    received.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    read = true;
  });
  const Result piped = run(orvalisMrm, {"transitions", "--output", fifo});
  // A program that never opened the FIFO leaves the reader waiting to open it: a writer ends that.
  while (!read) {
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  reader.join();
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, "wrote " + fifo + "\n");
  EXPECT_EQ(received, printed.out);
  struct stat st {};
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  std::vector<std::string> hidden;
  for (const auto& entry : std::filesystem::directory_iterator(home.path()))
    if (entry.path().filename().string().rfind(".pipe", 0) == 0) hidden.push_back(entry.path().filename().string());
  EXPECT_THAT(hidden, ::testing::IsEmpty());

  const Result full = run(orvalisMrm, {"transitions", "--output", "/dev/full"});
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.out, "");
  EXPECT_EQ(full.err, kMethaneNote + "orvalis-mrm: Disk full: /dev/full\n");
}

TEST_F(EndToEnd, SvgMapHoldsEveryTransitionOfTheListWhereItsMassesAre) {
  newStarter("mrm.dam", {"--scan", "mrm"});
  writeTransformations();
  ASSERT_EQ(run(orvalisMrm, mrmArgs("Run")).status, 0);
  const Result tsv = run(orvalisMrm, {"transitions"});
  ASSERT_EQ(tsv.status, 0) << tsv.err;
  const auto rows = tsvRows(tsv.out);
  ASSERT_EQ(rows.size(), 10u);

  // --output FILE.svg chooses the format by its extension and writes what --format svg prints.
  const Result printed = run(orvalisMrm, {"transitions", "--format", "svg"});
  ASSERT_EQ(printed.status, 0) << printed.err;
  ASSERT_EQ(run(orvalisMrm, {"transitions", "--output", home.file("map.SVG")}).status, 0);
  EXPECT_EQ(test::TempFolder::read(home.file("map.SVG")).value_or(""), printed.out);

  const test::SvgDocument svg(printed.out);
  ASSERT_TRUE(svg.ok()) << printed.out.substr(0, 400);
  EXPECT_EQ(svg.texts("title").at(0).content, "Run \xE2\x80\x94 10 transitions");
  const auto marks = svg.uses("marks");
  ASSERT_EQ(marks.size(), rows.size());
  const auto axes = svg.axes();
  std::map<std::string, std::string> fillOf;  // transformation -> colour
  std::map<std::string, std::set<std::string>> shapesOf;  // source -> shapes
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(axes.q1(marks[i].x), std::stod(rows[i][1]), 0.05);
    EXPECT_NEAR(axes.q3(marks[i].y), std::stod(rows[i][2]), 0.05);
    auto [it, added] = fillOf.emplace(rows[i][5], marks[i].fill);
    EXPECT_EQ(it->second, marks[i].fill) << "one colour per transformation";
    shapesOf[rows[i][4]].insert(marks[i].href);
  }
  EXPECT_EQ(fillOf.size(), 3u);  // the parent, oxidation, glucuronidation
  std::set<std::string> fills;
  for (const auto& [name, fill] : fillOf) fills.insert(fill);
  EXPECT_EQ(fills.size(), 3u);
  ASSERT_EQ(shapesOf.size(), 3u);
  std::set<std::string> shapes;
  for (const auto& [source, used] : shapesOf) {
    EXPECT_EQ(used.size(), 1u) << source;
    shapes.insert(*used.begin());
  }
  EXPECT_EQ(shapes.size(), 3u) << "one marker per kind";
  std::vector<std::string> bands;
  for (const auto& t : svg.texts("bands")) bands.push_back(t.content);
  EXPECT_EQ(bands, (std::vector<std::string>{"Run (4)", "Run 2 (4)", "Run 3 (2)"}));

  // The method written last, drawn by velmora from the file: its mass ranges where the list has them.
  const Result shown = run(velmora, {"method", "show", methods + "Run 3.dam", "--plot", home.file("run3.svg")});
  ASSERT_EQ(shown.status, 0) << shown.err;
  const test::SvgDocument file(test::TempFolder::read(home.file("run3.svg")).value_or(""));
  ASSERT_TRUE(file.ok());
  const auto ranges = file.uses("marks");
  ASSERT_EQ(ranges.size(), 2u);
  const auto fileAxes = file.axes();
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    EXPECT_NEAR(fileAxes.q1(ranges[i].x), std::stod(rows[8 + i][1]), 0.05);
    EXPECT_NEAR(fileAxes.q3(ranges[i].y), std::stod(rows[8 + i][2]), 0.05);
  }
  EXPECT_EQ(file.texts("title").at(0).content, "Run 3 \xE2\x80\x94 2 MRM transitions");
}

}  // namespace e2e

// Settings and typed numbers across locales, and text outside Windows-1252 through every file
// and command that stores it.

#include "apps/EndToEndFixture.h"

namespace e2e {
namespace {

// UTF-16LE bytes of a text.
std::string utf16le(std::u16string_view text) {
  std::string out;
  for (char16_t u : text) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  }
  return out;
}

}  // namespace

// A settings file written in an English locale keeps its values in a German one, and a German
// user's "445.123" is refused instead of read as 445123.
TEST_F(EndToEnd, SettingsAndTypedNumbersAcrossLocales) {
  newStarter("mrm.dam", {"--scan", "mrm"});
  auto args = replaced(replaced(mrmArgs("Run"), {"--parent", "445.123"}), {"--fragment", "263.125:25"});
  ASSERT_EQ(run(orvalisMrm, args).status, 0);
  const Result german = run(orvalisMrm, {"transitions"}, false, "de_DE.UTF-8");
  ASSERT_EQ(german.status, 0) << german.err;
  EXPECT_NE(german.out.find("\nRun.dam\t445.123\t263.125\t25\tparent\t"), std::string::npos) << german.out;

  // Also beside a formula, whose m/z the parent is then compared with: the same reading.
  for (const std::vector<std::string>& extra : {std::vector<std::string>{}, {"--parent-formula", "C14H11Cl2NO2"}}) {
    for (const char* typed : {"445.123", "1.234,5"}) {
      SCOPED_TRACE(std::string(typed) + (extra.empty() ? "" : " with a formula"));
      std::vector<std::string> typedArgs = {"transitions", "--parent", typed};
      typedArgs.insert(typedArgs.end(), extra.begin(), extra.end());
      const Result r = run(orvalisMrm, typedArgs, false, "de_DE.UTF-8");
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.err, "orvalis-mrm: --parent: a parent m/z is a number (decimal separator \",\", no thousands "
                       "separators), not " + std::string(typed) + "\norvalis-mrm: run with --help for the usage\n");
    }
  }
  const Result small = run(orvalisMrm, {"transitions", "--parent", "0,5", "--fragment", "0,25:25"}, false, "de_DE.UTF-8");
  EXPECT_EQ(small.status, 0) << small.err;
  EXPECT_NE(small.out.find("\nRun.dam\t0.5\t0.25\t25\tparent\t"), std::string::npos) << small.out;
}

// Text that Windows-1252 lacks, through every file and command a user stores it with.
TEST_F(EndToEnd, TextOutsideWindows1252ComesBackAsItWasStored) {
  const std::string name = "\u041C\u0435\u0442\u0430\u0431\u043E\u043B\u0438\u0442\u044B";  // Metabolites
  const std::string folder = methods + "\u039C\u03AD\u03B8\u03BF\u03B4\u03BF\u03B9/";       // a Greek folder
  const std::string ivan = home.path() + "/\u0418\u0432\u0430\u043D/";
  const std::string key = "HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\Orvalis\\Settings";
  std::filesystem::create_directories(folder);
  std::filesystem::create_directories(ivan);
  newStarter("\u039C\u03AD\u03B8\u03BF\u03B4\u03BF\u03B9/start.dam", {"--scan", "mrm"});
  writeTransformations();
  // The sibling tool's table, saved as UTF-8 with its byte-order mark: oxidation used.
  const std::string sibling = ivan + "Transformations \u03B2.txt";
  home.write("\u0418\u0432\u0430\u043D/Transformations \u03B2.txt",
             "\xEF\xBB\xBF\tUse\tGain/Loss\tFormula\tOffset\tName\r\n1\t1\t1\tO\t15.995\t\u03B2-Oxidation\r\n");
  const std::u16string sibling16 = u"Transformations \u03B2.txt";
  const std::string reg16 = "\xFF\xFE" + utf16le(u"Windows Registry Editor Version 5.00\r\n\r\n[" +
                                                 std::u16string(key.begin(), key.end()) + u"]\r\n\"Imported\"=\"");
  const std::u16string ivan16 = std::u16string(home.path().begin(), home.path().end()) + u"/\u0418\u0432\u0430\u043D/";
  home.write("in.reg", reg16 + utf16le(ivan16 + sibling16 + u"\"\r\n"));

  struct Step {
    const char* what;
    bool velmoraRun;  // velmora, else orvalis-mrm
    std::vector<std::string> args;
    std::string shown;  // a text the output holds
  };
  const std::vector<Step> steps = {
      {"a run saves a Cyrillic name and a starter under a Greek folder", false,
       replaced(replaced(mrmArgs(name), {"--starter", folder + "start.dam"}), {"--max", "100"}),
       "wrote " + folder + name + ".dam"},
      {"the next run reads both back from the settings file", false, {"generate", "--dry-run"},
       "would write " + folder + name + ".dam"},
      {"a beta in a transformation's name is saved", false, {"transformations", "add", "1", "H2O", "\u03B2-Hydration"}, ""},
      {"and listed back", false, {"transformations", "list"}, "\u03B2-Hydration"},
      {"registry set", true, {"registry", "set", key, "Transformation Options", sibling}, ""},
      {"registry get", true, {"registry", "get", key, "Transformation Options"}, sibling + "\n"},
      {"the plug-in reads the same path and the sibling's UTF-8 table", false,
       {"generate", "--orvalis", "--name", "Sib", "--dry-run"}, "(6 transitions)"},
      {"registry import of a UTF-16 file", true, {"registry", "import", home.file("in.reg")}, ""},
      {"reads back", true, {"registry", "get", key, "Imported"}, sibling + "\n"},
      {"registry export", true, {"registry", "export", key}, "\"Imported\"=\"" + sibling + "\""},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    const Result r = run(s.velmoraRun ? velmora : orvalisMrm, s.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(s.shown), std::string::npos) << r.out;
  }
  EXPECT_TRUE(std::filesystem::exists(folder + name + ".dam"));
}

}  // namespace e2e

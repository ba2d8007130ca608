// Loading, saving and closing the editor's table.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iostream>

#include "EditorFixture.h"
#include "common/CommonFuct.h"
#include "platform/AnsiText.h"
#include "support/SpecialFiles.h"

namespace test {
namespace {

using orvalis::Column;
using orvalis::Picture;
using orvalis::TRansFrm;
using orvalis::col;

const std::string kIncomplete =
    "The transformation set could not be saved. Please ensure that all requested information was entered.";

class TRansFrmFile : public EditorTest {};

TEST_F(TRansFrmFile, MissingFileGivesTheNewFormAndItsSaveIsRefused) {
  TRansFrm form;
  form.Load();
  EXPECT_EQ(form.grid().rows(), 2);
  EXPECT_EQ(rowTexts(form, 1), std::vector<std::string>(6));
  EXPECT_EQ(form.curRow(), 0);
  EXPECT_TRUE(kit->calls.empty());

  EXPECT_FALSE(form.SaveBtn_Click());
  ASSERT_EQ(kit->messages.size(), 1u);
  EXPECT_EQ(kit->messages[0].text, kIncomplete);
  EXPECT_EQ(kit->messages[0].title, std::string(CommonFuct::kScriptTitle) + " Error");
  EXPECT_FALSE(form.closed());
  EXPECT_FALSE(TempFolder::read(filePath()).has_value());
}

TEST_F(TRansFrmFile, UnreadableTableIsAnErrorAndNoSaveWritesOverIt) {
  struct Case {
    const char* name;
    std::function<std::string()> make;  // "" when made, else the reason it cannot be here
  };
  const std::string table = crlf({titleLine(), "1\t1\t1\tO\t15.995\ta", "2\t1\t1\tH2\t2.016\tb"});
  const Case cases[] = {
      {"a folder", [&] { std::filesystem::create_directory(filePath()); return std::string(); }},
      {"a FIFO", [&] { return makeFifo(filePath()); }},
      {"a device", [&] { return makeZeroDevice(filePath()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(filePath());
    if (const std::string why = c.make(); !why.empty()) {
      std::cout << "[ SKIPPED  ] " << c.name << ": " << why << '\n';
      continue;
    }
    kit->messages.clear();
    Watchdog dog(20);
    TRansFrm form;
    form.Load();
    EXPECT_TRUE(form.loadFailed());
    ASSERT_EQ(kit->messages.size(), 1u);
    EXPECT_EQ(kit->messages[0].text.rfind("The transformation table could not be read: ", 0), 0u) << kit->messages[0].text;
    // "Use all" on the empty grid and a save: refused, the file as it was.
    form.mnuUseAll_Click();
    EXPECT_FALSE(form.SaveBtn_Click());
    EXPECT_FALSE(form.closed());
    const auto type = typeOf(filePath());
    EXPECT_TRUE(type == S_IFDIR || type == S_IFIFO || type == S_IFCHR) << type;
  }
  std::filesystem::remove_all(filePath());

  // A file the user may not read (mode 0200): the load fails, and so does the save after it.
  home.folder().write(orvalis::kTransformationsFileName, table);
  ::chmod(filePath().c_str(), 0200);
  ::chmod(home.path().c_str(), 0755);
  const Outcome save = runWithoutPrivileges([&] {
    TRansFrm form;
    form.LoadFile(filePath());
    if (!form.loadFailed()) return;
    form.mnuUseAll_Click();
    form.SaveToFile();
  });
  if (!save.ran) GTEST_SKIP() << "cannot run as an ordinary user here";
  EXPECT_EQ(save.errorNumber, 70);
  ::chmod(filePath().c_str(), 0600);
  EXPECT_EQ(fileBytes(), table);
}

TEST_F(TRansFrmFile, LfOnlyAndCrOnlyFilesReadLikeCrLf) {
  const std::vector<std::string> lines{titleLine(), "1\t1\t1\tO\t15.995\ta", "2\t0\t1\tH2\t2.016\tb",
                                       "3\t1\t-1\tCH2\t-14.016\tc"};
  for (const char* end : {"\n", "\r"}) {
    std::string bytes;
    for (const auto& l : lines) bytes += l + end;
    home.folder().write(orvalis::kTransformationsFileName, bytes);
    TRansFrm form;
    form.Load();
    ASSERT_EQ(form.grid().dataRows(), 3) << (end[0] == '\n' ? "LF" : "CR");
    EXPECT_EQ(rowTexts(form, 3), (std::vector<std::string>{"3", "1", "-1", "CH2", "-14.016", "c"}));
    EXPECT_EQ(form.grid().cell(1, col(Column::Use)).picture, Picture::Check);
    // Saved back with CR LF, every row kept.
    EXPECT_TRUE(form.SaveBtn_Click());
    EXPECT_EQ(fileBytes(), crlf(lines));
  }
}

TEST_F(TRansFrmFile, TitleOnlyFileOpensWithoutRowsAndSavesAsItWas) {
  writeFile({});
  TRansFrm form;
  form.Load();
  EXPECT_EQ(form.grid().dataRows(), 0);
  EXPECT_EQ(form.curRow(), 1);
  EXPECT_TRUE(form.SaveBtn_Click());
  EXPECT_TRUE(form.closed());
  EXPECT_EQ(fileBytes(), titleLine() + "\r\n");
}

TEST_F(TRansFrmFile, LoadRenumbersAndShowsTheCheckOnlyForOne) {
  writeFile({"7\t1\t1\tO\t15.995\toxidation", "3\t0\t2\tO\t31.990\tdi-oxidation", "5\t\t-1\tCH2\t-14.016\tx",
             "9\tyes\t1\tH2\t2.016\ty"});
  TRansFrm form;
  form.Load();
  ASSERT_EQ(form.grid().dataRows(), 4);
  const std::vector<Picture> pictures{Picture::Check, Picture::None, Picture::None, Picture::None};
  for (int r = 1; r <= 4; ++r) {
    const auto& use = form.grid().cell(r, col(Column::Use));
    EXPECT_EQ(form.grid().text(r, 0), std::to_string(r));
    EXPECT_EQ(use.picture, pictures[r - 1]) << r;
    EXPECT_EQ(use.textColour, orvalis::kWhite) << r;
  }
  EXPECT_EQ(form.grid().text(3, col(Column::MassOffset)), "-14.016");
  EXPECT_EQ(form.curRow(), 1);
}

TEST_F(TRansFrmFile, SaveWritesTheFormatAndKeepsAnsiText) {
  // A name with "é" (0xE9 in Windows-1252) and a line numbered out of order.
  writeFile({"4\t1\t1\tO\t15.995\tn\xE9", "2\t0\t-1\tCH2\t-14.016\tdemethylation\textra"});
  TRansFrm form;
  form.Load();
  EXPECT_EQ(form.grid().text(1, col(Column::Name)), "n\xC3\xA9");
  ASSERT_TRUE(form.SaveBtn_Click());
  EXPECT_EQ(fileBytes(), crlf({titleLine(), "1\t1\t1\tO\t15.995\tn\xE9", "2\t0\t-1\tCH2\t-14.016\tdemethylation"}));
}

TEST_F(TRansFrmFile, NamesInAnyScriptRoundTripAndAnsiFilesStayByteForByte) {
  const std::string bom = "\xEF\xBB\xBF";
  std::string high;  // every byte Windows-1252 gives a character
  for (int b = 0x80; b <= 0xFF; ++b) high.push_back(static_cast<char>(b));
  const auto table = [](const std::string& name) { return crlf({titleLine(), "1\t1\t1\tO\t15.995\t" + name}); };
  struct Row {
    const char* name;
    std::string before;     // the file as found
    std::string shownName;  // the name the grid shows
    std::string after;      // the file after "&Save"
  };
  const Row rows[] = {
      {"UTF-8 file with a beta", bom + table("\u03B2-oxidation \u041C"), "\u03B2-oxidation \u041C",
       bom + table("\u03B2-oxidation \u041C")},
      {"UTF-8 file that Windows-1252 holds is saved as ANSI", bom + table("n\u00E9"), "n\u00E9", table("n\xE9")},
      {"ANSI file byte for byte", table(high), platform::ansiToUtf8(high), table(high)},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    home.folder().write(orvalis::kTransformationsFileName, r.before);
    TRansFrm form;
    form.Load();
    ASSERT_EQ(form.grid().dataRows(), 1);
    EXPECT_EQ(form.grid().text(1, col(Column::Name)), r.shownName);
    ASSERT_TRUE(form.SaveBtn_Click());
    EXPECT_EQ(fileBytes(), r.after);
  }
}

TEST_F(TRansFrmFile, EmptyCellInColumnsTwoToFiveRefusesTheSaveAndLeavesTheFile) {
  for (int missing = col(Column::GainLoss); missing <= col(Column::Name); ++missing) {
    std::vector<std::string> fields{"1", "1", "1", "O", "15.995", "oxidation"};
    fields[missing] = "";
    std::string line = fields[0];
    for (int i = 1; i < 6; ++i) line += "\t" + fields[i];
    writeFile({"1\t0\t2\tO\t31.990\tdi-oxidation", line});
    const std::string before = fileBytes();
    kit->messages.clear();

    TRansFrm form;
    form.Load();
    EXPECT_FALSE(form.SaveBtn_Click()) << missing;
    ASSERT_EQ(kit->messages.size(), 1u);
    EXPECT_EQ(kit->messages[0].text, kIncomplete);
    EXPECT_EQ(fileBytes(), before) << missing;
  }
  // Column 0 and the use flag are not examined.
  writeFile({"\t\t1\tO\t15.995\toxidation"});
  TRansFrm form;
  form.Load();
  EXPECT_TRUE(form.SaveBtn_Click());
}

TEST_F(TRansFrmFile, ShortLineOpensWithEmptyCells) {
  writeFile({"1\t1\t1\tO"});
  TRansFrm form;
  form.Load();
  EXPECT_EQ(rowTexts(form, 1), (std::vector<std::string>{"1", "1", "1", "O", "", ""}));
  EXPECT_TRUE(kit->calls.empty());
}

TEST_F(TRansFrmFile, SaveCommitsTheEditInProgressFirst) {
  writeFile({"1\t1\t1\tO\t15.995\toxidation"});
  TRansFrm form;
  form.Load();
  form.MouseDown(orvalis::kLeftButton, 1, col(Column::Formula));
  form.editor().text = "Xx";
  EXPECT_TRUE(form.SaveBtn_Click());
  ASSERT_EQ(kit->messages.size(), 1u);
  EXPECT_EQ(kit->messages[0].text, "The formula Xx is not a valid formula.");
  EXPECT_EQ(fileBytes(), crlf({titleLine(), "1\t1\t1\tXx\t0\toxidation"}));
}

TEST_F(TRansFrmFile, PastedTabsAndLineBreaksStayInsideTheirCell) {
  writeFile({"1\t1\t1\tO\t15.995\toxidation"});
  TRansFrm form;
  form.Load();
  for (auto [column, typed] : {std::pair{Column::Name, "ox\tid\r\nation"}, std::pair{Column::GainLoss, "2\r\n"}}) {
    form.MouseDown(orvalis::kLeftButton, 1, col(column));
    form.editor().text = typed;
    form.textEdTxt_Click();
    EXPECT_FALSE(form.editor().visible) << typed;
  }
  EXPECT_EQ(form.grid().text(1, col(Column::Name)), "ox id  ation");
  ASSERT_TRUE(form.SaveBtn_Click());
  EXPECT_EQ(fileBytes(), crlf({titleLine(), "1\t1\t2  \tO\t" + offset(2 * kO) + "\tox id  ation"}));
}

TEST_F(TRansFrmFile, CancelLeavesTheFileAsItWas) {
  writeFile({"1\t1\t1\tO\t15.995\toxidation"});
  const std::string before = fileBytes();
  TRansFrm form;
  form.Load();
  form.mnuPhaseTwo_Click();
  form.MouseDown(orvalis::kLeftButton, 1, col(Column::Use));
  form.CloseBtn_Click();
  EXPECT_TRUE(form.closed());
  EXPECT_EQ(fileBytes(), before);
}

TEST_F(TRansFrmFile, FailedSaveKeepsTheOldFileAndTheFormOpen) {
  writeFile({"1\t1\t1\tO\t15.995\toxidation"});
  const std::string before = fileBytes();
  ASSERT_EQ(::chmod(home.path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(filePath().c_str(), 0444), 0);
  const std::string path = filePath();
  // The folder is not writable for the unprivileged user: the replacement cannot be made.
  Outcome outcome = runWithoutPrivileges([&] {
    TRansFrm form;
    form.LoadFile(path);
    form.grid().setText(1, col(Column::Name), "changed");
    if (form.SaveBtn_Click()) throw platform::Error(99, "saved");
    if (form.closed() || form.grid().text(1, col(Column::Name)) != "changed") throw platform::Error(98, "state");
    form.SaveToFile();
  });
  if (!outcome.ran) GTEST_SKIP() << "cannot run without privileges here";
  EXPECT_EQ(outcome.errorNumber, 70);  // permission denied, from the save itself
  EXPECT_EQ(fileBytes(), before);
}

TEST_F(TRansFrmFile, ProjectPathWithoutProjectsLeavesTheNewFormAndSaveFails) {
  class NoProjects : public host::DataFolderService {
   public:
    std::string GetProjectPath(const std::string&) override { return "/somewhere/else/"; }
    std::string GetMethodBrowsePath(const std::string&) override { return "/somewhere/else/"; }
  };
  platform::com::registerClass(host::kDataFolderServiceProgId, [] { return std::make_shared<NoProjects>(); });
  TRansFrm form;
  form.Load();
  host::sim::registerComponents();
  EXPECT_EQ(form.curRow(), 0);
  EXPECT_EQ(form.grid().rows(), 2);
  EXPECT_TRUE(kit->calls.empty());
  form.grid().addRow("1\t1\t1\tO\t15.995\tx");
  form.grid().removeRow(1);
  EXPECT_FALSE(form.SaveBtn_Click());  // no file to save to: reported, not taken for a success
  EXPECT_EQ(kit->messages.size(), 1u);
  EXPECT_FALSE(form.closed());
}

// A view that answers the question about a changed table as told, and counts the questions.
class AnsweringView : public orvalis::TwipsView {
 public:
  explicit AnsweringView(orvalis::TableChangedChoice answer) : m_answer(answer) {}
  orvalis::TableChangedChoice askTableChanged(const std::string&) override {
    ++questions;
    return m_answer;
  }
  int questions = 0;

 private:
  orvalis::TableChangedChoice m_answer;
};

TEST_F(TRansFrmFile, SaveAfterAnotherWriterAsksAndLosesNothingUnasked) {
  using orvalis::TableChangedChoice;
  const std::vector<std::string> mine{"1\t0\t1\tO\t15.995\tmine"};
  const std::vector<std::string> theirs{"1\t0\t1\tO\t15.995\toxidation", "2\t0\t1\tSO3\t79.957\ttheirs"};
  struct Case {
    const char* name;
    TableChangedChoice answer;
    bool closed;
    std::vector<std::string> file;  // the data lines on disk afterwards
    std::string row1Name;          // the form's first row afterwards
  };
  for (const Case& c : {Case{"keep", TableChangedChoice::Keep, false, theirs, "mine"},
                        Case{"reload", TableChangedChoice::Reload, false, theirs, "oxidation"},
                        Case{"overwrite", TableChangedChoice::Overwrite, true, mine, "mine"}}) {
    SCOPED_TRACE(c.name);
    writeFile({"1\t0\t1\tO\t15.995\toxidation"});
    AnsweringView view(c.answer);
    TRansFrm form(&view);
    form.LoadFile(filePath());
    form.grid().setText(1, col(Column::Name), "mine");
    writeFile(theirs);  // another program saves meanwhile
    EXPECT_EQ(form.SaveBtn_Click(), c.closed);
    EXPECT_EQ(view.questions, 1);
    EXPECT_EQ(form.closed(), c.closed);
    std::vector<std::string> lines{titleLine()};
    lines.insert(lines.end(), c.file.begin(), c.file.end());
    EXPECT_EQ(fileBytes(), crlf(lines));
    EXPECT_EQ(form.grid().text(1, col(Column::Name)), c.row1Name);
    // Saved or reloaded, the form's next save finds the file as it left it and asks nothing.
    if (c.answer != TableChangedChoice::Keep) {
      EXPECT_TRUE(form.SaveBtn_Click());
      EXPECT_EQ(view.questions, 1);
    }
  }
  // Without a window to ask in, the save is refused with a message naming the file.
  writeFile({"1\t0\t1\tO\t15.995\toxidation"});
  TRansFrm form;
  form.LoadFile(filePath());
  writeFile(theirs);
  EXPECT_FALSE(form.SaveBtn_Click());
  ASSERT_EQ(kit->messages.size(), 1u);
  EXPECT_NE(kit->messages[0].text.find(filePath()), std::string::npos) << kit->messages[0].text;
  EXPECT_EQ(fileBytes(), crlf({titleLine(), theirs[0], theirs[1]}));
}

TEST_F(TRansFrmFile, SaveWaitsForTheTablesLock) {
  writeFile({"1\t0\t1\tO\t15.995\toxidation"});
  TRansFrm form;
  form.LoadFile(filePath());
  form.grid().setText(1, col(Column::Name), "mine");
  // Another program holds the folder's lock, as a command that changes the table does, and
  // saves its row before it lets go.
  const std::string script = "flock " + shellQuoted(home.path()) +
                             " sh -c 'touch \"$0/held\"; sleep 0.5; printf x >> \"$1\"' " + shellQuoted(home.path()) + " " +
                             shellQuoted(filePath()) + " &";
  ASSERT_EQ(std::system(script.c_str()), 0);
  for (int i = 0; i < 500 && !std::filesystem::exists(home.path() + "/held"); ++i) ::usleep(10'000);
  EXPECT_FALSE(form.SaveBtn_Click());  // waited, then found the other program's write
  EXPECT_EQ(fileBytes(), crlf({titleLine(), "1\t0\t1\tO\t15.995\toxidation"}) + "x");
}

}  // namespace
}  // namespace test

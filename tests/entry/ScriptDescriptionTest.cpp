// The description window: caption, text, layout in twips, and its Close button.

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <string>
#include <vector>

#include "common/CommonFuct.h"
#include "entry/QtTestSupport.h"
#include "entry/ScriptDescription.h"
#include "support/CaptionFit.h"
#include "support/Programs.h"
#include "ui/Twips.h"

namespace {

std::vector<std::string> splitAt(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  std::string::size_type start = 0, at;
  while ((at = text.find(separator, start)) != std::string::npos) {
    parts.push_back(text.substr(start, at - start));
    start = at + separator.size();
  }
  parts.push_back(text.substr(start));
  return parts;
}

TEST(ScriptDescriptionTest, TextHasItsSixPartsWithTheirBlanksKept) {
  const std::string title = CommonFuct::kScriptTitle;
  const auto parts = splitAt(orvalis::ScriptDescriptionText(), "\r\n\r\n");
  ASSERT_EQ(parts.size(), 6u);
  EXPECT_EQ(parts[0], "Build IDA/MRM  Methods for Bio-Transformations 1.1");
  EXPECT_EQ(parts[1].rfind("The 'Build IDA/MRM  Methods for Bio-Transformations' script offers customization", 0), 0u);
  EXPECT_TRUE(parts[1].ends_with("reflect the parent drug and common metabolites. ")) << parts[1];
  EXPECT_NE(parts[2].find("the parent drug and metabolites.  This option"), std::string::npos);
  EXPECT_TRUE(parts[2].ends_with("does not contain a MRM experiment.  ")) << parts[2];
  EXPECT_TRUE(parts[3].ends_with("put into multiple acquisition methods.")) << parts[3];
  EXPECT_EQ(parts[4], "The script can be called from the Velmora Explore or Acquire module.  ");
  EXPECT_FALSE(parts[5].empty());
  // The closing line names the build's version, the one project() gives.
  EXPECT_NE(parts[5].find("OrvalisMRM " + test::projectVersion() + " "), std::string::npos) << parts[5];
  for (const auto& part : parts) EXPECT_EQ(part.find_first_of("\r\n"), std::string::npos) << part;
}

TEST(ScriptDescriptionTest, WindowHasItsCaptionTextAndLayout) {
  test::qtApp();
  orvalis::ScriptDescription window;
  EXPECT_EQ(window.windowTitle().toStdString(), "Build IDA/MRM  Methods for Bio-Transformations Description");
  EXPECT_EQ(window.size(), QSize(orvalis::ui::twipsToPixels(5955), orvalis::ui::twipsToPixels(3705)));

  QPlainTextEdit* text = window.Text1();
  EXPECT_EQ(text->geometry(), orvalis::ui::twipsRect(120, 120, 5775, 2775));
  EXPECT_EQ(text->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_NE(text->lineWrapMode(), QPlainTextEdit::NoWrap);
  // The box shows the text's line breaks; nothing else differs.
  EXPECT_EQ(text->toPlainText().replace(QStringLiteral("\n"), QStringLiteral("\r\n")).toStdString(),
            orvalis::ScriptDescriptionText());

  QPushButton* close = window.Command1();
  EXPECT_EQ(close->text().toStdString(), "Close");
  EXPECT_EQ(close->geometry(), orvalis::ui::twipsRect(4080, 3120, 1575, 375));
  // The controls lie inside the window.
  EXPECT_TRUE(QRect(QPoint(0, 0), window.size()).contains(text->geometry()));
  EXPECT_TRUE(QRect(QPoint(0, 0), window.size()).contains(close->geometry()));
}

TEST(ScriptDescriptionTest, TheCloseCaptionFitsItsButton) {
  test::qtApp();
  orvalis::ScriptDescription window;
  window.show();
  const auto captions = test::measureCaptions(window);
  ASSERT_EQ(captions.size(), 1u);  // the text box holds text, not a caption
  EXPECT_TRUE(captions[0].fits()) << captions[0];
}

TEST(ScriptDescriptionTest, CloseEndsTheModalShow) {
  test::qtApp();
  orvalis::ScriptDescription window;
  bool wasShown = false;
  QTimer::singleShot(0, &window, [&] {
    wasShown = window.isVisible() && QApplication::activeModalWidget() == &window;
    window.Command1()->click();
  });
  EXPECT_EQ(window.exec(), QDialog::Accepted);
  EXPECT_TRUE(wasShown);
  EXPECT_FALSE(window.isVisible());
}

}  // namespace

#include "entry/ScriptDescription.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include "common/CommonFuct.h"
#include "platform/Version.h"
#include "ui/Twips.h"

namespace orvalis {

namespace {

// Layout in twips: the window's client area and its two controls.
constexpr int kWindowWidth = 5955, kWindowHeight = 3705;
constexpr int kText1Left = 120, kText1Top = 120, kText1Width = 5775, kText1Height = 2775;
constexpr int kCommand1Left = 4080, kCommand1Top = 3120, kCommand1Width = 1575, kCommand1Height = 375;

constexpr const char* kParagraphBreak = "\r\n\r\n";

}  // namespace

const std::string& ScriptDescriptionText() {
  static const std::string text = [] {
    const std::string title = CommonFuct::kScriptTitle;
    const std::string parts[] = {
        title + " 1.1",
        "The '" + title +
            "' script offers customization of an existing MRM (IDA) method for the quantitation and screening of "
            "metabolites. The script creates a new MRM method from an existing one based on the information on "
            "parent and fragment masses of a given drug. The MRM transitions in the new method will reflect the "
            "parent drug and common metabolites. ",
        "The script can also create a new IDA method containing an inclusion list of the parent drug and "
        "metabolites.  This option is automatically selected if the starter method does not contain a MRM "
        "experiment.  ",
        "The metabolite set for both cases can be taken from the current Orvalis settings. If needed, the "
        "biotransformation-specific transitions are put into multiple acquisition methods.",
        "The script can be called from the Velmora Explore or Acquire module.  ",
        "OrvalisMRM " + std::string(platform::kVersion) + " script for Velmora, built on Linux with Qt.",
    };
    std::string joined;
    for (const auto& part : parts) {
      if (!joined.empty()) joined += kParagraphBreak;
      joined += part;
    }
    return joined;
  }();
  return text;
}

ScriptDescription::ScriptDescription(QWidget* owner)
    : QDialog(owner), m_text1(new QPlainTextEdit(this)), m_command1(new QPushButton(this)) {
  setObjectName(QStringLiteral("ScriptDescription"));
  setAttribute(Qt::WA_DeleteOnClose, false);
  setFixedSize(ui::twipsToPixels(kWindowWidth), ui::twipsToPixels(kWindowHeight));

  m_text1->setObjectName(QStringLiteral("Text1"));
  m_text1->setGeometry(ui::twipsRect(kText1Left, kText1Top, kText1Width, kText1Height));
  m_text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  m_text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_text1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // The description is a constant: editing it would change nothing, so the box only shows it.
  m_text1->setReadOnly(true);

  m_command1->setObjectName(QStringLiteral("Command1"));
  m_command1->setText(QStringLiteral("Close"));
  m_command1->setGeometry(ui::twipsRect(kCommand1Left, kCommand1Top, kCommand1Width, kCommand1Height));
  m_command1->setDefault(true);
  connect(m_command1, &QPushButton::clicked, this, &ScriptDescription::Command1_Click);

  // Load: the caption and the text.
  setWindowTitle(QString::fromUtf8(CommonFuct::kScriptTitle) + QStringLiteral(" Description"));
  // The box shows line breaks, not CR LF pairs.
  m_text1->setPlainText(QString::fromStdString(ScriptDescriptionText()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void ScriptDescription::Command1_Click() { accept(); }

}  // namespace orvalis

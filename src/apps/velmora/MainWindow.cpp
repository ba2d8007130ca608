#include "MainWindow.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "MethodViewer.h"
#include "ScriptCall.h"
#include "host/HostApplication.h"
#include "host/sim/Application.h"
#include "host/sim/DataFolders.h"
#include "platform/ComponentModel.h"
#include "platform/Error.h"
#include "platform/Toolkit.h"
#include "platform/Version.h"
#include "platform/VelmoraHome.h"

namespace velmora {

namespace {
constexpr const char* kHostTitle = "Velmora";
constexpr int kProgIdRole = Qt::UserRole;
constexpr int kPathRole = Qt::UserRole;
constexpr const char* kMethodFilter = "Velmora Acquisition Method Files (*.dam)";
}  // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("VelmoraMainWindow"));
  setWindowTitle(QString::fromLatin1(kHostTitle));
  createActions();
  createMenus();
  createCentralWidget();
  statusBar()->showMessage(QStringLiteral("Data folder: %1").arg(QString::fromStdString(platform::velmoraHome())));
  auto* version = new QLabel(QStringLiteral("%1 %2").arg(QString::fromLatin1(kHostTitle), QString::fromLatin1(platform::kVersion)));
  version->setObjectName(QStringLiteral("VersionLabel"));
  statusBar()->addPermanentWidget(version);
  resize(560, 360);
  refreshScripts();
  refreshLastRun();
}

void MainWindow::createActions() {
  m_runAction = new QAction(QStringLiteral("&Run"), this);
  m_runAction->setShortcut(QKeySequence(Qt::Key_F5));
  connect(m_runAction, &QAction::triggered, this, [this] { callSelected("ProcessActive"); });
  m_descAction = new QAction(QStringLiteral("Show &Description"), this);
  connect(m_descAction, &QAction::triggered, this, [this] { callSelected("ShowDesc"); });
  m_prefsAction = new QAction(QStringLiteral("Show &Preferences"), this);
  connect(m_prefsAction, &QAction::triggered, this, [this] { callSelected("ShowPrefs"); });
  m_refreshAction = new QAction(QStringLiteral("Re&fresh"), this);
  connect(m_refreshAction, &QAction::triggered, this, &MainWindow::refreshScripts);
  m_aboutAction = new QAction(QStringLiteral("&About Velmora"), this);
  connect(m_aboutAction, &QAction::triggered, this, [] {
    platform::toolkit().showMessage(kHostTitle, std::string(kHostTitle) + " " + platform::kVersion +
                                                    ": the host for acquisition-method scripts.");
  });
  m_openMethodAction = new QAction(QStringLiteral("Open &Method\u2026"), this);
  m_openMethodAction->setShortcut(QKeySequence::Open);
  connect(m_openMethodAction, &QAction::triggered, this, &MainWindow::openMethodFile);
  m_exitAction = new QAction(QStringLiteral("E&xit"), this);
  m_exitAction->setShortcut(QKeySequence::Quit);
  connect(m_exitAction, &QAction::triggered, this, &QWidget::close);
}

void MainWindow::createMenus() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  file->addAction(m_openMethodAction);
  file->addSeparator();
  file->addAction(m_exitAction);
  QMenu* script = menuBar()->addMenu(QStringLiteral("&Script"));
  script->addAction(m_runAction);
  script->addAction(m_descAction);
  script->addAction(m_prefsAction);
  script->addSeparator();
  script->addAction(m_refreshAction);
  QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
  help->addAction(m_aboutAction);
}

void MainWindow::createCentralWidget() {
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->addWidget(new QLabel(QStringLiteral("Scripts:"), central));
  m_scripts = new QListWidget(central);
  m_scripts->setObjectName(QStringLiteral("ScriptList"));
  layout->addWidget(m_scripts);
  m_emptyNote = new QLabel(QStringLiteral("No scripts are registered. Register one with: velmora register PATH"), central);
  m_emptyNote->setWordWrap(true);
  layout->addWidget(m_emptyNote);
  m_lastRunLabel = new QLabel(QStringLiteral("Methods of the last run:"), central);
  layout->addWidget(m_lastRunLabel);
  m_lastRun = new QListWidget(central);
  m_lastRun->setObjectName(QStringLiteral("LastRunMethods"));
  m_lastRun->setMaximumHeight(110);
  layout->addWidget(m_lastRun);
  connect(m_lastRun, &QListWidget::itemActivated, this,
          [this](QListWidgetItem* item) { openMethod(item->data(kPathRole).toString()); });

  auto* buttons = new QHBoxLayout;
  m_runButton = new QPushButton(QStringLiteral("Run"), central);
  m_runButton->setObjectName(QStringLiteral("RunButton"));
  m_descButton = new QPushButton(QStringLiteral("Description"), central);
  m_prefsButton = new QPushButton(QStringLiteral("Preferences"), central);
  connect(m_runButton, &QPushButton::clicked, m_runAction, &QAction::trigger);
  connect(m_descButton, &QPushButton::clicked, m_descAction, &QAction::trigger);
  connect(m_prefsButton, &QPushButton::clicked, m_prefsAction, &QAction::trigger);
  buttons->addStretch();
  buttons->addWidget(m_runButton);
  buttons->addWidget(m_descButton);
  buttons->addWidget(m_prefsButton);
  layout->addLayout(buttons);
  setCentralWidget(central);

  connect(m_scripts, &QListWidget::currentRowChanged, this, &MainWindow::updateActions);
  connect(m_scripts, &QListWidget::itemActivated, m_runAction, &QAction::trigger);
}

void MainWindow::refreshScripts() {
  const QString current = m_scripts->currentItem() ? m_scripts->currentItem()->data(kProgIdRole).toString() : QString();
  m_scripts->clear();
  try {
    for (const auto& script : platform::com::registeredScripts()) {
      auto* item = new QListWidgetItem(QString::fromStdString(script.scriptTitle), m_scripts);
      item->setData(kProgIdRole, QString::fromStdString(script.progId));
      item->setToolTip(QString::fromStdString(script.progId + "  " + script.libraryPath));
      if (item->data(kProgIdRole).toString() == current) m_scripts->setCurrentItem(item);
    }
  } catch (const platform::Error& e) {
    platform::toolkit().showMessage(kHostTitle, "The registered scripts cannot be read: " + e.description());
  }
  if (m_scripts->currentRow() < 0 && m_scripts->count() > 0) m_scripts->setCurrentRow(0);
  m_emptyNote->setVisible(m_scripts->count() == 0);
  updateActions();
}

void MainWindow::updateActions() {
  const bool selected = m_scripts->currentItem() != nullptr && !m_callInProgress;
  for (QAction* action : {m_runAction, m_descAction, m_prefsAction}) action->setEnabled(selected);
  for (QPushButton* button : {m_runButton, m_descButton, m_prefsButton}) button->setEnabled(selected);
}

void MainWindow::callSelected(const char* operation) {
  QListWidgetItem* item = m_scripts->currentItem();
  if (item == nullptr || m_callInProgress) return;
  const std::string progId = item->data(kProgIdRole).toString().toStdString();
  // One script call at a time: a second one would run inside the first one's event loop and
  // hold it there until it ended.
  m_callInProgress = true;
  updateActions();
  // A script's failure reaches its host, which tells the user and stays up.
  try {
    callScript(progId, operation);
  } catch (const platform::Error& e) {
    platform::toolkit().showMessage(kHostTitle, progId + " " + operation + ": " + e.description() + " (" +
                                                    std::to_string(e.number()) + ")");
  } catch (const std::exception& e) {
    platform::toolkit().showMessage(kHostTitle, progId + " " + operation + ": " + e.what());
  }
  m_callInProgress = false;
  updateActions();
  refreshLastRun();
}

void MainWindow::refreshLastRun() {
  m_lastRun->clear();
  try {
    auto running = platform::com::getRunning(host::kHostApplicationProgId);
    if (auto app = std::dynamic_pointer_cast<host::sim::Application>(running))
      for (const auto& path : app->LastRunMethods()) {
        auto* item = new QListWidgetItem(QFileInfo(QString::fromStdString(path)).fileName(), m_lastRun);
        item->setData(kPathRole, QString::fromStdString(path));
        item->setToolTip(QString::fromStdString(path));
      }
  } catch (const platform::Error&) {
    // No running host object: no run to list.
  }
  m_lastRunLabel->setVisible(m_lastRun->count() > 0);
  m_lastRun->setVisible(m_lastRun->count() > 0);
}

void MainWindow::openMethodFile() {
  // The project's method folder, where the runs save their methods.
  QString folder;
  try {
    folder = QString::fromStdString(host::sim::DataFolders().GetMethodBrowsePath(""));
  } catch (const platform::Error&) {
    folder = QString::fromStdString(platform::velmoraHome()) + QStringLiteral("Projects");
  }
  const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Open Method"),
                                                    QDir(folder).exists() ? folder : QString(),
                                                    QString::fromLatin1(kMethodFilter));
  if (!path.isEmpty()) openMethod(path);
}

void MainWindow::openMethod(const QString& path) {
  try {
    MethodViewer::open(path, this);
  } catch (const platform::Error& e) {
    platform::toolkit().showMessage(kHostTitle, "The method cannot be opened: " + e.description() + " (" +
                                                    std::to_string(e.number()) + ")");
  }
}

}  // namespace velmora

#pragma once
// The host's main window: the registered scripts, and the operations the user calls on them.

#include <QMainWindow>

#include <string>

class QAction;
class QLabel;
class QListWidget;
class QPushButton;

namespace velmora {

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit MainWindow(QWidget* parent = nullptr);

  /// Reads the registered scripts from the registry records again.
  void refreshScripts();
  /// Lists the methods the last "Make Methods" run saved through this host.
  void refreshLastRun();

 private:
  void createActions();
  void createMenus();
  void createCentralWidget();
  void updateActions();
  /// Calls an operation of the selected script; its failures are told to the user.
  void callSelected(const char* operation);
  /// "File > Open Method...": a method file in a viewer window of its own.
  void openMethodFile();
  void openMethod(const QString& path);

  QListWidget* m_scripts = nullptr;
  QLabel* m_emptyNote = nullptr;
  QPushButton* m_runButton = nullptr;
  QPushButton* m_descButton = nullptr;
  QPushButton* m_prefsButton = nullptr;
  QAction* m_runAction = nullptr;
  QAction* m_descAction = nullptr;
  QAction* m_prefsAction = nullptr;
  QAction* m_refreshAction = nullptr;
  QAction* m_aboutAction = nullptr;
  QAction* m_exitAction = nullptr;
  QAction* m_openMethodAction = nullptr;
  QLabel* m_lastRunLabel = nullptr;
  QListWidget* m_lastRun = nullptr;  ///< paths saved by the last run; activating one opens it
  bool m_callInProgress = false;  ///< a script operation is running; the script actions wait
};

}  // namespace velmora

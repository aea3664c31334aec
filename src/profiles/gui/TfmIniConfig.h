#pragma once

#include "profiles/ProfileEditorController.h"

#include <QDialog>
#include <memory>
#include <vector>

class ConnectionTestRun;
class DataGrid;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

// The window "Inidatei Konfiguration": the profiles of one profile file
// grouped by kind, the input fields per kind, and the buttons that load,
// change, test and save them. A view over ProfileEditorController; the
// connection test runs on a worker thread behind a wait window.
class TfmIniConfig : public QDialog
{
    Q_OBJECT
public:
    // `connectTimeoutSeconds`: how long the test may wait for a server.
    explicit TfmIniConfig(int connectTimeoutSeconds, QWidget *parent = nullptr);
    TfmIniConfig(int connectTimeoutSeconds, const ConnectionDefaults &defaults, QWidget *parent = nullptr);
    ~TfmIniConfig() override;

    ProfileEditorController &controller() { return *m_controller; }
    int connectTimeoutSeconds() const { return m_connectTimeoutSeconds; }

    // "Laden" with the file already chosen (the button asks for it first).
    void LoadFile(const QString &fileName);

    DataGrid *cxG = nullptr;
    QPushButton *btNew = nullptr;
    QPushButton *btChange = nullptr;
    QPushButton *btDel = nullptr;
    QLineEdit *edName = nullptr;
    QPushButton *btTestAndSave = nullptr;
    QPushButton *btAbort = nullptr;
    QCheckBox *cbShowPasswords = nullptr;
    QTabWidget *cxPC = nullptr;
    QWidget *cxTsInterbase = nullptr;
    QWidget *cxTsOracle = nullptr;
    QWidget *cxTsMSSql = nullptr;
    QWidget *cxTsMySql = nullptr;
    QLineEdit *edIBServer = nullptr;
    QLineEdit *edIBFilename = nullptr;
    QLineEdit *edIBUser = nullptr;
    QLineEdit *edIBPass = nullptr;
    QComboBox *cbOraAccessType = nullptr;
    QLineEdit *edOraListener = nullptr;
    QLineEdit *edOraServer = nullptr;
    QLineEdit *edOraPort = nullptr;
    QLineEdit *edOraSid = nullptr;
    QLineEdit *edOraUser = nullptr;
    QLineEdit *edOraPass = nullptr;
    QLineEdit *edMSSQLServerName = nullptr;
    QLineEdit *edMSSQLDatabase = nullptr;
    QLineEdit *edMSSqlUser = nullptr;
    QLineEdit *edMSSQLPass = nullptr;
    QLineEdit *edMySQLServerName = nullptr;
    QLineEdit *edMySQLDatabase = nullptr;
    QLineEdit *edMySqlUser = nullptr;
    QLineEdit *edMySQLPass = nullptr;
    QPushButton *btLoad = nullptr;
    QPushButton *btSave = nullptr;

private:
    void buildList(QWidget *area);
    QWidget *buildEditArea();
    QWidget *buildInterbaseTab();
    QWidget *buildOracleTab();
    // The object names of a server tab and its four edits.
    struct ServerTabNames {
        const char *tab;
        const char *server;
        const char *database;
        const char *user;
        const char *password;
    };
    QWidget *buildServerDatabaseTab(const ServerTabNames &names, QLineEdit *&server, QLineEdit *&database,
                                    QLineEdit *&user, QLineEdit *&password);
    QWidget *buildMssqlTab();
    QWidget *buildMysqlTab();
    void applyEnabling();
    void showFields();
    ProfileEditorFields collectFields() const;
    void applyAccessTypeRule(int accessType);
    void showPasswords(bool shown);
    void selectCurrentRow(int row);
    QWidget *tabOfType(const QString &type) const;
    QString typeOfTab(const QWidget *tab) const;

    void btLoadClick();
    void btSaveClick();
    void btTestAndSaveClick();
    // Runs the test off the user-interface thread; false when it failed or
    // the user gave up waiting.
    bool testConnection(const ProfileEditorController::TestRequest &request);
    void showError(const QString &text);

    std::unique_ptr<ProfileEditorController> m_controller;
    int m_connectTimeoutSeconds;
    bool m_syncing = false;
    std::vector<std::unique_ptr<ConnectionTestRun>> m_abandonedTests;
};

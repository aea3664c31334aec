/*
 * Builds the profile editor window and binds it to ProfileEditorController, which holds the
 * profile list model and the editor's fields. Buttons call the controller, and its modeChanged,
 * fieldsChanged and currentRowChanged signals drive applyEnabling, showFields and
 * selectCurrentRow, which copy its state into the widgets. The typed edits reach the controller
 * only through collectFields, when "Testen und Speichern" is pressed. The connection test runs in
 * a ConnectionTestRun behind a ConnectionTestDialog, and runs the user stops waiting for are kept
 * in m_abandonedTests until they finish. m_syncing keeps the grid's own selection signal from
 * echoing a row back to the controller while the window moves the selection itself.
 */
#include "profiles/gui/TfmIniConfig.h"

#include "common/Error.h"
#include "db/SqlConnection.h"
#include "profiles/gui/ConnectionTestDialog.h"
#include "profiles/gui/IniFileDialog.h"
#include "profiles/ConnectionTestRun.h"
#include "profiles/ProfileTypeName.h"
#include "ui/DataGrid.h"
#include "ui/ShowMsg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Each widget gets the object name that findChild can look it up by.
QLineEdit *makeEdit(const char *name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

QLineEdit *makePasswordEdit(const char *name, QWidget *parent)
{
    QLineEdit *edit = makeEdit(name, parent);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

// An edit with a note in small print beside it.
QWidget *withNote(QLineEdit *edit, const QString &note)
{
    // The box is made without a parent; QFormLayout::addRow reparents it into the tab.
    auto *box = new QWidget;
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit, 1);
    auto *label = new QLabel(note, box);
    // Disabled so the note is drawn greyed out.
    label->setEnabled(false);
    layout->addWidget(label);
    return box;
}

QPushButton *makeButton(const QString &text, const char *name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    // Push buttons in a QDialog are auto-default otherwise, and Enter in an edit would press one
    // of them.
    button->setAutoDefault(false);
    return button;
}

} // namespace

// Delegates to the second constructor with the installed connection defaults.
TfmIniConfig::TfmIniConfig(int connectTimeoutSeconds, QWidget *parent)
    : TfmIniConfig(connectTimeoutSeconds, InstalledConnectionDefaults(), parent)
{
}

TfmIniConfig::TfmIniConfig(int connectTimeoutSeconds, const ConnectionDefaults &defaults, QWidget *parent)
    : QDialog(parent),
      m_controller(std::make_unique<ProfileEditorController>(defaults)),
      m_connectTimeoutSeconds(connectTimeoutSeconds)
{
    setObjectName(QStringLiteral("fmIniConfig"));
    setWindowTitle(tr("Inidatei Konfiguration"));
    resize(870, 640);

    auto *listArea = new QWidget(this);
    listArea->setObjectName(QStringLiteral("paList"));
    // buildList hands m_controller's model to the grid, so the controller has to be created in the
    // initializer list before this call.
    buildList(listArea);
    QWidget *editArea = buildEditArea();

    btLoad = makeButton(tr("Laden"), "btLoad", this);
    btSave = makeButton(tr("Speichern"), "btSave", this);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(btLoad);
    bottom->addWidget(btSave);
    bottom->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(listArea, 1);
    layout->addWidget(editArea);
    layout->addLayout(bottom);

    // Every widget exists by now; connecting any earlier would pass null pointers to connect.
    ProfileEditorController *c = m_controller.get();
    // The lambdas hold the raw controller pointer. The controller lives as long as this window,
    // which owns it through m_controller and is the context of these connections.
    connect(btNew, &QPushButton::clicked, this, [c] { c->newEntry(); });
    connect(btChange, &QPushButton::clicked, this, [c] { c->change(); });
    connect(btDel, &QPushButton::clicked, this, [c] { c->deleteEntry(); });
    connect(btAbort, &QPushButton::clicked, this, [c] { c->abort(); });
    connect(btLoad, &QPushButton::clicked, this, &TfmIniConfig::btLoadClick);
    connect(btSave, &QPushButton::clicked, this, &TfmIniConfig::btSaveClick);
    connect(btTestAndSave, &QPushButton::clicked, this, &TfmIniConfig::btTestAndSaveClick);
    // activated fires only for a choice the user makes, not for setCurrentIndex in showFields, so
    // showFields applies the rule itself.
    connect(cbOraAccessType, &QComboBox::activated, this, &TfmIniConfig::applyAccessTypeRule);
    connect(cbShowPasswords, &QCheckBox::toggled, this, &TfmIniConfig::showPasswords);

    connect(c, &ProfileEditorController::modeChanged, this, &TfmIniConfig::applyEnabling);
    connect(c, &ProfileEditorController::fieldsChanged, this, &TfmIniConfig::showFields);
    connect(c, &ProfileEditorController::currentRowChanged, this, &TfmIniConfig::selectCurrentRow);
    // The grid's selection is passed to the controller unless selectCurrentRow is moving it;
    // otherwise the controller's own row would be sent straight back to it.
    connect(cxG, &DataGrid::currentRowChanged, this, [this, c](int row) {
        if (!m_syncing)
            c->setCurrentRow(row);
    });

    // The controller's signals have not fired for its starting state, so the widgets and their
    // enabling are filled once here.
    showFields();
    applyEnabling();
}

TfmIniConfig::~TfmIniConfig() = default;

void TfmIniConfig::buildList(QWidget *area)
{
    cxG = new DataGrid(area);
    cxG->setObjectName(QStringLiteral("cxG"));
    cxG->setModel(&m_controller->model());
    cxG->setRowSelect(true);
    cxG->setEditingEnabled(false);
    cxG->setInsertDeleteEnabled(false);
    cxG->setColumnFilterEnabled(false);
    cxG->setGroupBoxVisible(false);
    // Only Name and Data are shown. ID and Type stay in the model, and Type serves as the grouping
    // column below.
    cxG->setColumnVisible(ProfileListModel::ColId, false);
    cxG->setColumnVisible(ProfileListModel::ColType, false);
    // The column settings are taken into a local, changed, and written back with setColumn.
    GridColumn name = cxG->column(ProfileListModel::ColName);
    name.minWidth = 200;
    name.width = 200;
    cxG->setColumn(ProfileListModel::ColName, name);
    GridColumn data = cxG->column(ProfileListModel::ColData);
    data.minWidth = 400;
    data.width = 400;
    cxG->setColumn(ProfileListModel::ColData, data);
    cxG->groupByColumn(ProfileListModel::ColType);
    // The tree that shows the groups gives a reset list default widths;
    // the designed ones are set again.
    const auto applyWidths = [this] {
        cxG->setColumnWidth(ProfileListModel::ColName, 200);
        cxG->setColumnWidth(ProfileListModel::ColData, 400);
    };
    // clear() sends modelReset and append() sends rowsInserted; after either one, the widths are
    // set again.
    connect(&m_controller->model(), &QAbstractItemModel::modelReset, this, applyWidths);
    connect(&m_controller->model(), &QAbstractItemModel::rowsInserted, this, applyWidths);

    btNew = makeButton(tr("Neuen Eintrag"), "btNew", area);
    btChange = makeButton(tr("Ändern"), "btChange", area);
    btDel = makeButton(tr("Eintrag Löschen"), "btDel", area);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btNew);
    buttons->addWidget(btChange);
    buttons->addWidget(btDel);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cxG, 1);
    layout->addLayout(buttons);
}

QWidget *TfmIniConfig::buildEditArea()
{
    auto *area = new QWidget(this);
    area->setObjectName(QStringLiteral("paEdit"));
    edName = makeEdit("edName", area);
    btTestAndSave = makeButton(tr("Testen und Speichern"), "btTestAndSave", area);
    btAbort = makeButton(tr("Abbrechen"), "btAbort", area);
    cbShowPasswords = new QCheckBox(tr("Passwörter anzeigen"), area);
    cbShowPasswords->setObjectName(QStringLiteral("cbShowPasswords"));

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(tr("Name"), area));
    top->addWidget(edName, 1);
    top->addWidget(btTestAndSave);
    top->addWidget(btAbort);
    top->addWidget(cbShowPasswords);

    // showFields and typeOfTab find tabs by widget pointer, not by index or label. So the tab
    // order is free, and the label "Microsoft Sql" need not match the type name "Microsoft SQL".
    cxPC = new QTabWidget(area);
    cxPC->setObjectName(QStringLiteral("cxPC"));
    cxTsInterbase = buildInterbaseTab();
    cxTsOracle = buildOracleTab();
    cxTsMSSql = buildMssqlTab();
    cxTsMySql = buildMysqlTab();
    cxPC->addTab(cxTsInterbase, tr("Interbase"));
    cxPC->addTab(cxTsOracle, tr("Oracle"));
    cxPC->addTab(cxTsMSSql, tr("Microsoft Sql"));
    cxPC->addTab(cxTsMySql, tr("MySQL"));

    auto *layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(cxPC);
    return area;
}

QWidget *TfmIniConfig::buildInterbaseTab()
{
    // Made without a parent; cxPC->addTab in buildEditArea reparents it.
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("cxTsInterbase"));
    edIBServer = makeEdit("edIBServer", tab);
    edIBFilename = makeEdit("edIBFilename", tab);
    edIBUser = makeEdit("edIBUser", tab);
    edIBPass = makePasswordEdit("edIBPass", tab);
    auto *form = new QFormLayout(tab);
    form->addRow(tr("Server"), withNote(edIBServer, tr("wenn die Datenbank lokal ist, dann leer lassen")));
    form->addRow(tr("Dateiname auf dem Server"), edIBFilename);
    form->addRow(tr("Username"), withNote(edIBUser, tr("ist normalerweise immer leer")));
    form->addRow(tr("Password"), withNote(edIBPass, tr("ist normalerweise immer leer")));
    return tab;
}

QWidget *TfmIniConfig::buildOracleTab()
{
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("cxTsOracle"));
    cbOraAccessType = new QComboBox(tab);
    cbOraAccessType->setObjectName(QStringLiteral("cbOraAccessType"));
    // Item 0 is access by server, port and SID, and item 1 is access by listener, the same
    // numbering as ProfileEditorFields::oraAccessType. The index passes straight through
    // setCurrentIndex and currentIndex.
    cbOraAccessType->addItem(tr("Ohne Clientinstallation (Servername + Port + SID)"));
    cbOraAccessType->addItem(tr("Über Listener (Listenername)"));
    edOraListener = makeEdit("edOraListener", tab);
    edOraServer = makeEdit("edOraServer", tab);
    edOraPort = makeEdit("edOraPort", tab);
    edOraSid = makeEdit("edOraSid", tab);
    edOraUser = makeEdit("edOraUser", tab);
    edOraPass = makePasswordEdit("edOraPass", tab);
    auto *form = new QFormLayout(tab);
    form->addRow(tr("Zugriffsart"), cbOraAccessType);
    form->addRow(tr("Listenername"), edOraListener);
    form->addRow(tr("Servername"), edOraServer);
    form->addRow(tr("Port"), edOraPort);
    form->addRow(tr("SID"), edOraSid);
    form->addRow(tr("Username"), edOraUser);
    form->addRow(tr("Password"), edOraPass);
    return tab;
}

// SQL Server and MySQL take the same four fields, each under its own names.
QWidget *TfmIniConfig::buildServerDatabaseTab(const ServerTabNames &names, QLineEdit *&server, QLineEdit *&database,
                                              QLineEdit *&user, QLineEdit *&password)
{
    auto *tab = new QWidget;
    tab->setObjectName(QString::fromLatin1(names.tab));
    // The new edits are written through the reference parameters into the members that
    // buildMssqlTab or buildMysqlTab pass in.
    server = makeEdit(names.server, tab);
    database = makeEdit(names.database, tab);
    user = makeEdit(names.user, tab);
    password = makePasswordEdit(names.password, tab);
    auto *form = new QFormLayout(tab);
    form->addRow(tr("Servername"), server);
    form->addRow(tr("Datenbankname"), database);
    form->addRow(tr("Username"), user);
    form->addRow(tr("Password"), password);
    return tab;
}

QWidget *TfmIniConfig::buildMssqlTab()
{
    return buildServerDatabaseTab({"cxTsMSSql", "edMSSQLServerName", "edMSSQLDatabase", "edMSSqlUser", "edMSSQLPass"},
                                  edMSSQLServerName, edMSSQLDatabase, edMSSqlUser, edMSSQLPass);
}

QWidget *TfmIniConfig::buildMysqlTab()
{
    return buildServerDatabaseTab({"cxTsMySql", "edMySQLServerName", "edMySQLDatabase", "edMySqlUser", "edMySQLPass"},
                                  edMySQLServerName, edMySQLDatabase, edMySqlUser, edMySQLPass);
}

// Copies each flag of the controller's Enabling into its widget. The name edit and the whole tab
// widget share editArea, and a disabled cxPC disables every field inside it.
void TfmIniConfig::applyEnabling()
{
    const ProfileEditorController::Enabling e = m_controller->enabling();
    btNew->setEnabled(e.newEntry);
    btChange->setEnabled(e.change);
    btDel->setEnabled(e.remove);
    btSave->setEnabled(e.save);
    btLoad->setEnabled(e.load);
    cxG->setEnabled(e.list);
    btTestAndSave->setEnabled(e.testAndSave);
    btAbort->setEnabled(e.abort);
    edName->setEnabled(e.editArea);
    cxPC->setEnabled(e.editArea);
}

// An unknown type name gives nullptr, and showFields then leaves the current tab as it is.
QWidget *TfmIniConfig::tabOfType(const QString &type) const
{
    if (type == ProfileTypeName::Oracle)
        return cxTsOracle;
    if (type == ProfileTypeName::MicrosoftSql)
        return cxTsMSSql;
    if (type == ProfileTypeName::MySql)
        return cxTsMySql;
    if (type == ProfileTypeName::Interbase)
        return cxTsInterbase;
    return nullptr;
}

// Any widget other than the Oracle, SQL Server and MySQL tabs, nullptr included, counts as
// Interbase. So collectFields gets Interbase when cxPC has no current widget.
QString TfmIniConfig::typeOfTab(const QWidget *tab) const
{
    if (tab == cxTsOracle)
        return ProfileTypeName::Oracle;
    if (tab == cxTsMSSql)
        return ProfileTypeName::MicrosoftSql;
    if (tab == cxTsMySql)
        return ProfileTypeName::MySql;
    return ProfileTypeName::Interbase;
}

void TfmIniConfig::showFields()
{
    const ProfileEditorFields &f = m_controller->fields();
    edName->setText(f.name);
    edIBServer->setText(f.ibServer);
    edIBFilename->setText(f.ibFilename);
    edIBUser->setText(f.ibUser);
    edIBPass->setText(f.ibPass);
    // An oraAccessType of -1 makes the combo box show no item.
    cbOraAccessType->setCurrentIndex(f.oraAccessType);
    edOraListener->setText(f.oraListener);
    edOraServer->setText(f.oraServer);
    edOraPort->setText(f.oraPort);
    edOraSid->setText(f.oraSid);
    edOraUser->setText(f.oraUser);
    edOraPass->setText(f.oraPass);
    edMSSQLServerName->setText(f.msServer);
    edMSSQLDatabase->setText(f.msDatabase);
    edMSSqlUser->setText(f.msUser);
    edMSSQLPass->setText(f.msPass);
    edMySQLServerName->setText(f.myServer);
    edMySQLDatabase->setText(f.myDatabase);
    edMySqlUser->setText(f.myUser);
    edMySQLPass->setText(f.myPass);

    // A tab is shown only when visibleTypes holds its type name. Hidden tabs keep their field
    // texts, so collectFields still reads them.
    for (QWidget *tab : {cxTsInterbase, cxTsOracle, cxTsMSSql, cxTsMySql})
        cxPC->setTabVisible(cxPC->indexOf(tab), f.visibleTypes.contains(typeOfTab(tab)));
    if (QWidget *active = tabOfType(f.activeType))
        cxPC->setCurrentWidget(active);
    // A new entry chooses no access type and leaves the edits' state alone.
    if (f.oraAccessType >= 0)
        applyAccessTypeRule(f.oraAccessType);
}

ProfileEditorFields TfmIniConfig::collectFields() const
{
    // Starting from the controller's copy keeps the fields that have no widget, such as
    // visibleTypes.
    ProfileEditorFields f = m_controller->fields();
    f.name = edName->text();
    f.ibServer = edIBServer->text();
    f.ibFilename = edIBFilename->text();
    f.ibUser = edIBUser->text();
    f.ibPass = edIBPass->text();
    // Gives -1 when the combo box shows no item, the same value as "no access type chosen".
    f.oraAccessType = cbOraAccessType->currentIndex();
    f.oraListener = edOraListener->text();
    f.oraServer = edOraServer->text();
    f.oraPort = edOraPort->text();
    f.oraSid = edOraSid->text();
    f.oraUser = edOraUser->text();
    f.oraPass = edOraPass->text();
    f.msServer = edMSSQLServerName->text();
    f.msDatabase = edMSSQLDatabase->text();
    f.msUser = edMSSqlUser->text();
    f.msPass = edMSSQLPass->text();
    f.myServer = edMySQLServerName->text();
    f.myDatabase = edMySQLDatabase->text();
    f.myUser = edMySqlUser->text();
    f.myPass = edMySQLPass->text();
    f.activeType = typeOfTab(cxPC->currentWidget());
    return f;
}

// Which Oracle edits take input comes from the controller's two static predicates for the given
// index. Server, port and SID share one answer.
void TfmIniConfig::applyAccessTypeRule(int accessType)
{
    const bool direct = ProfileEditorController::oracleServerEditsEnabled(accessType);
    edOraServer->setEnabled(direct);
    edOraPort->setEnabled(direct);
    edOraSid->setEnabled(direct);
    edOraListener->setEnabled(ProfileEditorController::oracleListenerEnabled(accessType));
}

// Only the echo mode changes; the texts in the four password edits stay as they are.
void TfmIniConfig::showPasswords(bool shown)
{
    for (QLineEdit *edit : {edIBPass, edOraPass, edMSSQLPass, edMySQLPass})
        edit->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
}

// Groups are expanded first so the row does not sit hidden inside a collapsed group, and a
// negative row leaves the grid's selection alone. m_syncing is raised around the change so the
// constructor's lambda does not send the grid's currentRowChanged back to the controller.
void TfmIniConfig::selectCurrentRow(int row)
{
    m_syncing = true;
    cxG->expandAllGroups();
    if (row >= 0)
        cxG->setCurrentModelRow(row);
    m_syncing = false;
}

// A failed load is reported and not rethrown. Either way the groups are expanded and the
// controller's current row is selected, so the window shows whatever the controller holds after
// the attempt.
void TfmIniConfig::LoadFile(const QString &fileName)
{
    try {
        m_controller->load(fileName);
    } catch (const QuendraError &error) {
        showError(error.message());
    }
    cxG->expandAllGroups();
    selectCurrentRow(m_controller->currentRow());
}

// An empty path means the dialog was cancelled, so nothing is loaded and the list stays as it is.
void TfmIniConfig::btLoadClick()
{
    const QString path = chooseExistingIniFile(this);
    if (!path.isEmpty())
        LoadFile(path);
}

// Save errors are shown and swallowed, so the window stays open.
void TfmIniConfig::btSaveClick()
{
    try {
        m_controller->save();
    } catch (const QuendraError &error) {
        showError(error.message());
    }
}

// Order of steps: push the edits into the controller, let it build a TestRequest, test the
// connection, and only on success hand the request back through takeTested. An error from
// beginTest ends the click after a message. A failed or abandoned test leaves the controller
// holding the collected fields, but takeTested is never called.
void TfmIniConfig::btTestAndSaveClick()
{
    // beginTest takes no arguments and works on the controller's state, so the edits have to be in
    // the controller before it is called.
    m_controller->setFields(collectFields());
    ProfileEditorController::TestRequest request;
    try {
        request = m_controller->beginTest();
    } catch (const QuendraError &error) {
        showError(error.message());
        return;
    }
    if (testConnection(request))
        m_controller->takeTested(request);
}

bool TfmIniConfig::testConnection(const ProfileEditorController::TestRequest &request)
{
    // The prefix is shared by both failure messages; "\r\n" puts the error text on a line of its
    // own.
    const QString failure = tr("Die Verbindung konnte nicht hergestellt werden. Fehler:") + QStringLiteral("\r\n");
    SqlConnection prepared;
    try {
        // prepareTest fills the local SqlConnection from the request; only its settings are used
        // afterwards.
        m_controller->prepareTest(prepared, request);
    } catch (const QuendraError &error) {
        showError(failure + error.message());
        return false;
    }
    // The timeout passed to this window's constructor replaces the one prepareTest put in the
    // settings.
    prepared.settings().connectTimeoutSeconds = m_connectTimeoutSeconds;

    // Tests given up earlier that have ended meanwhile are released.
    std::erase_if(m_abandonedTests, [](const auto &run) { return run->isFinished(); });

    auto run = std::make_unique<ConnectionTestRun>(prepared.settings());
    // The run starts before the dialog exists, so a fast test may already be finished at the first
    // poll 20 ms later, and the dialog then accepts at once.
    run->start();
    ConnectionTestRun *running = run.get();
    // The callback reads the run through a raw pointer. The run stays alive in `run`, or after a
    // rejection in m_abandonedTests, so the pointer stays valid for as long as the local dialog
    // can poll.
    ConnectionTestDialog wait([running] { return running->isFinished(); }, this);
    // exec runs a nested event loop, and any result other than Accepted means "Abbrechen" or Esc.
    if (wait.exec() != QDialog::Accepted) {
        // The server may still answer; nobody waits for it any more.
        m_abandonedTests.push_back(std::move(run));
        return false;
    }
    // succeeded and errorText are read only after isFinished has turned true.
    if (!run->succeeded()) {
        showError(failure + run->errorText());
        return false;
    }
    return true;
}

// Every error of this window is shown through ShowMsg as an error message.
void TfmIniConfig::showError(const QString &text)
{
    ShowMsg(text, MsgKind::Error);
}

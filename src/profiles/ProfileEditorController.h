#pragma once

#include "db/ConnectionDefaults.h"
#include "db/SqlConnection.h"
#include "profiles/ProfileEditorFields.h"
#include "profiles/ProfileListModel.h"

#include <QObject>

// The profile editor without its window: the list of one profile file's
// section [Datenbanken], browse and edit mode with what each enables, the
// input fields of the current row, the connection text they make, and
// loading and saving the file. The window binds it to its widgets and runs
// the connection test (off the user-interface thread) between beginTest()
// and takeTested().
class ProfileEditorController : public QObject
{
    Q_OBJECT
public:
    enum class Mode { Browse, Edit };

    // Which controls may be used now.
    struct Enabling {
        bool newEntry = false;
        bool change = false;
        bool remove = false;
        bool save = false;
        bool load = false;
        bool list = false;
        bool testAndSave = false;
        bool abort = false;
        bool editArea = false;
    };

    // One profile ready for its connection test.
    struct TestRequest {
        QString typeName;
        QString suffix;        // the kind suffix for PrepareConnection
        QString storedText;    // what the list and the file get (password scrambled)
        QString testText;      // the same with the password in clear, for the test only
    };

    // The default passwords come from the installed defaults file.
    explicit ProfileEditorController(QObject *parent = nullptr);
    ProfileEditorController(const ConnectionDefaults &defaults, QObject *parent = nullptr);
    ~ProfileEditorController() override;

    ProfileListModel &model() { return m_model; }
    const ProfileListModel &model() const { return m_model; }
    // The editor's own connection: prepared for the row shown, never the program's.
    SqlConnection &connection() { return m_connection; }
    const ConnectionDefaults &defaults() const { return m_defaults; }

    QString fileName() const { return m_fileName; }
    int nextId() const { return m_nextId; }
    bool isNewEntry() const { return m_newEntry; }
    Mode mode() const { return m_mode; }
    int currentRow() const { return m_currentRow; }
    Enabling enabling() const;

    const ProfileEditorFields &fields() const { return m_fields; }
    // The window hands over what the user typed.
    void setFields(const ProfileEditorFields &fields);

    // Which Oracle edits take input for an access type.
    static bool oracleServerEditsEnabled(int accessType) { return accessType == 0; }
    static bool oracleListenerEnabled(int accessType) { return accessType == 1; }

    // "Laden": the profiles of the file's section [Datenbanken], numbered from 1.
    // Throws QuendraError when the file cannot be read; the list stays then.
    void load(const QString &fileName);
    // "Speichern": the list replaces the section's entries in the file, where
    // the section stands; every other line of the file stays as it is.
    // Throws QuendraError ("Der Name %1 ist nicht eindeutig", a key that
    // cannot be stored, a file that cannot be written); nothing is written then.
    void save();

    // The list moved to a row: it is shown, browse mode.
    void setCurrentRow(int row);
    void newEntry();
    void change();
    void deleteEntry();
    void abort();

    // "Testen und Speichern", first step: the name must not be empty; the
    // connection text of the active tab (an empty Oracle port becomes
    // "1521"). Throws QuendraError.
    TestRequest beginTest();
    // Prepares `connection` for the test of `request`. The program-wide
    // current kind stays what the program's own connection set.
    void prepareTest(SqlConnection &connection, const TestRequest &request) const;
    // The test succeeded: the profile enters the list, browse mode.
    void takeTested(const TestRequest &request);

    // The connection text of the fields' active tab (Oracle: fills in the
    // default port). `plainPassword` puts the password in clear, for the test.
    QString buildConnectionText(bool plainPassword);

signals:
    void modeChanged();
    void fieldsChanged();
    void currentRowChanged(int row);

private:
    void enterMode(Mode mode);
    void showRow(int row);
    void fillFromConnection(const QString &type);
    QString passwordField(const QString &typed, bool plainPassword) const;
    void setCurrent(int row);

    ConnectionDefaults m_defaults;
    ProfileListModel m_model;
    SqlConnection m_connection;
    ProfileEditorFields m_fields;
    QString m_fileName;
    int m_nextId = 1;
    int m_currentRow = -1;
    bool m_newEntry = false;
    Mode m_mode = Mode::Browse;

    // The row last shown: its type, the password its tab showed and the
    // password field as it stands in the file. A password left as shown
    // keeps its stored form.
    QString m_shownType;
    QString m_shownPassword;
    QString m_storedPasswordField;
};

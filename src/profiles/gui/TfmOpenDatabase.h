#pragma once

#include "profiles/ConnectionProfile.h"
#include "profiles/ProfileChoiceList.h"

#include <QDialog>
#include <optional>

class QLabel;
class QPushButton;
class QTreeWidget;
class SqlConnection;

// Lets the user pick a profile of a profile ini file and prepares the
// connection for it (without opening it). What was prepared: the caller may
// open the connection. Nothing: no profile, cancelled, or preparing failed
// and was reported. A file with exactly one profile prepares it at once,
// without showing a window. Errors of reading the file (a scrambled
// password that is no number included) reach the caller as QuendraError.
std::optional<PreparedConnection> ChooseDatabase(SqlConnection &connection, const QString &iniFilePath,
                                                 QWidget *parent = nullptr);

// The chooser window of ChooseDatabase.
class TfmOpenDatabase : public QDialog
{
    Q_OBJECT
public:
    TfmOpenDatabase(SqlConnection &connection, QWidget *parent = nullptr);

    // Fills the window from the file; the result is the number of rows.
    int fill(const QString &iniFilePath);
    int rowCount() const;

    // The action of "&Öffnen", Enter and a double click: prepares the
    // focused row's profile. True on success (the window is then closed
    // with OK when it is shown).
    bool Open();
    // What the last successful Open prepared.
    const std::optional<PreparedConnection> &prepared() const { return m_prepared; }

    // The window's outer height for a number of rows: 17 pixels per row,
    // counted from 7 to 20 rows, plus 100.
    static int heightForRows(int rows);

    QLabel *laSelectDB = nullptr;
    QTreeWidget *tlDatabasenames = nullptr;
    QPushButton *sbOpen = nullptr;
    QPushButton *sbCancel = nullptr;

private:
    SqlConnection &m_connection;
    ProfileChoiceList m_profiles;
    std::optional<PreparedConnection> m_prepared;
};

#pragma once

#include "profiles/ProfileChoiceList.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;
class SqlConnection;

// Lets the user pick a profile of a profile ini file and prepares the
// connection for it (without opening it). True: prepared, the caller may
// open the connection. False: no profile, cancelled, or preparing failed
// and was reported. A file with exactly one profile prepares it at once,
// without showing a window. Errors of reading the file (a scrambled
// password that is no number included) reach the caller as QuendraError.
bool ChooseDatabase(SqlConnection &connection, const QString &iniFilePath, QWidget *parent = nullptr);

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

    // The window's outer height for a number of rows: 17 pixels per row,
    // counted from 7 to 20 rows, plus 100.
    static int heightForRows(int rows);

    // The text of the error box when preparing a profile fails: for an
    // error of the database layer with or without the connection text
    // (its password masked), otherwise the error with the support hint.
    static QString PrepareErrorText(const QString &suffix, const QString &connectionText, const QString &errorText,
                                    bool databaseError);

    QLabel *laSelectDB = nullptr;
    QTreeWidget *tlDatabasenames = nullptr;
    QPushButton *sbOpen = nullptr;
    QPushButton *sbCancel = nullptr;

private:
    SqlConnection &m_connection;
    ProfileChoiceList m_profiles;
};

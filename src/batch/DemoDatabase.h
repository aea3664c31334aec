#pragma once

#include <QString>
#include <QStringList>

// The demo database in a folder: an embedded Firebird file
// "quendra-demo.fdb" with customers (KUNDEN), articles (ARTIKEL), orders
// (AUFTRAG) and order lines (AUFTRAGPOS), linked by foreign keys, with the
// generators GEN_KUNDEN, GEN_ARTIKEL and GEN_AUFTRAG and about 6,000 rows of
// German sample data, and the profile file "quendra-demo.ini" beside it
// whose one entry "Demo" opens it. What exists already is left as it is.
class DemoDatabase
{
public:
    explicit DemoDatabase(const QString &folder);

    QString databaseFile() const;
    QString profileFile() const;

    // Creates the folder and whatever of the two files is missing; returns
    // a German line for each file, made or found. Throws QuendraError with a
    // German message; a half-made database is removed.
    QStringList createMissing();

    // The statements that fill a new, empty database.
    static QStringList contentStatements();

private:
    void createDatabase();
    void writeProfile();

    QString m_folder;
};

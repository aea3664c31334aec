/*
 * Creates the demo database and its profile file in one folder, making only the files that are
 * missing. createMissing first checks the folder and creates it if needed. It then handles the
 * database before the profile, so a failed database never leaves a profile pointing at nothing.
 * createDatabase builds the Firebird file under a temporary name from contentStatements and
 * renames it into place; a PartialFile deletes that temporary file on every way out except
 * success. writeProfile records the absolute database path together with DemoUser.
 */
#include "batch/DemoDatabase.h"

#include "common/Error.h"
#include "common/IniFile.h"
#include "db/SqlConnection.h"
#include "db/firebird/FirebirdBackend.h"
#include "profiles/ConnectionProfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Both files sit directly in m_folder under these fixed names, joined by databaseFile and
// profileFile.
const QString DatabaseName = QStringLiteral("quendra-demo.fdb");
const QString ProfileName = QStringLiteral("quendra-demo.ini");
// The embedded engine ignores the password; the user name is taken as given.
const QString DemoUser = QStringLiteral("SYSDBA");

// Removes a half-made database file unless it was handed over.
class PartialFile
{
public:
    // An empty path means there is nothing left to remove.
    explicit PartialFile(QString path) : m_path(std::move(path)) {}
    ~PartialFile()
    {
        if (!m_path.isEmpty())
            QFile::remove(m_path);
    }
    // Copying is refused so that only one object owns the file and the destructor removes it at
    // most once.
    PartialFile(const PartialFile &) = delete;
    PartialFile &operator=(const PartialFile &) = delete;
    // Called only after the rename succeeded, so the finished database is kept.
    void release() { m_path.clear(); }

private:
    QString m_path;
};

} // namespace

// The folder is made absolute here, so the ";" check sees the full path and the profile stores a
// path that works from any working directory; "demo" run in "/home/x" becomes "/home/x/demo".
DemoDatabase::DemoDatabase(const QString &folder) : m_folder(QDir(folder).absolutePath()) {}

QString DemoDatabase::databaseFile() const
{
    return QDir(m_folder).filePath(DatabaseName);
}

QString DemoDatabase::profileFile() const
{
    return QDir(m_folder).filePath(ProfileName);
}

QStringList DemoDatabase::createMissing()
{
    // A profile entry is "Datenbank;Benutzer": a ";" in the path would split it.
    if (m_folder.contains(u';'))
        throw QuendraError(QStringLiteral("Der Ordner \u201E%1\u201C enthält ein \u201E;\u201C; die Profildatei "
                                          "könnte die Datenbank darin nicht angeben.")
                               .arg(QDir::toNativeSeparators(m_folder)));
    // A plain file of that name is refused before mkpath, which also succeeds when the folder
    // already exists.
    if (QFileInfo(m_folder).exists() && !QFileInfo(m_folder).isDir())
        throw QuendraError(QStringLiteral("\u201E%1\u201C ist kein Ordner.").arg(QDir::toNativeSeparators(m_folder)));
    if (!QDir().mkpath(m_folder))
        throw QuendraError(QStringLiteral("Der Ordner \u201E%1\u201C kann nicht angelegt werden.")
                               .arg(QDir::toNativeSeparators(m_folder)));

    QStringList lines;
    // Each file is checked on its own: a present database with a missing profile gets only the
    // profile written.
    if (QFileInfo::exists(databaseFile())) {
        lines.append(QStringLiteral("Demo-Datenbank schon vorhanden: %1").arg(QDir::toNativeSeparators(databaseFile())));
    } else {
        createDatabase();
        lines.append(QStringLiteral("Demo-Datenbank angelegt: %1").arg(QDir::toNativeSeparators(databaseFile())));
    }
    if (QFileInfo::exists(profileFile())) {
        lines.append(QStringLiteral("Demo-Profil schon vorhanden: %1").arg(QDir::toNativeSeparators(profileFile())));
    } else {
        writeProfile();
        lines.append(QStringLiteral("Demo-Profil angelegt: %1").arg(QDir::toNativeSeparators(profileFile())));
    }
    return lines;
}

// The database is made under a temporary name and renamed when it is
// complete, so an interrupted run leaves no half-filled demo behind.
void DemoDatabase::createDatabase()
{
    // For example "/data/quendra-demo.fdb.neu"; the final name appears only through the rename
    // below.
    const QString partial = databaseFile() + QStringLiteral(".neu");
    // A leftover from a stopped earlier run is removed so the new database starts from no file.
    QFile::remove(partial);
    PartialFile cleanup(partial);
    try {
        CreateFirebirdDatabase(partial, QStringLiteral("WIN1252"), DemoUser);
        SqlConnection connection;
        // The connection text has the same "path;user" form as the profile entry.
        PrepareConnection(connection, QStringLiteral(".ib"), partial + u';' + DemoUser);
        connection.open();
        // Order matters: KUNDEN and ARTIKEL must exist before the tables that reference them, and
        // the generators before the block that fills them.
        for (const QString &statement : contentStatements())
            connection.executeDirect(statement);
        connection.close();
    } catch (const QuendraError &error) {
        // The cause is kept in the message; as this exception leaves the function, cleanup removes
        // the temporary file.
        throw QuendraError(QStringLiteral("Die Demo-Datenbank konnte nicht angelegt werden: %1").arg(error.message()));
    }
    // Reached only when databaseFile was absent in createMissing; if the rename still fails,
    // cleanup removes the temporary file.
    if (!QFile::rename(partial, databaseFile()))
        throw QuendraError(QStringLiteral("Die Demo-Datenbank konnte nicht nach \u201E%1\u201C umbenannt werden.")
                               .arg(QDir::toNativeSeparators(databaseFile())));
    cleanup.release();
}

void DemoDatabase::writeProfile()
{
    IniFile ini(profileFile());
    // For the folder "/data" the entry "Demo" in section "Datenbanken" becomes
    // "/data/quendra-demo.fdb;SYSDBA".
    ini.setValue(QStringLiteral("Datenbanken"), QStringLiteral("Demo"), databaseFile() + u';' + DemoUser);
    if (!ini.save())
        throw QuendraError(QStringLiteral("Das Demo-Profil konnte nicht geschrieben werden: %1").arg(ini.errorText()));
}

QStringList DemoDatabase::contentStatements()
{
    // The generators start at zero, so the keys run 1..500 and 1..200, and the order references
    // MOD(i*13,500)+1 and MOD(i*7+p*11,200)+1 always hit existing rows; order i gets MOD(i,4)+1
    // lines, e.g. i=3 gives 4 lines.
    return {
        QStringLiteral("CREATE TABLE KUNDEN (\n"
                       "  KUNDEN_NR INTEGER NOT NULL PRIMARY KEY,\n"
                       "  NAME VARCHAR(60) NOT NULL,\n"
                       "  STRASSE VARCHAR(60),\n"
                       "  PLZ CHAR(5),\n"
                       "  ORT VARCHAR(40),\n"
                       "  RABATT NUMERIC(5,2) DEFAULT 0)"),
        QStringLiteral("CREATE TABLE ARTIKEL (\n"
                       "  ARTIKEL_NR INTEGER NOT NULL PRIMARY KEY,\n"
                       "  BEZEICHNUNG VARCHAR(60) NOT NULL,\n"
                       "  EINHEIT VARCHAR(10),\n"
                       "  PREIS NUMERIC(12,2) NOT NULL)"),
        QStringLiteral("CREATE TABLE AUFTRAG (\n"
                       "  AUFTRAG_NR INTEGER NOT NULL PRIMARY KEY,\n"
                       "  KUNDEN_NR INTEGER NOT NULL REFERENCES KUNDEN(KUNDEN_NR),\n"
                       "  DATUM DATE NOT NULL,\n"
                       "  BEMERKUNG VARCHAR(80))"),
        QStringLiteral("CREATE TABLE AUFTRAGPOS (\n"
                       "  AUFTRAG_NR INTEGER NOT NULL REFERENCES AUFTRAG(AUFTRAG_NR),\n"
                       "  POS INTEGER NOT NULL,\n"
                       "  ARTIKEL_NR INTEGER NOT NULL REFERENCES ARTIKEL(ARTIKEL_NR),\n"
                       "  MENGE NUMERIC(10,2) NOT NULL,\n"
                       "  PRIMARY KEY (AUFTRAG_NR, POS))"),
        QStringLiteral("CREATE GENERATOR GEN_KUNDEN"),
        QStringLiteral("CREATE GENERATOR GEN_ARTIKEL"),
        QStringLiteral("CREATE GENERATOR GEN_AUFTRAG"),
        // 500 customers, 200 articles, 1,500 orders with 1 to 4 lines each.
        QStringLiteral(
            "EXECUTE BLOCK AS\n"
            "  DECLARE i INTEGER;\n"
            "  DECLARE p INTEGER;\n"
            "  DECLARE n INTEGER;\n"
            "BEGIN\n"
            "  i = 1;\n"
            "  WHILE (i <= 500) DO\n"
            "  BEGIN\n"
            "    INSERT INTO KUNDEN VALUES (GEN_ID(GEN_KUNDEN, 1),\n"
            "      DECODE(MOD(:i, 10), 0, 'Müller', 1, 'Schmidt', 2, 'Schneider', 3, 'Fischer', 4, 'Weber',\n"
            "             5, 'Meyer', 6, 'Wagner', 7, 'Becker', 8, 'Schulz', 'Hoffmann')\n"
            "        || DECODE(MOD(:i, 4), 0, ' GmbH', 1, ' & Söhne', 2, ' KG', ' Handel') || ' ' || :i,\n"
            "      DECODE(MOD(:i, 5), 0, 'Hauptstraße ', 1, 'Bahnhofstraße ', 2, 'Gartenweg ', 3, 'Schloßallee ',\n"
            "             'Am Mühlbach ') || (MOD(:i, 97) + 1),\n"
            "      LPAD(CAST(MOD(:i * 7919, 90000) + 10000 AS VARCHAR(5)), 5, '0'),\n"
            "      DECODE(MOD(:i, 8), 0, 'München', 1, 'Köln', 2, 'Düsseldorf', 3, 'Nürnberg', 4, 'Würzburg',\n"
            "             5, 'Lübeck', 6, 'Göttingen', 'Saarbrücken'),\n"
            "      MOD(:i, 4) * 2.5);\n"
            "    i = i + 1;\n"
            "  END\n"
            "  i = 1;\n"
            "  WHILE (i <= 200) DO\n"
            "  BEGIN\n"
            "    INSERT INTO ARTIKEL VALUES (GEN_ID(GEN_ARTIKEL, 1),\n"
            "      DECODE(MOD(:i, 8), 0, 'Schraube M', 1, 'Dübel Größe ', 2, 'Türscharnier ', 3, 'Kabelbinder ',\n"
            "             4, 'Holzleim ', 5, 'Schleifpapier Körnung ', 6, 'Bohrer Ø ', 'Maßband ') || :i,\n"
            "      DECODE(MOD(:i, 3), 0, 'Stück', 1, 'Packung', 'Meter'),\n"
            "      (MOD(:i * 37, 5000) + 99) / 100.0);\n"
            "    i = i + 1;\n"
            "  END\n"
            "  i = 1;\n"
            "  WHILE (i <= 1500) DO\n"
            "  BEGIN\n"
            "    n = GEN_ID(GEN_AUFTRAG, 1);\n"
            "    INSERT INTO AUFTRAG VALUES (:n, MOD(:i * 13, 500) + 1, DATEADD(MOD(:i * 3, 730) DAY TO DATE '2023-01-02'),\n"
            "      IIF(MOD(:i, 9) = 0, 'Lieferung nur vormittags', NULL));\n"
            "    p = 1;\n"
            "    WHILE (p <= MOD(i, 4) + 1) DO\n"
            "    BEGIN\n"
            "      INSERT INTO AUFTRAGPOS VALUES (:n, :p, MOD(:i * 7 + :p * 11, 200) + 1, MOD(:i + :p, 12) + 1);\n"
            "      p = p + 1;\n"
            "    END\n"
            "    i = i + 1;\n"
            "  END\n"
            "END"),
    };
}

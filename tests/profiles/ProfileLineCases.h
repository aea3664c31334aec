#pragma once

// One table of profile lines for every path that opens a profile: the core
// opener that the main window and its chooser use, and quendra-batch. Each
// row is the section [Datenbanken] of a profile file, the key of the
// profile to open, and what preparing it gives: the kind with the
// connection's database, user and password and the caption's description,
// nothing (an empty connection text), or a German error.
//
// Placeholders: {DB} the test's database file, {IBPW} the Interbase default
// password, {ORAPW} the Oracle one.

#include "common/FileUtils.h"
#include "db/DatabaseKind.h"

#include <QString>
#include <QTest>

namespace ProfileLineCases {

// What preparing gives when it neither prepares nor fails.
constexpr int NothingPrepared = -1;
// What preparing gives when it fails: the error column holds the text.
constexpr int Fails = -2;

inline QString scrambled(const QByteArray &password)
{
    return QLatin1Char('#') + QString::fromLatin1(BytesToDecimalText(ScrambleText(password)));
}

inline void addColumns()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("error");
}

inline void addRows()
{
    const QString secret = scrambled("ge;heim\"");

    QTest::newRow("scrambled password followed by a further field")
        << "B.ib=/db/b.fdb;SYSDBA;" + scrambled("geheim") + ";extra\n" << "B.ib" << Fails << "" << "" << ""
        << "" << QStringLiteral("Ungültige Zahl „;ex“ im verschlüsselten Passwort");
    QTest::newRow("plain password followed by a further field")
        << "B.ib={DB};SYSDBA;geheim;extra\n" << "B.ib" << int(dkInterbase) << "{DB}" << "SYSDBA" << "geheim"
        << "{DB}" << "";
    QTest::newRow("Interbase key without suffix")
        << "LAGER={DB}\n" << "LAGER.ib" << int(dkInterbase) << "{DB}" << "sysdba" << "{IBPW}" << "{DB}" << "";
    QTest::newRow("Oracle") << "LAGER.ora=ORCL;scott;tiger\n" << "LAGER.ora" << int(dkOracle) << "ORCL" << "scott"
                            << "tiger" << "ORCL;scott" << "";
    QTest::newRow("Oracle suffix in capitals, defaults")
        << "LAGER.ORA=ORCL\n" << "LAGER.ora" << int(dkOracle) << "ORCL" << "ORCL" << "{ORAPW}" << "ORCL;ORCL" << "";
    QTest::newRow("MS SQL") << "LAGER.ms=127.0.0.1;LAGER;hans;geheim\n" << "LAGER.ms" << int(dkMSSQL) << "LAGER"
                            << "hans" << "geheim" << "127.0.0.1;hans" << "";
    QTest::newRow("MS SQL with a scrambled fourth field")
        << "LAGER.ms=127.0.0.1;LAGER;hans;" + secret + "\n" << "LAGER.ms" << int(dkMSSQL) << "LAGER" << "hans"
        << "ge;heim\"" << "127.0.0.1;hans" << "";
    // A key ending in ".my" names a MySQL profile: host, database, user, password.
    QTest::newRow("MySQL") << "LAGER.my=127.0.0.1:1;lager;hans;geheim\n" << "LAGER.my" << int(dkMySQL) << "lager"
                           << "hans" << "geheim" << "127.0.0.1:1;hans" << "";
    QTest::newRow("scrambled password") << "LAGER={DB};sysdba;" + secret + "\n" << "LAGER.ib" << int(dkInterbase)
                                        << "{DB}" << "sysdba" << "ge;heim\"" << "{DB}" << "";
    QTest::newRow("quoted password holding ;")
        << "LAGER=\"{DB}\";sysdba;\"ge;heim\"\n" << "LAGER.ib" << int(dkInterbase) << "{DB}" << "sysdba"
        << "ge;heim" << "{DB}" << "";
    QTest::newRow("empty user and password fields")
        << "LAGER={DB};;\n" << "LAGER.ib" << int(dkInterbase) << "{DB}" << "sysdba" << "{IBPW}" << "{DB}" << "";
    QTest::newRow("empty connection text") << "LAGER=\n" << "LAGER.ib" << NothingPrepared << "" << "" << "" << ""
                                           << "";
    QTest::newRow("unknown suffix is part of the name")
        << "LAGER.xy={DB};hans\n" << "LAGER.xy.ib" << int(dkInterbase) << "{DB}" << "hans" << "{IBPW}" << "{DB}"
        << "";
    QTest::newRow("equal keys: the first one opens")
        << "LAGER={DB};erster\nlager.IB=/db/zweite.fdb;zweiter\n" << "LAGER.ib" << int(dkInterbase) << "{DB}"
        << "erster" << "{IBPW}" << "{DB}" << "";
    QTest::newRow("scrambled password that is no number")
        << "LAGER={DB};sysdba;#12a456\n" << "LAGER.ib" << Fails << "" << "" << "" << ""
        << QStringLiteral("Ungültige Zahl „12a“ im verschlüsselten Passwort");
}

} // namespace ProfileLineCases

/*
 * Holds a fixed table of scripts and what they must leave behind, together with probeRows.
 * probeRows turns probe results into text rows of the same form as ScriptCase::expected, so the
 * two can be compared as lists. A case's expected list holds the rows of all its probes one after
 * another, in probe order.
 */
#pragma once

// Scripts written as vendors hand them over, each with what it means: the
// rows and catalogue entries the database must hold after the script ran.
// quendra-batch run (tst_batch_scripts) and the console (tst_consolescripts)
// run every one of them on a fresh database and compare.

#include "db/SqlConnection.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace ScriptCases {

// Tells which server a case is written for: Firebird cases use isql commands such as SET TERM,
// MariaDB cases use mysql client commands such as DELIMITER and USE.
enum class Backend { Firebird, MariaDb };

struct ScriptCase {
    // Describes what the script exercises, prefixed with its backend.
    const char *name;
    Backend backend;
    QString script;       // "%DB%" stands for the open database's name
    QStringList probes;   // queries run afterwards, in order
    // The isql case, for one, lists its two ZAHL rows, then QUADRAT from the procedure probe, then
    // ZAHL_BI from the trigger probe.
    QStringList expected; // their rows, one entry per row, columns joined by "|"
};

// Builds a new list on every call; every script is written to run on an empty database, with the
// probes reading only what the script itself created.
inline QList<ScriptCase> all()
{
    // Worked results: the isql case's trigger squares 3 to 9 and 12 to 144. The execute block
    // inserts rows 1 to 3, and P.DOPPELT(21) adds 42. The Firebird ROLLBACK drops 3, leaving 1, 2,
    // 4; the MariaDB ROLLBACK drops 2, leaving 1, 3. In "5 --1" the "--" lacks a following space,
    // so MariaDB inserts 5 minus -1, which is 6, and the trigger makes it 6|36.
    return {
        {"firebird: licence header and comments holding quotes and semicolons", Backend::Firebird,
         u"/*\r\n * Beispieldatenbank; it's free software.\r\n * Don't remove this header; it's required.\r\n */\r\n"
         "-- Tabellen; it's DDL\r\n"
         "create table KUNDE (NR integer not null primary key, NAME varchar(40));\r\n"
         "create table AUFTRAG (NR integer not null primary key, KUNDE integer references KUNDE (NR));\r\n"
         "insert into KUNDE values (1, 'Müller; Söhne'); -- it's the first\r\n"
         "insert into KUNDE values (2, 'O''Brien');\r\n"
         "/* zwei Aufträge; it's */ insert into AUFTRAG values (10, 1);\r\n"
         "insert into AUFTRAG values (11, 2);\r\n"
         "-- nothing else; it's done\r\n"_qs,
         {u"select k.NAME, a.NR from KUNDE k join AUFTRAG a on a.KUNDE = k.NR order by a.NR"_qs},
         {u"Müller; Söhne|10"_qs, u"O'Brien|11"_qs}},

        {"firebird: isql client commands, SET TERM, procedure and trigger with :variables", Backend::Firebird,
         u"SET SQL DIALECT 3;\n"
         "SET NAMES WIN1252;\n"
         "CREATE DATABASE 'localhost:/daten/employee.fdb' USER 'SYSDBA' PASSWORD 'masterkey' PAGE_SIZE 8192;\n"
         "CONNECT 'employee.fdb' USER 'SYSDBA' PASSWORD 'masterkey';\n"
         "SET AUTODDL ON;\n"
         "SET ECHO ON;\n"
         "create table ZAHL (N integer, Q integer);\n"
         "SET TERM ^ ;\n"
         "/* Quadrat; it's PSQL */\n"
         "create procedure QUADRAT (N integer) returns (Q integer) as\n"
         "declare variable x integer;\n"
         "begin\n"
         "  x = :n * :n; -- it's the square\n"
         "  q = :x;\n"
         "  suspend;\n"
         "end^\n"
         "-- Trigger\n"
         "create trigger ZAHL_BI for ZAHL before insert as\n"
         "begin\n"
         "  if (new.Q is null) then new.Q = (select Q from QUADRAT(new.N));\n"
         "end^\n"
         "SET TERM ; ^\n"
         "insert into ZAHL (N) values (3);\n"
         "insert into ZAHL (N) values (12);\n"
         "COMMIT WORK;\n"_qs,
         {u"select N, Q from ZAHL order by N"_qs,
          u"select trim(rdb$procedure_name) from rdb$procedures where coalesce(rdb$system_flag, 0) = 0"_qs,
          u"select trim(rdb$trigger_name) from rdb$triggers where coalesce(rdb$system_flag, 0) = 0"_qs},
         {u"3|9"_qs, u"12|144"_qs, u"QUADRAT"_qs, u"ZAHL_BI"_qs}},

        {"firebird: execute block with :variables, package and recreated package body", Backend::Firebird,
         u"create table LOG (I integer, T varchar(20));\n"
         "set term !! ;\n"
         "execute block as\n"
         "  declare i integer = 1;\n"
         "begin\n"
         "  while (i <= 3) do\n"
         "  begin\n"
         "    insert into LOG values (:i, 'Zeile ' || :i);\n"
         "    i = i + 1;\n"
         "  end\n"
         "end!!\n"
         "create package P as\n"
         "begin\n"
         "  function DOPPELT (X integer) returns integer;\n"
         "end!!\n"
         "recreate package body P as\n"
         "begin\n"
         "  function DOPPELT (X integer) returns integer as\n"
         "  begin\n"
         "    return :x * 2;\n"
         "  end\n"
         "end!!\n"
         "set term ; !!\n"
         "insert into LOG values (P.DOPPELT(21), 'Paket')"_qs,
         {u"select I, T from LOG order by I"_qs},
         {u"1|Zeile 1"_qs, u"2|Zeile 2"_qs, u"3|Zeile 3"_qs, u"42|Paket"_qs}},

        {"firebird: block after comment lines, COMMIT, SET TRANSACTION and ROLLBACK", Backend::Firebird,
         u"create table B (N integer);\r\n"
         "-- Prozedur im Block; it's verbatim\r\n"
         "/* noch ein Kommentar; */\r\n"
         "/begin/create procedure FUELLEN as begin insert into B values (1); insert into B values (2); end/end/;\r\n"
         "execute procedure FUELLEN;\r\n"
         "commit;\r\n"
         "set transaction;\r\n"
         "insert into B values (3);\r\n"
         "rollback;\r\n"
         "insert into B values (4);\r\n"_qs,
         {u"select N from B order by N"_qs},
         {u"1"_qs, u"2"_qs, u"4"_qs}},

        {"mariadb: dump header, version comments, # and -- comments, backslash escapes", Backend::MariaDb,
         u"-- MySQL dump 10.13; it's generated\n"
         "/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */;\n"
         "/*!40101 SET NAMES utf8 */;\n"
         "/*!50503 SET NAMES utf8mb4 */;\n"
         "# Tabelle; it's a comment\n"
         "DROP TABLE IF EXISTS `kunde`;\n"
         "CREATE TABLE `kunde` (\n"
         "  `nr` int NOT NULL, -- it's the key\n"
         "  `name` varchar(40) DEFAULT NULL,\n"
         "  PRIMARY KEY (`nr`)\n"
         ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;\n"
         "INSERT INTO `kunde` VALUES (1,'O\\'Brien; Söhne'),(2,'Back\\\\slash'),(3,'Zeile\\neins');\n"
         "/*!40101 SET CHARACTER_SET_CLIENT=@OLD_CHARACTER_SET_CLIENT */;\n"_qs,
         {u"select nr, name from kunde order by nr"_qs},
         {u"1|O'Brien; Söhne"_qs, u"2|Back\\slash"_qs, u"3|Zeile\neins"_qs}},

        {"mariadb: USE, SET NAMES, DELIMITER with function, trigger and procedure", Backend::MariaDb,
         u"USE %DB%\n"
         "SET NAMES utf8mb4;\n"
         "CREATE TABLE zahl (n INT, q INT);\n"
         "DELIMITER $$\n"
         "-- it's a function; with comments\n"
         "CREATE FUNCTION quadrat(x INT) RETURNS INT DETERMINISTIC\n"
         "BEGIN\n"
         "  DECLARE y INT;\n"
         "  SET y = x * x;\n"
         "  RETURN y;\n"
         "END$$\n"
         "CREATE TRIGGER zahl_bi BEFORE INSERT ON zahl FOR EACH ROW\n"
         "BEGIN\n"
         "  IF NEW.q IS NULL THEN SET NEW.q = quadrat(NEW.n); END IF;\n"
         "END$$\n"
         "CREATE PROCEDURE fuellen(IN bis INT)\n"
         "BEGIN\n"
         "  DECLARE i INT DEFAULT 1;\n"
         "  WHILE i <= bis DO\n"
         "    INSERT INTO zahl (n) VALUES (i);\n"
         "    SET i = i + 1;\n"
         "  END WHILE;\n"
         "END $$\n"
         "DELIMITER ;\n"
         "CALL fuellen(3);\n"
         "INSERT INTO zahl (n) VALUES (5 --1);\n"_qs,
         {u"select n, q from zahl order by n"_qs,
          u"select routine_name from information_schema.routines where routine_schema = database() "
          "order by routine_name"_qs},
         {u"1|1"_qs, u"2|4"_qs, u"3|9"_qs, u"6|36"_qs, u"fuellen"_qs, u"quadrat"_qs}},

        {"mariadb: sample-schema prologue drops and creates the open database, USE chooses it again",
         Backend::MariaDb,
         u"SET NAMES utf8mb4;\n"
         "DROP SCHEMA IF EXISTS %DB%;\n"
         "CREATE SCHEMA %DB%;\n"
         "USE %DB%;\n"
         "CREATE TABLE actor (actor_id SMALLINT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY,\n"
         "  first_name VARCHAR(45) NOT NULL, last_name VARCHAR(45) NOT NULL) ENGINE=InnoDB;\n"
         "INSERT INTO actor (first_name, last_name) VALUES ('PENELOPE','GUINESS'),('NICK','WAHLBERG');\n"_qs,
         {u"select actor_id, first_name, last_name from actor order by actor_id"_qs},
         {u"1|PENELOPE|GUINESS"_qs, u"2|NICK|WAHLBERG"_qs}},

        {"mariadb: COMMIT, START TRANSACTION and ROLLBACK", Backend::MariaDb,
         u"CREATE TABLE b (n INT) ENGINE=InnoDB;\n"
         "INSERT INTO b VALUES (1);\n"
         "COMMIT;\n"
         "START TRANSACTION;\n"
         "INSERT INTO b VALUES (2);\n"
         "ROLLBACK;\n"
         "INSERT INTO b VALUES (3);\n"_qs,
         {u"select n from b order by n"_qs},
         {u"1"_qs, u"3"_qs}},
    };
}

// The rows of the probes on the connection, as ScriptCase::expected lists them.
inline QStringList probeRows(SqlConnection &connection, const QStringList &probes)
{
    QStringList rows;
    for (const QString &probe : probes) {
        // Each probe gets its own cursor, closed before the next probe opens.
        const std::unique_ptr<DriverCursor> cursor = connection.openDirect(probe);
        while (cursor->next()) {
            QStringList columns;
            // Every column goes through toString and the columns are joined with '|', so a row of
            // 12 and 144 becomes "12|144"; a '|' inside a value is kept as it is.
            for (std::size_t column = 0; column < cursor->fields().size(); ++column)
                columns.append(cursor->value(int(column)).toString());
            rows.append(columns.join(u'|'));
        }
        cursor->close();
    }
    return rows;
}

} // namespace ScriptCases

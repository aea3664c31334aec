#!/usr/bin/env bash
# Creates the demo database once: an embedded Firebird file with customers,
# articles, orders and order lines (foreign keys, generators, a few thousand
# rows of German sample data) and a profile file beside it.
#   scripts/create-demo-db.sh DIR    creates DIR/quendra-demo.fdb and DIR/quendra-demo.ini
# An existing database is left as it is.
set -euo pipefail
dir=${1:?Verzeichnis fehlt}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
db="$dir/quendra-demo.fdb"
profile="$dir/quendra-demo.ini"

if [ ! -f "$db" ]; then
  tmp="$db.neu"
  rm -f "$tmp"
  sql=$(mktemp)
  trap 'rm -f "$sql" "$tmp"' EXIT
  cat >"$sql" <<SQL
SET NAMES UTF8;
CREATE DATABASE '$tmp' USER 'SYSDBA' DEFAULT CHARACTER SET WIN1252;

CREATE TABLE KUNDEN (
  KUNDEN_NR INTEGER NOT NULL PRIMARY KEY,
  NAME VARCHAR(60) NOT NULL,
  STRASSE VARCHAR(60),
  PLZ CHAR(5),
  ORT VARCHAR(40),
  RABATT NUMERIC(5,2) DEFAULT 0);
CREATE TABLE ARTIKEL (
  ARTIKEL_NR INTEGER NOT NULL PRIMARY KEY,
  BEZEICHNUNG VARCHAR(60) NOT NULL,
  EINHEIT VARCHAR(10),
  PREIS NUMERIC(12,2) NOT NULL);
CREATE TABLE AUFTRAG (
  AUFTRAG_NR INTEGER NOT NULL PRIMARY KEY,
  KUNDEN_NR INTEGER NOT NULL REFERENCES KUNDEN(KUNDEN_NR),
  DATUM DATE NOT NULL,
  BEMERKUNG VARCHAR(80));
CREATE TABLE AUFTRAGPOS (
  AUFTRAG_NR INTEGER NOT NULL REFERENCES AUFTRAG(AUFTRAG_NR),
  POS INTEGER NOT NULL,
  ARTIKEL_NR INTEGER NOT NULL REFERENCES ARTIKEL(ARTIKEL_NR),
  MENGE NUMERIC(10,2) NOT NULL,
  PRIMARY KEY (AUFTRAG_NR, POS));
CREATE GENERATOR GEN_KUNDEN;
CREATE GENERATOR GEN_ARTIKEL;
CREATE GENERATOR GEN_AUFTRAG;
COMMIT;

SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE i INTEGER;
  DECLARE p INTEGER;
  DECLARE n INTEGER;
BEGIN
  i = 1;
  WHILE (i <= 500) DO
  BEGIN
    INSERT INTO KUNDEN VALUES (GEN_ID(GEN_KUNDEN, 1),
      DECODE(MOD(:i, 10), 0, 'Müller', 1, 'Schmidt', 2, 'Schneider', 3, 'Fischer', 4, 'Weber',
             5, 'Meyer', 6, 'Wagner', 7, 'Becker', 8, 'Schulz', 'Hoffmann')
        || DECODE(MOD(:i, 4), 0, ' GmbH', 1, ' & Söhne', 2, ' KG', ' Handel') || ' ' || :i,
      DECODE(MOD(:i, 5), 0, 'Hauptstraße ', 1, 'Bahnhofstraße ', 2, 'Gartenweg ', 3, 'Schloßallee ', 'Am Mühlbach ')
        || (MOD(:i, 97) + 1),
      LPAD(CAST(MOD(:i * 7919, 90000) + 10000 AS VARCHAR(5)), 5, '0'),
      DECODE(MOD(:i, 8), 0, 'München', 1, 'Köln', 2, 'Düsseldorf', 3, 'Nürnberg', 4, 'Würzburg',
             5, 'Lübeck', 6, 'Göttingen', 'Saarbrücken'),
      MOD(:i, 4) * 2.5);
    i = i + 1;
  END
  i = 1;
  WHILE (i <= 200) DO
  BEGIN
    INSERT INTO ARTIKEL VALUES (GEN_ID(GEN_ARTIKEL, 1),
      DECODE(MOD(:i, 8), 0, 'Schraube M', 1, 'Dübel Größe ', 2, 'Türscharnier ', 3, 'Kabelbinder ',
             4, 'Holzleim ', 5, 'Schleifpapier Körnung ', 6, 'Bohrer Ø ', 'Maßband ') || :i,
      DECODE(MOD(:i, 3), 0, 'Stück', 1, 'Packung', 'Meter'),
      (MOD(:i * 37, 5000) + 99) / 100.0);
    i = i + 1;
  END
  i = 1;
  WHILE (i <= 1500) DO
  BEGIN
    n = GEN_ID(GEN_AUFTRAG, 1);
    INSERT INTO AUFTRAG VALUES (:n, MOD(:i * 13, 500) + 1, DATEADD(MOD(:i * 3, 730) DAY TO DATE '2023-01-02'),
      IIF(MOD(:i, 9) = 0, 'Lieferung nur vormittags', NULL));
    p = 1;
    WHILE (p <= MOD(i, 4) + 1) DO
    BEGIN
      INSERT INTO AUFTRAGPOS VALUES (:n, :p, MOD(:i * 7 + :p * 11, 200) + 1, MOD(:i + :p, 12) + 1);
      p = p + 1;
    END
    i = i + 1;
  END
END^
SET TERM ; ^
COMMIT;
SQL
  isql-fb -q -b -i "$sql" >/dev/null
  mv "$tmp" "$db"
  echo "Demo-Datenbank angelegt: $db"
fi

if [ ! -f "$profile" ]; then
  # The embedded engine ignores the password; the user name is taken as given.
  printf '[Datenbanken]\r\nDemo=%s;SYSDBA\r\n' "$db" >"$profile"
  echo "Demo-Profil angelegt: $profile"
fi

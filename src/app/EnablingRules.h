#pragma once

#include "db/DatabaseKind.h"

// What the main window's controls may do in the current state; the window
// applies it to its menu entry and the buttons of its tabs.
struct EnablingState {
    bool connected = false;        // the connection is open
    bool result = false;           // the console's result is open and holds a row
    bool historyRows = false;      // the statement history holds a row
    bool tablesListed = false;     // the table overview's list holds a row
    DatabaseKind detectedKind = dkInterbase;
};

struct EnablingRules {
    bool closeDatabase = false;     // "&Datenbank schliessen"
    bool consoleConnected = false;  // "&Starten", "E&rsetzen", "&Tabellen"
    bool consoleResult = false;     // "Dr&ucken", "Z&ählen", "&Export CSV", "E&xport XML"
    bool consoleHistory = false;    // "&vorh. Sql"
    bool overviewConnected = false; // "&Count Lesen", "Tabellen &Leeren", "&Export Tabelle ",
                                    // "&Import Tabelle", "&Mark. invertieren", "&Struktur"
    bool overviewListed = false;    // "Dr&ucken", "ID&X Statistics"
    bool indexStatisticsVisible = false;   // "ID&X Statistics" for Interbase and Oracle only

    static EnablingRules For(const EnablingState &state);
};

#pragma once

#include "tables/ListedTable.h"

#include <QList>

class ConsoleWaitDialog;
class QWidget;
class SqlConnection;

// The table overview's "&Struktur" and "ID&X Statistics", everything after
// the list has collected its tables (BeginTableAction). Both read on a
// worker thread behind a wait window with "Abbrechen", which stops them
// before the next table, and show their errors as German message boxes.

// Reads the fields of `marked` and shows the structure report in its
// preview (also with no table: the report then holds only page headers).
void RunStructureReport(QWidget *parent, SqlConnection &connection, const QList<ListedTable> &marked);

// Asks "Möchten Sie die Statistik der Indizes der ausgewählten Tabellen (N)
// neu berechnen?" and, on Yes, recomputes the index statistics of `toTreat`
// (the marked tables, or every table when none is marked).
void RunIndexStatistics(QWidget *parent, SqlConnection &connection, const QList<ListedTable> &toTreat);

// The same with a wait window of the caller's (tests hold its worker at a
// progress text and press "Abbrechen").
void RunStructureReport(QWidget *parent, SqlConnection &connection, const QList<ListedTable> &marked,
                        ConsoleWaitDialog &wait);
void RunIndexStatistics(QWidget *parent, SqlConnection &connection, const QList<ListedTable> &toTreat,
                        ConsoleWaitDialog &wait);

#pragma once

#include <QString>

#include <chrono>

class IniFile;

// How long opening a database may wait for the server, in seconds. Every
// open of the program and of quendra-batch uses it; the program ini holds
// it as [Verbindung] ConnectTimeout=SEKUNDEN.
namespace ConnectTimeout {

inline constexpr int DefaultSeconds = 15;
inline const QString Section = QStringLiteral("Verbindung");
inline const QString Key = QStringLiteral("ConnectTimeout");

// The setting of the program ini; the default when it is missing, not a
// whole number or below 1.
int Read(const IniFile &ini);

// A value given by the user (a command-line option): a whole number of at
// least 1; -1 for anything else.
int Parse(const QString &text);

// The German text of a connection attempt that ran out of time.
QString ExpiredText(int seconds);

// Whether a failed attempt that started at `started` used up its time: the
// client libraries report a timeout in words of their own, so the time it
// took tells. A quarter of a second counts as rounding.
bool RanOut(std::chrono::steady_clock::time_point started, int seconds);

// The error text of a failed attempt: the client's own, or only the German
// timeout text when the attempt ran out of time.
QString FailureText(const QString &clientText, std::chrono::steady_clock::time_point started, int seconds);

} // namespace ConnectTimeout

/*
 * Reads, checks and applies the connect timeout. A value from the ini file or from the command
 * line must be at least 1. After a failed open, RanOut compares the elapsed steady-clock time with
 * the timeout, and FailureText uses that to decide whether the German timeout text replaces the
 * client's message.
 */
#include "db/ConnectTimeout.h"

#include "common/IniFile.h"

#include <QCoreApplication>

namespace ConnectTimeout {

int Read(const IniFile &ini)
{
    const int seconds = ini.intValue(Section, Key, DefaultSeconds);
    // Zero or a negative value falls back to the default of 15 seconds.
    return seconds >= 1 ? seconds : DefaultSeconds;
}

int Parse(const QString &text)
{
    bool ok = false;
    const int seconds = text.trimmed().toInt(&ok);
    return ok && seconds >= 1 ? seconds : -1;
}

QString ExpiredText(int seconds)
{
    return QCoreApplication::translate("ConnectTimeout",
                                       "Der Datenbankserver hat nicht innerhalb von %1 Sekunden geantwortet "
                                       "(Zeitüberschreitung beim Verbinden).")
        .arg(seconds);
}

bool RanOut(std::chrono::steady_clock::time_point started, int seconds)
{
    using namespace std::chrono;
    // Example: for 15 seconds, a failure after 14.75 s or later counts as a timeout; one after
    // 14.7 s keeps the client's text.
    return steady_clock::now() - started >= milliseconds(seconds * 1000 - 250);
}

QString FailureText(const QString &clientText, std::chrono::steady_clock::time_point started, int seconds)
{
    if (!RanOut(started, seconds))
        return clientText;
    // The client's own words for it ("connection rejected by remote
    // interface" for a silent server) would only mislead.
    return ExpiredText(seconds);
}

} // namespace ConnectTimeout

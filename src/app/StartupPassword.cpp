/*
 * Loads the start-up password's check value from the defaults file and rejects any missing or
 * malformed entry with a QuendraError. Typed text is checked by deriving a PBKDF2-SHA-256 key with
 * the stored salt and iteration count and comparing it with the stored hash. Two free functions
 * find the defaults file and read whether the program ini switches the gate off.
 */
#include "app/StartupPassword.h"

#include "common/Error.h"
#include "common/IniFile.h"
#include "common/Pbkdf2.h"
#include "db/ConnectionDefaults.h"

#include <QDir>
#include <QFileInfo>

#include <cctype>

namespace {

const QString StartupSection = QStringLiteral("Startup");

// Derived keys are SHA-256 sized; more iterations than this would freeze the gate.
constexpr int HashLength = 32;
constexpr int MaxIterations = 10'000'000;

QString noCheckValue(const QString &file)
{
    return QCoreApplication::translate(
               "StartupPassword",
               "In der Einstellungsdatei „%1“ fehlt der Prüfwert des Start-Passwords "
               "(Abschnitt [Startup]) oder er ist ungültig. Ohne ihn kann das Password nicht geprüft werden.")
        .arg(QDir::toNativeSeparators(file));
}

// Hex text to bytes; empty when the text is empty or not entirely hex digits.
QByteArray fromHex(const QString &text)
{
    const QByteArray latin = text.toLatin1();
    // Rejects empty or odd-length text: "abc" fails here, while "0a1b" passes on to the digit
    // check.
    if (latin.isEmpty() || latin.size() % 2 != 0 || text.size() != latin.size())
        return QByteArray();
    for (const char c : latin) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return QByteArray();
    }
    return QByteArray::fromHex(latin);
}

} // namespace

StartupPassword::StartupPassword(QByteArray salt, int iterations, QByteArray hash)
    : m_salt(std::move(salt)), m_iterations(iterations), m_hash(std::move(hash))
{
}

StartupPassword StartupPassword::load(const QString &defaultsFile)
{
    const QString shown = QDir::toNativeSeparators(defaultsFile);
    if (defaultsFile.isEmpty() || !QFileInfo(defaultsFile).isFile())
        throw QuendraError(
            QCoreApplication::translate(
                "StartupPassword", "Die Einstellungsdatei „%1“ fehlt. Ohne sie kann das Password nicht geprüft werden.")
                .arg(shown));
    IniFile ini(defaultsFile);
    if (!ini.load())
        throw QuendraError(
            QCoreApplication::translate("StartupPassword", "Die Einstellungsdatei „%1“ kann nicht gelesen werden: %2")
                .arg(shown, ini.errorText()));

    const QByteArray salt = fromHex(ini.value(StartupSection, QStringLiteral("PasswordSalt")));
    const QByteArray hash = fromHex(ini.value(StartupSection, QStringLiteral("PasswordHash")));
    bool numeric = false;
    const int iterations = ini.value(StartupSection, QStringLiteral("PasswordIterations")).toInt(&numeric);
    // The salt needs at least one byte, the hash exactly 32, and the iterations a number from 1 to
    // 10,000,000; any other value makes loading fail, so nobody gets in.
    if (salt.isEmpty() || hash.size() != HashLength || !numeric || iterations < 1 || iterations > MaxIterations)
        throw QuendraError(noCheckValue(defaultsFile));
    return StartupPassword(salt, iterations, hash);
}

bool StartupPassword::matches(const QString &typed) const
{
    // The typed text is hashed as UTF-8 with the stored salt and count, so "Abc" and "abc" give
    // different keys.
    return EqualInConstantTime(Pbkdf2Sha256(typed.toUtf8(), m_salt, m_iterations, HashLength), m_hash);
}

QString StartupDefaultsFile()
{
    return ConnectionDefaultsPath(RunningExecutableFolder(), InstallLayout::built());
}

bool StartupGateEnabled(const QString &programIniFile)
{
    IniFile ini(programIniFile);
    if (!ini.load())
        return true;
    // A missing key reads as "0", which keeps the gate on; only the exact text "-1" turns it off.
    return ini.value(QStringLiteral("Common"), QStringLiteral("NoPassword"), QStringLiteral("0")) != QStringLiteral("-1");
}

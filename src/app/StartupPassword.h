#pragma once

#include <QByteArray>
#include <QString>

// The start-up password is a setting, not part of the program: the defaults
// file "quendra-defaults.ini" (see ConnectionDefaultsPath) holds its check value,
// section [Startup]:
//   PasswordSalt=<salt, hex>
//   PasswordIterations=<iteration count>
//   PasswordHash=<PBKDF2-HMAC-SHA-256 of the UTF-8 password with that salt, 32 bytes, hex>
// scripts/make-password-hash.sh prints these three entries for a password.
class StartupPassword
{
public:
    // Reads the check value. Throws QuendraError with a German message when
    // the file is missing or unreadable or the entries are missing or
    // malformed: without a check value nobody gets in.
    static StartupPassword load(const QString &defaultsFile);

    // The typed text compared with the password: exactly, case-sensitive,
    // whole text, in constant time.
    bool matches(const QString &typed) const;

private:
    StartupPassword(QByteArray salt, int iterations, QByteArray hash);

    QByteArray m_salt;
    int m_iterations;
    QByteArray m_hash;
};

// The defaults file of the running program, and only that one: the installed
// data folder of an installed program, beside the executable otherwise. A
// copy in a parent folder must not be able to set the start-up password.
QString StartupDefaultsFile();

// Whether the gate asks for the password: always, unless section [Common]
// of the program ini holds NoPassword with the value "-1" exactly. A missing
// or unreadable file keeps the gate on.
bool StartupGateEnabled(const QString &programIniFile);

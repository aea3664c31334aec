#pragma once

#include "app/StartupPassword.h"

// The counting of the start-up gate: three attempts. Every entry, an empty
// one too, uses up an attempt; the third wrong one ends the program.
class StartupGate
{
public:
    static constexpr int MaxAttempts = 3;

    enum class Verdict {
        Granted,    // the password matched
        TryAgain,   // wrong; attempts are left
        Refused,    // wrong for the third time
    };

    explicit StartupGate(StartupPassword password);

    Verdict submit(const QString &typed);
    int attempts() const { return m_attempts; }

private:
    StartupPassword m_password;
    int m_attempts = 0;
};

/*
 * Counts password attempts: each submit uses one, a match is granted even on the third, and the
 * third miss refuses.
 */
#include "app/StartupGate.h"

StartupGate::StartupGate(StartupPassword password) : m_password(std::move(password))
{
}

StartupGate::Verdict StartupGate::submit(const QString &typed)
{
    const bool matched = m_password.matches(typed);
    ++m_attempts;
    if (matched)
        return Verdict::Granted;
    return m_attempts >= MaxAttempts ? Verdict::Refused : Verdict::TryAgain;
}

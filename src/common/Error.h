#pragma once

#include <QString>
#include <exception>

// The error object the logic layers throw. It carries the German text that a
// window shows to the user; the window decides how (message box, stderr, ...).
class QuendraError : public std::exception
{
public:
    explicit QuendraError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

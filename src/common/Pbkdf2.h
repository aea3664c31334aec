#pragma once

#include <QByteArray>

// PBKDF2 with HMAC-SHA-256 (RFC 8018): derives `length` bytes from a
// password and a salt with the given number of iterations. Python's
// hashlib.pbkdf2_hmac("sha256", ...) gives the same bytes.
QByteArray Pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations, int length);

// Compares two byte strings in a time that does not depend on where they differ.
bool EqualInConstantTime(const QByteArray &a, const QByteArray &b);

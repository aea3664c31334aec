/*
 * Derives a key one 32-byte SHA-256 block at a time, reusing a single HMAC keyed with the
 * password, and compares byte strings without stopping early at a difference.
 */
#include "common/Pbkdf2.h"

#include <QMessageAuthenticationCode>
#include <QtEndian>

QByteArray Pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations, int length)
{
    QByteArray derived;
    // Zero or negative iterations or length give an empty result.
    if (iterations < 1 || length < 1)
        return derived;
    derived.reserve(length + 32);
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    // With a length of 40, blocks 1 and 2 give 64 bytes, and the last 24 are cut off.
    for (quint32 block = 1; derived.size() < length; ++block) {
        char blockIndex[4];
        qToBigEndian(block, blockIndex);
        mac.reset();
        mac.addData(salt);
        mac.addData(blockIndex, sizeof blockIndex);
        QByteArray u = mac.result();
        QByteArray t = u;
        // Each round hashes the previous result and folds it into the block with XOR.
        for (int i = 1; i < iterations; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (qsizetype j = 0; j < t.size(); ++j)
                t[j] = static_cast<char>(t[j] ^ u[j]);
        }
        derived += t;
    }
    derived.truncate(length);
    return derived;
}

bool EqualInConstantTime(const QByteArray &a, const QByteArray &b)
{
    // Only the length can end the comparison early.
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

/*
 * Tests ClientLibrary: a failed open or resolve throws DbError, a resolved symbol works, and a
 * closed library can be opened again. libc.so.6 stands for a library that is present, and the
 * error text is checked for its fixed prefix, the file name and the reason after it.
 */
#include "db/ClientLibrary.h"
#include "db/DbError.h"

#include <QTest>

#include <cstring>

// The loader the backends share for their client libraries (libfbclient,
// libmariadb, libodbc): what a missing library or function says, and that a
// found function is the one asked for.
class TstClientLibrary : public QObject
{
    Q_OBJECT

private slots:
    void missingLibraryIsGermanError_data();
    void missingLibraryIsGermanError();
    void missingFunctionNamesLibraryAndFunction();
    void resolvesFunction();
    void reopensAfterClose();
};

void TstClientLibrary::missingLibraryIsGermanError_data()
{
    QTest::addColumn<QString>("fileName");
    // A bare name, an absolute path and a path with a non-ASCII character must each appear
    // unchanged in the quoted prefix.
    QTest::newRow("name the linker searches") << QStringLiteral("libquendra-missing.so.9");
    QTest::newRow("path") << QStringLiteral("/nonexistent/quendra/libfbclient.so.2");
    QTest::newRow("umlaut in the path") << QStringLiteral("/nonexistent/Bibliothek-für-Tests/libodbc.so.2");
}

void TstClientLibrary::missingLibraryIsGermanError()
{
    QFETCH(QString, fileName);
    try {
        ClientLibrary::open(fileName);
        QFAIL("a missing library was opened");
    } catch (const DbError &error) {
        const QString prefix = QStringLiteral("Die Client-Bibliothek „%1“ konnte nicht geladen werden: ").arg(fileName);
        QVERIFY2(error.message().startsWith(prefix), qPrintable(error.message()));
        // The dynamic linker's own reason follows, so the user sees why.
        QVERIFY2(error.message().size() > prefix.size(), qPrintable(error.message()));
        // A load failure carries native code 0.
        QCOMPARE(error.nativeCode(), 0);
    }
}

void TstClientLibrary::missingFunctionNamesLibraryAndFunction()
{
    ClientLibrary library = ClientLibrary::open(QStringLiteral("libc.so.6"));
    int (*function)(int) = nullptr;
    try {
        // resolve assigns through its first argument. The check after the catch shows that a
        // failed lookup leaves it null.
        library.resolve(function, "quendra_no_such_function");
        QFAIL("a missing function was resolved");
    } catch (const DbError &error) {
        QVERIFY2(error.message().startsWith(
                     QStringLiteral("Die Client-Bibliothek „libc.so.6“ konnte nicht geladen werden: ")),
                 qPrintable(error.message()));
        // The missing symbol's name must appear in the message, after the same prefix a failed
        // open uses.
        QVERIFY2(error.message().contains(QLatin1String("quendra_no_such_function")), qPrintable(error.message()));
    }
    QVERIFY(function == nullptr);
    library.close();
}

void TstClientLibrary::resolvesFunction()
{
    const ClientLibrary library = ClientLibrary::open(QStringLiteral("libc.so.6"));
    QCOMPARE(library.fileName(), QStringLiteral("libc.so.6"));
    size_t (*length)(const char *) = nullptr;
    // resolve takes the function's type from the pointer it is given, so the call below is checked
    // as a real strlen.
    library.resolve(length, "strlen");
    QVERIFY(length != nullptr);
    QCOMPARE(length("Bibliothek"), std::strlen("Bibliothek"));
}

void TstClientLibrary::reopensAfterClose()
{
    // A failed load closes its handle; the next load opens the library afresh.
    ClientLibrary first = ClientLibrary::open(QStringLiteral("libc.so.6"));
    // Closing twice must not fail.
    first.close();
    first.close();
    // A new open after close gives a working library; abs(-7) must return 7.
    const ClientLibrary second = ClientLibrary::open(QStringLiteral("libc.so.6"));
    int (*absolute)(int) = nullptr;
    second.resolve(absolute, "abs");
    QCOMPARE(absolute(-7), 7);
}

QTEST_GUILESS_MAIN(TstClientLibrary)
#include "tst_clientlibrary.moc"

// The program started under the C/POSIX locale: Qt's own widgets show German
// forms (the file dialog's sizes and dates), while the C library keeps its
// C number forms; a real locale of the user is left as it is. Each case
// starts the test program again with the environment it needs, since Qt
// reads the locale once, when the application object is created.

#include "ui/ComponentTexts.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace {

// The child's part: prints what the file dialog shows for a 5-byte file
// dated 14 December 2026, the system locale's month name, and how the C
// library reads "1.5".
int showLocale(const QString &folder)
{
    const QString file = folder + QStringLiteral("/fuenf.csv");
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write("12345") != 5)
        return 2;
    out.close();
    const QDateTime modified(QDate(2026, 12, 14), QTime(10, 30));
    if (!out.open(QIODevice::ReadWrite) || !out.setFileTime(modified, QFileDevice::FileModificationTime))
        return 2;
    out.close();

    QFileDialog dialog(nullptr, QStringLiteral("Test"), folder);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    auto *model = dialog.findChild<QFileSystemModel *>();
    if (!model)
        return 3;
    if (!QTest::qWaitFor([&] { return model->index(file, 1).data().toString() != QString(); }, 10000))
        return 4;
    std::printf("size=%s\n", qPrintable(model->index(file, 1).data().toString()));
    std::printf("date=%s\n", qPrintable(model->index(file, 3).data().toString()));
    std::printf("month=%s\n", qPrintable(QLocale::system().toString(modified.date(), QStringLiteral("d. MMM"))));
    std::printf("strtod=%g\n", std::strtod("1.5", nullptr));
    return 0;
}

} // namespace

class TestGuiGermanLocale : public QObject
{
    Q_OBJECT

private slots:
    void fileDialogShowsGermanFormsUnderTheCLocale_data();
    void fileDialogShowsGermanFormsUnderTheCLocale();
};

void TestGuiGermanLocale::fileDialogShowsGermanFormsUnderTheCLocale_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("size");
    QTest::newRow("LANG=C") << "LANG" << "C" << "14. Dez." << "14.12.26 10:30" << "5 Bytes";
    QTest::newRow("LC_ALL=POSIX") << "LC_ALL" << "POSIX" << "14. Dez." << "14.12.26 10:30" << "5 Bytes";
    QTest::newRow("nothing set") << "" << "" << "14. Dez." << "14.12.26 10:30" << "5 Bytes";
    // The user's own locale is not replaced.
    QTest::newRow("LANG=en_GB.UTF-8") << "LANG" << "en_GB.UTF-8" << "14. Dec" << "14/12/2026 10:30" << "5 bytes";
}

void TestGuiGermanLocale::fileDialogShowsGermanFormsUnderTheCLocale()
{
    QFETCH(QString, variable);
    QFETCH(QString, value);
    QFETCH(QString, month);
    QFETCH(QString, date);
    QFETCH(QString, size);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"LC_ALL", "LANG", "LANGUAGE", "LC_TIME", "LC_NUMERIC", "LC_MONETARY", "LC_MESSAGES",
                             "LC_MEASUREMENT", "LC_COLLATE", "LC_CTYPE"})
        environment.remove(QString::fromLatin1(name));
    if (!variable.isEmpty())
        environment.insert(variable, value);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QUENDRA_LOCALE_CHILD"), dir.path());
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(30000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    QVERIFY2(child.exitCode() == 0, qPrintable(out + QString::fromUtf8(child.readAllStandardError())));
    QVERIFY2(out.contains(QStringLiteral("size=") + size + u'\n'), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("month=") + month + u'\n'), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("date=") + date + u'\n'), qPrintable(out));
    // Client libraries that read numbers through the C library still read C forms.
    QVERIFY2(out.contains(QStringLiteral("strtod=1.5\n")), qPrintable(out));
}

int main(int argc, char **argv)
{
    const QByteArray childFolder = qgetenv("QUENDRA_LOCALE_CHILD");
    if (!childFolder.isEmpty()) {
        PreferGermanSystemLocale();
        QApplication app(argc, argv);
        KeepCNumbersInTheCLibrary();
        ApplyComponentTexts();
        return showLocale(QString::fromLocal8Bit(childFolder));
    }
    QApplication app(argc, argv);
    TestGuiGermanLocale test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_gui_germanlocale.moc"

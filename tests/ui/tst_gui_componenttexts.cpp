/*
 * Checks the component texts once ApplyComponentTexts has installed them: translate lookups per
 * context give the program's German wording, Qt's German translation covers other texts when its
 * file is installed, and unknown texts come back as given. The slots also check real message box
 * buttons, that a second apply installs nothing new, and the translator table used on its own.
 */
#include "ui/ComponentTextTranslator.h"
#include "ui/ComponentTexts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

// Every test function sees the texts applied: ApplyComponentTexts runs
// once in initTestCase, as it does once per program run.
class TestGuiComponentTexts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Before: Qt's own English texts.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
        // From here on every translate call in the later slots goes through the installed texts.
        ApplyComponentTexts();
    }

    void ownTextsWin_data()
    {
        // Context and source are kept as QByteArray because translate takes const char pointers.
        QTest::addColumn<QByteArray>("context");
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QString>("german");
        // A row whose German equals the English still confirms the lookup path.
        QTest::newRow("OK keeps its wording") << QByteArray("QPlatformTheme") << QByteArray("OK") << "OK";
        QTest::newRow("Cancel") << QByteArray("QPlatformTheme") << QByteArray("Cancel") << "Abbrechen";
        QTest::newRow("Yes") << QByteArray("QPlatformTheme") << QByteArray("&Yes") << "&Ja";
        QTest::newRow("No") << QByteArray("QPlatformTheme") << QByteArray("&No") << "&Nein";
        // Left English by Qt's translation.
        QTest::newRow("Don't Save") << QByteArray("QPlatformTheme") << QByteArray("Don't Save") << "Nicht speichern";
        QTest::newRow("preview Close") << QByteArray("QPrintPreviewDialog") << QByteArray("Close") << "Schließen";
        // Worded the program's way, not Qt's ("Seite anpassen").
        QTest::newRow("whole page") << QByteArray("QPrintPreviewDialog") << QByteArray("Fit page") << "Ganze Seite";
        QTest::newRow("edit menu") << QByteArray("QLineEdit") << QByteArray("&Paste") << "Einf&ügen";
    }
    void ownTextsWin()
    {
        QFETCH(QByteArray, context);
        QFETCH(QByteArray, source);
        QFETCH(QString, german);
        QCOMPARE(QCoreApplication::translate(context.constData(), source.constData()), german);
    }

    // Texts the program does not word itself come from Qt's German translation.
    void qtGermanTranslationFillsTheRest()
    {
        const QString qm = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_de.qm");
        // Skipped rather than failed when the Qt translation file is absent, since these texts do
        // not come from the program's table.
        if (!QFileInfo::exists(qm))
            QSKIP("qtbase_de.qm is not installed (Debian package qt6-translations-l10n)");
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Parent Directory"), QStringLiteral("Übergeordnetes Verzeichnis"));
        QCOMPARE(QCoreApplication::translate("QShortcut", "Ctrl"), QStringLiteral("Strg"));
    }

    void unknownTextsStayAsTheyAre()
    {
        // With no matching entry, translate returns the source text unchanged.
        QCOMPARE(QCoreApplication::translate("KeinKontext", "Some text"), QStringLiteral("Some text"));
    }

    // The buttons of a real message box, as the user sees them.
    void messageBoxButtons()
    {
        // The standard buttons look up their texts in the QPlatformTheme context, so they show the
        // same German as the table rows.
        QMessageBox box(QMessageBox::Question, QStringLiteral("Quendra"), QStringLiteral("Weiter?"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Ja"));
        QCOMPARE(box.button(QMessageBox::No)->text(), QStringLiteral("&Nein"));
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Abbrechen"));
        QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Close);
        QCOMPARE(buttons.button(QDialogButtonBox::Ok)->text(), QStringLiteral("OK"));
        QCOMPARE(buttons.button(QDialogButtonBox::Close)->text(), QStringLiteral("Schließen"));
    }

    // A second call installs nothing more: the translators stay as they were.
    void appliedOncePerRun()
    {
        int translatorEvents = 0;
        // Installing or removing a translator sends a LanguageChange event to the application;
        // this filter counts them.
        struct Counter : QObject {
            int *count;
            explicit Counter(int *c) : count(c) {}
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::LanguageChange)
                    ++*count;
                // Returning false lets every event through unchanged.
                return false;
            }
        } counter(&translatorEvents);
        qApp->installEventFilter(&counter);
        ApplyComponentTexts();
        // Delivers any posted events while the filter is still installed, so none are missed.
        QCoreApplication::processEvents();
        qApp->removeEventFilter(&counter);
        // Zero events means the second call installed and removed no translator, and the lookup
        // below still gives the German.
        QCOMPARE(translatorEvents, 0);
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
    }

    // The program's table on its own, without Qt's translation.
    void translatorOnItsOwn()
    {
        ComponentTextTranslator translator;
        // The table has entries of its own, independent of Qt's translation file.
        QVERIFY(!translator.isEmpty());
        QVERIFY(ComponentTextTranslator::entryCount() > 0);
        QCOMPARE(translator.translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
        QCOMPARE(translator.translate("QPrintPreviewDialog", "Fit width"), QStringLiteral("Seitenbreite"));
        // Another context with the same English text is another text.
        QCOMPARE(translator.translate("QPrintPreviewDialog", "Cancel"), QString());
        // A null context or source gives an empty string, the same as an unknown text.
        QCOMPARE(translator.translate(nullptr, "Cancel"), QString());
        QCOMPARE(translator.translate("QPlatformTheme", nullptr), QString());
    }
};

QTEST_MAIN(TestGuiComponentTexts)
#include "tst_gui_componenttexts.moc"

/*
 * Tests the startup password gate and its dialog by playing a scripted user. A GateUser answers
 * each password dialog with its next Answer and clicks OK on every message box, recording what it
 * saw: dialog count, the edit's prefilled text, and message texts, icons and titles. Each test
 * builds its GateUser before calling RunPasswordGate, because the gate blocks in modal loops that
 * only the already running poller can answer. The test then compares the gate's result and the
 * recordings with the expected outcome. Check values come from fixed data files or from files
 * written into a temporary directory that init renews for every test.
 */
#include "app/gui/TfmPassword.h"
#include "support/gui/ModalAnswers.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

#include <algorithm>

namespace {

// Shared defaults file whose check value the entry "vuzk" passes, as the attempts rows show.
const QString TestDefaults = QStringLiteral(QUENDRA_TEST_DATA "/startup/quendra-defaults.ini");
// Exact text of each wrong-password box; attempts expects it once per refused entry.
const QString InvalidPassword = QStringLiteral("Das eingegebene Password ist ungültig!");

// What the user does when the password dialog comes up.
struct Answer {
    // ClickOk and PressEnter submit the typed text; in the rows, the other three end the gate with
    // false.
    enum How { ClickOk, PressEnter, ClickCancel, PressEscape, CloseWindow };
    QString typed;
    How how = ClickOk;
};

// Shorthand for typing a text and clicking OK, the case most rows use.
Answer ok(const QString &typed) { return {typed, Answer::ClickOk}; }

// Plays the user at the modal dialogs the gate opens: answers each password
// dialog with the next scripted answer and each message box with OK, and
// records what it saw. It polls from the dialogs' own event loops.
class GateUser
{
public:
    // The poller starts here, so the object must exist before the gate opens its first dialog;
    // answers are used front to back.
    explicit GateUser(QList<Answer> answers)
        : m_answers(std::move(answers)),
          // Never done: every modal widget the gate opens is answered.
          m_poller(ModalAnswers::whenModal([this](QWidget *modal) {
              answer(modal);
              return false;
          }))
    {
    }
    // QPointer reads as null once the poller is gone, and deleting null does nothing.
    ~GateUser() { delete m_poller.data(); }
    // The poller's callback captures this, so a copy would leave it calling into the original
    // object.
    GateUser(const GateUser &) = delete;
    GateUser &operator=(const GateUser &) = delete;

    int dialogsShown = 0;
    QStringList textsFoundInEdit;   // the edit's text when the dialog came up
    QStringList messages;
    QList<QMessageBox::Icon> icons;
    QStringList messageTitles;
    // Stays empty when the dialogs and the script match in number; attempts reports it through
    // QVERIFY2.
    QString problem;                // set when the gate asked for more than the script holds

private:
    void answer(QWidget *modal)
    {
        // Message boxes are checked first and always answered with their OK button.
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            messages.append(box->text());
            icons.append(box->icon());
            messageTitles.append(box->windowTitle());
            box->button(QMessageBox::Ok)->click();
            return;
        }
        // Any other modal widget is left alone.
        if (modal->objectName() != QStringLiteral("fmPassword"))
            return;
        auto *edit = modal->findChild<QLineEdit *>(QStringLiteral("edPass"));
        ++dialogsShown;
        // Recorded before clearing, so attempts can check the dialog keeps the previous entry; for
        // example, after "eins" the second dialog shows "eins".
        textsFoundInEdit.append(edit->text());
        // An unexpected extra dialog is cancelled so the gate returns instead of waiting forever.
        if (m_answers.isEmpty()) {
            problem = QStringLiteral("the dialog came up once more than expected");
            modal->findChild<QPushButton *>(QStringLiteral("btAbbrechen"))->click();
            return;
        }
        const Answer answer = m_answers.takeFirst();
        // Focus, clear, then real key events, so the edit sees typing as it would from a user.
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, answer.typed);
        switch (answer.how) {
        case Answer::ClickOk:
            modal->findChild<QPushButton *>(QStringLiteral("btOK"))->click();
            break;
        case Answer::PressEnter:
            // Return submits only through the default button; theDialog checks that OK is the
            // default.
            QTest::keyClick(edit, Qt::Key_Return);
            break;
        case Answer::ClickCancel:
            modal->findChild<QPushButton *>(QStringLiteral("btAbbrechen"))->click();
            break;
        case Answer::PressEscape:
            QTest::keyClick(edit, Qt::Key_Escape);
            break;
        case Answer::CloseWindow:
            modal->close();
            break;
        }
    }

    QList<Answer> m_answers;
    QPointer<QTimer> m_poller;
};

// On failure, QVERIFY and QCOMPARE return from this helper only, and the calling test goes on.
void writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(text), text.size());
}

} // namespace

// Registers Answer so QList<Answer> can serve as a QTest data column.
Q_DECLARE_METATYPE(Answer)

class TestGuiPassword : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test. The program ini path is only named here, so tests that do not write
    // it run the gate without that file.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_programIni = m_dir->filePath(QStringLiteral("quendra.ini"));
    }

    void theDialog()
    {
        TfmPassword dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Quendra"));
        QCOMPARE(dialog.size(), QSize(188, 85));
        // Equal minimum and maximum sizes mean the dialog cannot be resized.
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        QVERIFY(!(dialog.windowFlags() & Qt::WindowMinMaxButtonsHint));
        QVERIFY(dialog.windowFlags() & Qt::WindowCloseButtonHint);

        const auto labels = dialog.findChildren<QLabel *>();
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first()->text(), QStringLiteral("Password eingeben"));

        auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("edPass"));
        QVERIFY(edit);
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        // The style reports the mask character as an int, hence the comparison with int('*').
        QCOMPARE(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit), int('*'));

        auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("btOK"));
        auto *cancel = dialog.findChild<QPushButton *>(QStringLiteral("btAbbrechen"));
        QVERIFY(ok && cancel);
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        QCOMPARE(cancel->text(), QStringLiteral("Abbrechen"));
        QVERIFY(ok->isDefault());
        QVERIFY(!cancel->isDefault());
        // From top to bottom: label, edit, buttons.
        QVERIFY(labels.first()->geometry().bottom() <= edit->geometry().top());
        QVERIFY(edit->geometry().bottom() <= ok->geometry().top());
        QCOMPARE(ok->geometry().top(), cancel->geometry().top());
    }

    // wrongMessages counts invalid-password boxes. Three refused entries end the gate with false,
    // the capitalised rows show case matters, and cancelling after one wrong entry gives one box.
    void attempts_data()
    {
        QTest::addColumn<QList<Answer>>("answers");
        QTest::addColumn<bool>("passed");
        QTest::addColumn<int>("wrongMessages");

        QTest::newRow("right at once") << QList<Answer>{ok("vuzk")} << true << 0;
        QTest::newRow("Enter is OK") << QList<Answer>{{"vuzk", Answer::PressEnter}} << true << 0;
        QTest::newRow("wrong, wrong, right") << QList<Answer>{ok("eins"), ok("zwei"), ok("vuzk")} << true << 2;
        QTest::newRow("wrong three times ends") << QList<Answer>{ok("eins"), ok("zwei"), ok("drei")} << false << 3;
        QTest::newRow("capitals are wrong") << QList<Answer>{ok("VUZK"), ok("Vuzk"), ok("vuzK")} << false << 3;
        QTest::newRow("empty entries count") << QList<Answer>{ok(""), ok(""), ok("vuzk")} << true << 2;
        QTest::newRow("cancel at the second attempt") << QList<Answer>{ok("eins"), {"zwei", Answer::ClickCancel}} << false << 1;
        QTest::newRow("cancel at once") << QList<Answer>{{"vuzk", Answer::ClickCancel}} << false << 0;
        QTest::newRow("Esc is cancel") << QList<Answer>{{"vuzk", Answer::PressEscape}} << false << 0;
        QTest::newRow("closing the window is cancel") << QList<Answer>{ok("x"), {"vuzk", Answer::CloseWindow}} << false << 1;
    }
    void attempts()
    {
        QFETCH(QList<Answer>, answers);
        QFETCH(bool, passed);
        QFETCH(int, wrongMessages);

        GateUser user(answers);
        QCOMPARE(RunPasswordGate(nullptr, m_programIni, TestDefaults), passed);
        QVERIFY2(user.problem.isEmpty(), qPrintable(user.problem));
        // Every scripted answer must have been used, no more and no fewer.
        QCOMPARE(user.dialogsShown, answers.size());
        QCOMPARE(user.messages, QStringList(wrongMessages, InvalidPassword));
        // A plain box: no icon.
        QCOMPARE(user.icons, QList<QMessageBox::Icon>(wrongMessages, QMessageBox::NoIcon));
        // The edit keeps the text typed last.
        for (qsizetype i = 1; i < user.textsFoundInEdit.size(); ++i)
            QCOMPARE(user.textsFoundInEdit.at(i), answers.at(i - 1).typed);
        const QWidgetList windows = QApplication::topLevelWidgets();
        // After the gate returns, neither the dialog nor any box may still be visible.
        QVERIFY(std::none_of(windows.begin(), windows.end(), [](QWidget *w) { return w->isVisible(); }));
    }

    // Only -1 switches the gate off; 1, True, 0 and a missing key still show the dialog.
    void switchedOff_data()
    {
        QTest::addColumn<QByteArray>("programIni");
        QTest::addColumn<bool>("dialogShown");
        QTest::newRow("-1") << QByteArray("[Common]\r\nNoPassword=-1\r\n") << false;
        QTest::newRow("1") << QByteArray("[Common]\r\nNoPassword=1\r\n") << true;
        QTest::newRow("True") << QByteArray("[Common]\r\nNoPassword=True\r\n") << true;
        QTest::newRow("0") << QByteArray("[Common]\r\nNoPassword=0\r\n") << true;
        QTest::newRow("missing key") << QByteArray("[Common]\r\n") << true;
    }
    void switchedOff()
    {
        QFETCH(QByteArray, programIni);
        QFETCH(bool, dialogShown);
        writeText(m_programIni, programIni);
        // A shown dialog is cancelled, so the gate returns false when it asks and true when
        // switched off.
        GateUser user({{QString(), Answer::ClickCancel}});
        QCOMPARE(RunPasswordGate(nullptr, m_programIni, TestDefaults), !dialogShown);
        QCOMPARE(user.dialogsShown, dialogShown ? 1 : 0);
        QVERIFY(user.messages.isEmpty());
    }

    // Switched off, the gate needs no check value at all.
    void switchedOffNeedsNoDefaultsFile()
    {
        writeText(m_programIni, "[Common]\r\nNoPassword=-1\r\n");
        GateUser user({});
        // The defaults path names a file that is never written.
        QVERIFY(RunPasswordGate(nullptr, m_programIni, m_dir->filePath(QStringLiteral("fehlt.ini"))));
        QCOMPARE(user.dialogsShown, 0);
        QVERIFY(user.messages.isEmpty());
    }

    // Without a usable check value nobody gets in: an error box, no dialog.
    void noCheckValueRefusesEntry_data()
    {
        // A missing file gives a different message start from a file without a usable check value.
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("messageStart");
        QTest::newRow("missing file") << false << QByteArray() << QStringLiteral("Die Einstellungsdatei „");
        QTest::newRow("no [Startup]") << true << QByteArray("[Defaults]\r\nInterbasePassword=x\r\n")
                                      << QStringLiteral("In der Einstellungsdatei „");
        QTest::newRow("password in clear") << true << QByteArray("[Startup]\r\nPassword=vuzk\r\n")
                                           << QStringLiteral("In der Einstellungsdatei „");
        QTest::newRow("broken hash")
            << true << QByteArray("[Startup]\r\nPasswordSalt=00\r\nPasswordIterations=1\r\nPasswordHash=xyz\r\n")
            << QStringLiteral("In der Einstellungsdatei „");
    }
    void noCheckValueRefusesEntry()
    {
        QFETCH(bool, fileExists);
        QFETCH(QByteArray, content);
        QFETCH(QString, messageStart);
        const QString defaults = m_dir->filePath(QStringLiteral("quendra-defaults.ini"));
        if (fileExists)
            writeText(defaults, content);
        // The answer goes unused, because the dialog must not come up.
        GateUser user({ok("vuzk")});
        QVERIFY(!RunPasswordGate(nullptr, m_programIni, defaults));
        QCOMPARE(user.dialogsShown, 0);
        QCOMPARE(user.messages.size(), 1);
        QVERIFY2(user.messages.first().startsWith(messageStart), qPrintable(user.messages.first()));
        // The box must name the defaults path it tried.
        QVERIFY(user.messages.first().contains(defaults));
        QCOMPARE(user.icons.first(), QMessageBox::Critical);
    }

    void checkValueOfAnotherPassword()
    {
        GateUser user({ok("vuzk"), ok("vuzk"), ok("vuzk")});
        // Its check value does not match "vuzk", so three entries that pass with the shared file
        // all fail here.
        QVERIFY(!RunPasswordGate(nullptr, m_programIni, QStringLiteral(QUENDRA_TEST_DATA "/startup/other-password.ini")));
        QCOMPARE(user.messages, QStringList(3, InvalidPassword));
    }

private:
    // Replacing it in init destroys the previous QTemporaryDir, which removes its directory by
    // default.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_programIni;
};

QTEST_MAIN(TestGuiPassword)
#include "tst_gui_password.moc"

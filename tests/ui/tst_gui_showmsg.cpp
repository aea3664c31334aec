#include "support/gui/ModalAnswers.h"
#include "ui/ShowMsg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QTest>

namespace {

// What the box looked like when the test answered it.
struct SeenBox {
    bool seen = false;
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat format = Qt::AutoText;
    QStringList buttons;
    QWidget *parent = nullptr;
};

// Answers the next message box with OK, from the box's own event loop.
class BoxAnswerer
{
public:
    BoxAnswerer()
        : m_poller(ModalAnswers::whenModalShows<QMessageBox>([this](QMessageBox *box) {
              box_.seen = true;
              box_.text = box->text();
              box_.title = box->windowTitle();
              box_.icon = box->icon();
              box_.format = box->textFormat();
              box_.parent = box->parentWidget();
              for (QAbstractButton *button : box->buttons())
                  box_.buttons.append(button->text());
              box->button(QMessageBox::Ok)->click();
          }))
    {
    }
    // A box that never came leaves a poller behind; it must not outlive `box_`.
    ~BoxAnswerer() { delete m_poller.data(); }
    BoxAnswerer(const BoxAnswerer &) = delete;
    BoxAnswerer &operator=(const BoxAnswerer &) = delete;

    SeenBox box_;

private:
    QPointer<QTimer> m_poller;
};

QList<MsgKind> soundsPlayed;
void recordSound(MsgKind kind)
{
    soundsPlayed.append(kind);
}

} // namespace

Q_DECLARE_METATYPE(MsgKind)

class TestGuiShowMsg : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        soundsPlayed.clear();
        m_previousSound = SetAlertSound(recordSound);
    }
    void cleanup()
    {
        SetAlertSound(m_previousSound);
    }

    void kinds_data()
    {
        QTest::addColumn<MsgKind>("kind");
        QTest::addColumn<QMessageBox::Icon>("icon");
        QTest::addColumn<QString>("title");
        QTest::newRow("warning") << MsgKind::Warning << QMessageBox::Warning << "Warnung";
        QTest::newRow("error") << MsgKind::Error << QMessageBox::Critical << "Fehler";
        QTest::newRow("information") << MsgKind::Information << QMessageBox::Information << "Information";
        QTest::newRow("confirmation") << MsgKind::Confirmation << QMessageBox::Question << "Bestätigung";
    }
    // No window of the program is active: the kind's sound, then the box.
    void kinds()
    {
        QFETCH(MsgKind, kind);
        QFETCH(QMessageBox::Icon, icon);
        QFETCH(QString, title);
        QVERIFY(!QApplication::activeWindow());

        BoxAnswerer answerer;
        ShowMsg(QStringLiteral("Die Datenbank konnte nicht geöffnet werden: \nkeine Verbindung"), kind);
        const SeenBox &box = answerer.box_;
        QVERIFY(box.seen);
        QCOMPARE(box.text, QStringLiteral("Die Datenbank konnte nicht geöffnet werden: \nkeine Verbindung"));
        QCOMPARE(box.icon, icon);
        QCOMPARE(box.title, title);
        QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
        QCOMPARE(soundsPlayed, QList<MsgKind>{kind});
    }

    // A window of the program is active: no sound, the box sits on that window.
    void noSoundWhileAWindowIsActive()
    {
        QWidget window;
        window.setWindowTitle(QStringLiteral("Hauptfenster"));
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        BoxAnswerer answerer;
        ShowMsg(QStringLiteral("Fertig."), MsgKind::Information);
        QVERIFY(answerer.box_.seen);
        QCOMPARE(answerer.box_.parent, &window);
        QVERIFY(soundsPlayed.isEmpty());
    }

    // Server messages and statements hold "<" and ">": shown as they are.
    void textIsPlain()
    {
        BoxAnswerer answerer;
        const QString text = QStringLiteral("Das SQL konnte nicht ausgeführt werden:select * from t where a < 1 and <b>x</b>");
        ShowMsg(text, MsgKind::Error);
        QCOMPARE(answerer.box_.text, text);
        QCOMPARE(answerer.box_.format, Qt::PlainText);
    }

    void restoringTheSystemSound()
    {
        // An empty sound stands for the system's; what comes back is a real one.
        SetAlertSound(nullptr);
        const AlertSound system = SetAlertSound(recordSound);
        QVERIFY(system != nullptr);
        QVERIFY(system != recordSound);
    }

private:
    AlertSound m_previousSound = nullptr;
};

QTEST_MAIN(TestGuiShowMsg)
#include "tst_gui_showmsg.moc"

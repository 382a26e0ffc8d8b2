// Commands poked into the DDE item by a client on the session bus, carried out by the real
// program against the simulated instrument: the syntax, the replies, the status lines, no
// message box on the way, and the port left to whoever holds it.
#include "DdeClient.h"
#include "ProgramFixture.h"
#include "ShortReplyTimeout.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDBusConnection>
#include <QDialog>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QtTest>

namespace {

// Appended after each raw reply queued on the simulator, ending that reply.
const QByteArray Dc1 = QByteArrayLiteral("\x11");
// Queued as the first raw reply so that detection with "I?" passes before the command gets its own
// reply.
const QString Identity = QStringLiteral("KV5270 DIGITAL MULTIMETER SIMULATED V1.0");

} // namespace

// Collects the Advise signals of the topic.
class AdviseRecorder : public QObject {
    Q_OBJECT
public:
    // Each signal is kept as "item|text", in the order it arrives.
    QStringList texts;
public slots:
    void Advise(const QString &item, const QString &text) { texts << item + '|' + text; }
};

class TestDdeCommand : public QObject {
    Q_OBJECT
private slots:
    // An English locale so that replies such as 0.01234 use a decimal point in every test.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void init();
    // Dropping the fixture ends this test's program and simulator; the client is kept across
    // tests.
    void cleanup() { m_fixture.reset(); }

    void commands_data();
    void commands();
    void emptyReplyIsABlank();
    void sameTextPokedTwiceRunsTwice();
    void detectionFailsWithoutBox_data();
    void detectionFailsWithoutBox();
    void silentInstrumentAfterDetection();
    void measureInSeriesMode();
    void heldPortAnswersErr02_data();
    void heldPortAnswersErr02();
    void pokeWhileAMessageBoxWaitsForThePort();
    void pokeWhileTheControlPanelIsOpen_data();
    void pokeWhileTheControlPanelIsOpen();
    void pokeThenRequestAndAdvise();
    void unknownItemIsAnError();
    void activateRaisesTheWindow();
    void clientThatLeavesMidCall();
    void floodOfPokes();
    void commandsBeforeStartUpHasFinished();

private:
    ProgramFixture &F() { return *m_fixture; }
    DdeClient &Client() { return *m_client; }
    int ListCount() { return F().Window().ListCount(); }

    std::unique_ptr<ProgramFixture> m_fixture;
    std::unique_ptr<DdeClient> m_client;
};

void TestDdeCommand::init() {
    // Each test gets a fresh program and simulated instrument.
    m_fixture = std::make_unique<ProgramFixture>();
    QVERIFY2(F().Start(), qPrintable(F().simulator.ErrorString()));
    // Pacing is switched off here; only floodOfPokes turns it back on.
    F().simulator.SetPacing(false);
    QVERIFY2(F().program->DdeItemService().Register(QDBusConnection::sessionBus()),
             qPrintable(F().program->DdeItemService().ErrorString()));
    // The client is made once and reused by every later test.
    if (!m_client)
        m_client = std::make_unique<DdeClient>();
}

void TestDdeCommand::commands_data() {
    QTest::addColumn<QString>("poke");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<int>("linesAdded");

    // Each carried-out command is preceded by the identity query. The queued reading "12.34 mV"
    // comes back converted to 0.01234.
    const QStringList measured = {"I?", "S?"};
    QTest::newRow("lower case, one blank") << "kv5270 s?"
                                           << "0.01234" << measured << 1;
    QTest::newRow("no blank") << "KV5270S?"
                              << "0.01234" << measured << 1;
    QTest::newRow("blanks around and between") << "   KV5270    S?   "
                                               << "0.01234" << measured << 1;
    // Without the instrument name first, the text is refused with ERR 01 and nothing reaches the
    // port.
    QTest::newRow("S? alone") << "S?"
                              << "ERR 01" << QStringList() << 0;
    QTest::newRow("empty") << ""
                           << "ERR 01" << QStringList() << 0;
    // Only spaces count as blanks before the name; a leading tab makes the text unknown.
    QTest::newRow("tab before the name") << "\tKV5270 S?"
                                         << "ERR 01" << QStringList() << 0;
    QTest::newRow("binary") << QString::fromUtf8("\x01\x7f\xc3\xbf\xe2\x82\xac") << "ERR 01"
                            << QStringList() << 0;
    QTest::newRow("function query") << "KV5270 F?"
                                    << "VOLT" << QStringList{"I?", "F?"} << 0;
    QTest::newRow("mixed case command") << "Kv5270 vo"
                                        << "OK" << QStringList{"I?", "VO"} << 0;
    // Only spaces are blanks: a tab or a line end makes another command, sent as it is (the
    // simulated instrument answers "ERR" to what it does not know).
    QTest::newRow("trailing tab") << "KV5270 S?\t"
                                  << "ERR" << QStringList{"I?", "S?\t"} << 0;
    QTest::newRow("trailing line end") << "KV5270 S?\n"
                                       << "ERR" << QStringList{"I?", "S?\n"} << 0;
    QTest::newRow("inner blanks kept") << "KV5270 R +"
                                       << "ERR" << QStringList{"I?", "R +"} << 0;
    // 29 characters after the name are sent, and 30 are refused with ERR 03 before the port is
    // opened, so 29 is the longest command.
    QTest::newRow("29 characters")
        << "KV5270 " + QString(29, 'A') << "ERR" << QStringList{"I?", QString(29, 'A')} << 0;
    QTest::newRow("30 characters")
        << "KV5270 " + QString(30, 'A') << "ERR 03" << QStringList() << 0;
    // The command goes out in the line's single-byte code page; the expected line is what the
    // simulator reads back.
    QTest::newRow("code page sign") << QString::fromUtf8("KV5270 \xe2\x82\xac") << "ERR"
                                    << QStringList{"I?", QString::fromUtf8("\xc2\x80")} << 0;
    // Sent, it would be "S?": the instrument would take a reading nobody asked for.
    QTest::newRow("sign outside the code page")
        << QString::fromUtf8("KV5270 S\xe2\x84\xa6") << "ERR 03" << QStringList() << 0;
    // Upper case letter by letter, and only into a capital that the line can carry.
    QTest::newRow("sharp s") << QString::fromUtf8("KV5270 \xc3\x9f?") << "ERR"
                             << QStringList{"I?", QString::fromUtf8("\xc3\x9f?")} << 0;
    QTest::newRow("micro sign") << QString::fromUtf8("KV5270 \xc2\xb5x") << "ERR"
                                << QStringList{"I?", QString::fromUtf8("\xc2\xb5X")} << 0;
    QTest::newRow("capital in the code page")
        << QString::fromUtf8("KV5270 \xc3\xbf\xc5\xa1") << "ERR"
        << QStringList{"I?", QString::fromUtf8("\xc2\x9f\xc2\x8a")} << 0;
    // Megabytes of surrounding blanks are trimmed away, while megabytes of command are refused
    // with ERR 03 like any command past 29 characters.
    QTest::newRow("megabytes of blanks around S?")
        << QString(1 << 20, ' ') + "KV5270 S?" + QString(1 << 20, ' ') << "0.01234" << measured
        << 1;
    QTest::newRow("megabytes of command")
        << "KV5270 " + QString(2 << 20, 'A') << "ERR 03" << QStringList() << 0;
}

void TestDdeCommand::commands() {
    QFETCH(QString, poke);
    QFETCH(QString, reply);
    QFETCH(QStringList, sent);
    QFETCH(int, linesAdded);
    F().simulator.QueueReadings({QStringLiteral("12.34 mV")});
    F().Window().ShowStatus(QStringLiteral("before"));

    // The reply comes back to the client and also replaces the item's text in the window, as the
    // next line checks.
    QCOMPARE(Client().PokeRequest(poke), reply);
    QCOMPARE(F().Window().DdeItemText(), reply);
    QCOMPARE(F().ReceivedLines(), sent);
    QCOMPARE(ListCount(), linesAdded);
    QVERIFY(F().prompts.shown.isEmpty());
    // After every row the port is closed again, with handle -1, and DdeActive is back to 0.
    QCOMPARE(F().program->SerialPort().ComHandle, -1);
    QCOMPARE(F().program->DdeFlags().DdeActive, qint16(0));
    if (sent.isEmpty()) {
        // Refused before the port: the status area is as it was.
        QCOMPARE(F().Window().StatusLines(), QStringList{"before"});
    } else {
        const QStringList status = F().Window().StatusLines();
        // value(0) gives an empty string on an empty list instead of asserting, so a missing
        // status line fails the comparison.
        QCOMPARE(status.value(0), "Opening " + F().simulator.TerminalPath() + " in progress...");
        QCOMPARE(status.last(), QStringLiteral("Ready"));
    }
    if (linesAdded == 1) {
        // A list line holds the value and the count 1, separated by a tab; the title shows the
        // unit.
        QCOMPARE(F().ListLines(), QStringList{"0.01234\t1"});
        QCOMPARE(F().Child<QLabel>("TitreMesure")->text(), QStringLiteral("MEASUREMENTS (V)"));
    }
}

void TestDdeCommand::emptyReplyIsABlank() {
    // The second raw reply is only the terminator, so the command gets an empty reply, which the
    // client receives as a single space.
    F().simulator.QueueRawReplies({Identity.toLatin1() + Dc1, Dc1});
    QCOMPARE(Client().PokeRequest(QStringLiteral("KV5270")), QStringLiteral(" "));
    // The name alone still runs a command: after the identity query an empty line is sent.
    QCOMPARE(F().ReceivedLines(), (QStringList{"I?", ""}));
}

void TestDdeCommand::sameTextPokedTwiceRunsTwice() {
    F().simulator.QueueReadings({QStringLiteral("1 V"), QStringLiteral("2 V")});
    QCOMPARE(Client().PokeRequest(QStringLiteral("KV5270 S?")), QStringLiteral("1"));
    // The reply replaced the poked text; poke the reply itself, then the same command again.
    QCOMPARE(Client().PokeRequest(QStringLiteral("1")), QStringLiteral("ERR 01"));
    // Poking the text that the item already holds still runs it, so identical text is not skipped.
    QCOMPARE(Client().PokeRequest(QStringLiteral("ERR 01")), QStringLiteral("ERR 01"));
    // The next queued reading is used, so the same command gives a new result.
    QCOMPARE(Client().PokeRequest(QStringLiteral("KV5270 S?")), QStringLiteral("2"));
    QCOMPARE(ListCount(), 2);
}

void TestDdeCommand::detectionFailsWithoutBox_data() {
    QTest::addColumn<bool>("replying");
    QTest::addColumn<QString>("identity");
    QTest::addColumn<QString>("poke");
    QTest::newRow("instrument off, command") << false << Identity << "KV5270 F?";
    QTest::newRow("instrument off, measure") << false << Identity << "KV5270 S?";
    QTest::newRow("another instrument") << true << "KV5271"
                                        << "KV5270 F?";
}

void TestDdeCommand::detectionFailsWithoutBox() {
    QFETCH(bool, replying);
    QFETCH(QString, identity);
    QFETCH(QString, poke);
    F().simulator.SetReplying(replying);
    F().simulator.SetIdentity(identity);
    // A short reply time-out keeps the silent-instrument rows quick.
    F().program->SerialPort().SetReplyTimeoutMs(ShortReplyTimeoutMs);

    QCOMPARE(Client().PokeRequest(poke), QStringLiteral("ERR 02"));
    QVERIFY2(F().prompts.shown.isEmpty(), qPrintable(F().prompts.Messages().join('\n')));
    // mid(1) skips the opening line, whose terminal path differs from run to run.
    QCOMPARE(F().Window().StatusLines().mid(1),
             (QStringList{"Searching instrument...", "Instrument absent"}));
    // Only the identity query goes out; a failed detection sends nothing after it.
    QCOMPARE(F().ReceivedLines(), QStringList{"I?"});
    QCOMPARE(F().program->SerialPort().ComHandle, -1);
    QCOMPARE(F().program->DdeFlags().DdeActive, qint16(0));
}

void TestDdeCommand::silentInstrumentAfterDetection() {
    // The identity comes back; the command then gets nothing within the time-out.
    F().program->SerialPort().SetReplyTimeoutMs(ShortReplyTimeoutMs);
    // The empty second reply holds no bytes, not even the terminator, so the command waits out the
    // time-out.
    F().simulator.QueueRawReplies({Identity.toLatin1() + Dc1, QByteArray()});
    // A time-out after detection answers ERR 03, not the ERR 02 of a failed detection.
    QCOMPARE(Client().PokeRequest(QStringLiteral("KV5270 F?")), QStringLiteral("ERR 03"));
    QVERIFY(F().prompts.shown.isEmpty());
    QCOMPARE(F().program->SerialPort().ComHandle, -1);
    QCOMPARE(F().Window().StatusLines().last(), QStringLiteral("Ready"));
}

void TestDdeCommand::measureInSeriesMode() {
    F().Child<QCheckBox>("OneShootOption")->setChecked(false);
    // With the one-shot option cleared the item reads BUSY, yet a poked measurement still runs and
    // adds one line.
    QCOMPARE(Client().Request(), QStringLiteral("BUSY"));
    F().simulator.QueueReadings({QStringLiteral("3 V")});
    QCOMPARE(Client().PokeRequest(QStringLiteral("KV5270 S?")), QStringLiteral("3"));
    QCOMPARE(F().ListLines(), QStringList{"3\t1"});
    QCOMPARE(F().Child<QLabel>("TitreMesure")->text(), QStringLiteral("MEASUREMENTS (V)"));
    QCOMPARE(F().RunCaption(), QStringLiteral("Start one measure"));
}

void TestDdeCommand::heldPortAnswersErr02_data() {
    QTest::addColumn<QString>("poke");
    QTest::newRow("command") << "KV5270 F?";
    QTest::newRow("measure") << "KV5270 S?";
}

void TestDdeCommand::heldPortAnswersErr02() {
    QFETCH(QString, poke);
    F().Child<QCheckBox>("OneShootOption")->setChecked(false);
    // One between measures and three measures, so the series holds the port for a few seconds.
    F().Entry("ZTemps2Mesures")->setText(QStringLiteral("1"));
    F().Entry("ZCompteMesures")->setText(QStringLiteral("3"));
    F().ClickRun();
    // Waiting for the first line ensures that the series has the port open before the poke.
    QTRY_COMPARE(ListCount(), 1);
    const int held = F().program->SerialPort().ComHandle;
    QVERIFY(held >= 0);
    const QStringList status = F().Window().StatusLines();

    // While the series holds the port the poke answers ERR 02 without touching the handle or the
    // status lines.
    QCOMPARE(Client().PokeRequest(poke), QStringLiteral("ERR 02"));
    QCOMPARE(F().program->SerialPort().ComHandle, held);
    QCOMPARE(F().Window().StatusLines(), status);
    QCOMPARE(F().program->LinkProtocol().InstrumentPresent, qint16(1));
    // The series goes on to its end on its own port.
    QTRY_COMPARE_WITH_TIMEOUT(F().RunCaption(), QStringLiteral("Start measures"), 20000);
    QCOMPARE(ListCount(), 3);
    QVERIFY(F().prompts.shown.isEmpty());
    // Only the series' identity query and its three S? reached the instrument; the poke sent
    // nothing.
    QCOMPARE(F().ReceivedLines(), (QStringList{"I?", "S?", "S?", "S?"}));
}

void TestDdeCommand::pokeWhileAMessageBoxWaitsForThePort() {
    // The user's one-shot times out and its message box is open with the port still held.
    F().program->SerialPort().SetReplyTimeoutMs(ShortReplyTimeoutMs);
    F().simulator.QueueRawReplies({Identity.toLatin1() + Dc1, QByteArray()});
    QString answer;
    // Runs while the time-out message box is shown, so the poke arrives with the port still held.
    F().prompts.whileOpen = [&](const ShownPrompt &) {
        answer = Client().PokeRequest(QStringLiteral("KV5270 F?"));
    };
    F().ClickRun();
    // The poke got ERR 02 while the box was open; only after the box closed was the port released,
    // to handle -1.
    QCOMPARE(answer, QStringLiteral("ERR 02"));
    QCOMPARE(F().prompts.Messages(), QStringList{"Communications|Response time-out occurs"});
    QCOMPARE(F().ReceivedLines(), (QStringList{"I?", "S?"}));
    QCOMPARE(F().program->SerialPort().ComHandle, -1);
}

void TestDdeCommand::pokeWhileTheControlPanelIsOpen_data() {
    // Uses the same two rows as heldPortAnswersErr02.
    heldPortAnswersErr02_data();
}

void TestDdeCommand::pokeWhileTheControlPanelIsOpen() {
    QFETCH(QString, poke);
    QString before;
    QString answer;
    QStringList sentByThePanel;
    // Runs while the control panel is shown modally; requests and pokes are made from inside it.
    F().prompts.whileModalShown = [&](QDialog &panel) {
        const int held = F().program->SerialPort().ComHandle;
        before = Client().Request();
        answer = Client().PokeRequest(poke);
        QCOMPARE(F().program->SerialPort().ComHandle, held);
        // The panel goes on with its own port.
        F().simulator.ClearRecords();
        // The panel's detect button has to work after the refused poke; the simulator's records
        // are cleared first so that only the panel's commands remain.
        panel.findChild<QAbstractButton *>(QStringLiteral("BoutonDetect"))->click();
        sentByThePanel = F().ReceivedLines();
    };
    QWidget *picture = F().Child<QWidget>("Picture5270");
    // Clicking the instrument picture opens the panel.
    QTest::mouseClick(picture, Qt::LeftButton, {}, picture->rect().center());

    QCOMPARE(before, QStringLiteral("BUSY"));
    QCOMPARE(answer, QStringLiteral("ERR 02"));
    QCOMPARE(sentByThePanel, (QStringList{"F?", "M?", "R?", "D?", "S?"}));
    QVERIFY(F().prompts.Messages().isEmpty());
    // Nothing the panel read went into the list, and no message was shown.
    QCOMPARE(F().ListLines(), QStringList());
}

void TestDdeCommand::pokeThenRequestAndAdvise() {
    AdviseRecorder recorder;
    // Subscribes the recorder to the topic's Advise signal on the session bus.
    QVERIFY(Client().Bus().connect(QStringLiteral("dde.Ampelio"), QStringLiteral("/KV5270"),
                                   QStringLiteral("dde.Topic"), QStringLiteral("Advise"), &recorder,
                                   SLOT(Advise(QString, QString))));
    // Poke, unlike PokeRequest, returns without the command's reply; the item is read afterwards
    // with Request.
    const QDBusMessage poked =
        Client().Call(QStringLiteral("Poke"), {QStringLiteral("ZoneDDE"), "KV5270 F?"});
    QCOMPARE(poked.type(), QDBusMessage::ReplyMessage);
    QCOMPARE(Client().Request(), QStringLiteral("VOLT"));
    // The program's own writes are advised too, and none of them is taken as a command.
    F().Child<QCheckBox>("OneShootOption")->setChecked(false);
    // QTRY waits for signals that arrive asynchronously: the poked text, its reply, and the BUSY
    // written when the option changed.
    QTRY_COMPARE(recorder.texts,
                 (QStringList{"ZoneDDE|KV5270 F?", "ZoneDDE|VOLT", "ZoneDDE|BUSY"}));
    // The BUSY the program wrote was not taken as a command: only the poke's I? and F? reached the
    // instrument.
    QCOMPARE(F().ReceivedLines(), (QStringList{"I?", "F?"}));
}

void TestDdeCommand::unknownItemIsAnError() {
    const QDBusMessage reply =
        Client().Call(QStringLiteral("PokeRequest"), {QStringLiteral("zonedde"), "KV5270 F?"});
    QCOMPARE(reply.type(), QDBusMessage::ErrorMessage);
    QCOMPARE(reply.errorName(), QStringLiteral("dde.Error.UnknownItem"));
    // After the error the item still reads READY, and the instrument received nothing.
    QCOMPARE(Client().Request(), QStringLiteral("READY"));
    QVERIFY(F().simulator.Commands().isEmpty());
}

void TestDdeCommand::activateRaisesTheWindow() {
    F().Window().showMinimized();
    QTRY_VERIFY(F().Window().isMinimized());
    const QDBusMessage reply =
        DdeClient::Wait(Client().Send(QStringLiteral("Activate"), {}, QStringLiteral("/Ampelio"),
                                      QStringLiteral("dde.Application")));
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    // QTRY because restoring and activating a window happen asynchronously.
    QTRY_VERIFY(!F().Window().isMinimized());
    QTRY_VERIFY(F().Window().isActiveWindow());
}

void TestDdeCommand::clientThatLeavesMidCall() {
    // A command that takes the whole time-out; its client is gone before the reply.
    F().simulator.QueueRawReplies({Identity.toLatin1() + Dc1, QByteArray()});
    QProcess gdbus;
    // A separate gdbus process, so the client can be killed while its call is still waiting.
    gdbus.start(QStringLiteral("gdbus"),
                {"call", "--session", "--dest", "dde.Ampelio", "--object-path", "/KV5270",
                 "--method", "dde.Topic.PokeRequest", "ZoneDDE", "KV5270 F?"});
    QVERIFY(gdbus.waitForStarted());
    // Waiting until the command reaches the simulator ensures the kill happens mid-call.
    QTRY_VERIFY_WITH_TIMEOUT(!F().simulator.Commands().isEmpty(), 20000);
    gdbus.kill();
    gdbus.waitForFinished();
    // The program finishes the command after its client is gone and shows ERR 03, then still
    // serves the next poke.
    QTRY_COMPARE_WITH_TIMEOUT(F().Window().DdeItemText(), QStringLiteral("ERR 03"), 20000);
    QCOMPARE(Client().PokeRequest(QStringLiteral("KV5270 F?")), QStringLiteral("VOLT"));
}

void TestDdeCommand::floodOfPokes() {
    F().simulator.SetPacing(true);
    QList<QDBusPendingCall> calls;
    const QStringList commands = {"F?", "D?", "R?"};
    // 30 calls are sent before any is awaited; each reply must match its own command, in order.
    for (int i = 0; i < 30; ++i)
        calls << Client().Send(QStringLiteral("PokeRequest"),
                               {QStringLiteral("ZoneDDE"), "KV5270 " + commands.at(i % 3)});
    // The R? reply is taken from the simulator's panel, so the expectation follows its current
    // state.
    const QStringList expected = {"VOLT", "NORMAL", F().simulator.Panel().Execute("R?")};
    for (int i = 0; i < calls.size(); ++i)
        QCOMPARE(DdeClient::Text(DdeClient::Wait(calls.at(i))), expected.at(i % 3));
    // 60 commands, since each of the 30 pokes sends the identity query and then its own command.
    QCOMPARE(F().simulator.Commands().size(), 60);
    QVERIFY(F().prompts.shown.isEmpty());
}

void TestDdeCommand::commandsBeforeStartUpHasFinished() {
    // A program of its own, on the bus before its start-up, whose parameters file selects the
    // instrument's port and then fails on the delay: the defaults message waits for the user.
    m_fixture.reset();
    Kv5270Simulator instrument;
    QVERIFY2(instrument.Start(), qPrintable(instrument.ErrorString()));
    instrument.SetPacing(false);
    QTemporaryDir dataHome;
    // The data home points into a temporary folder for this program.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    // The program's first port points at this simulator's terminal; the guard below unsets the
    // variable when the test ends.
    qputenv("AMPELIO_COM1", QFile::encodeName(instrument.TerminalPath()));
    const auto restoreCom1 = qScopeGuard([] { qunsetenv("AMPELIO_COM1"); });
    QTemporaryDir files;
    QFile parameters(files.filePath(QStringLiteral("KV5270.PAR")));
    QVERIFY(parameters.open(QIODevice::WriteOnly));
    // The file selects the port and then fails at the delay, so start-up stops at the defaults
    // message.
    parameters.write("Ampelio - KV5270 multimeter control software\r\n"
                     "Title : Measurements parameters\r\n 0 \r\n0\r\n");
    parameters.close();
    ScriptedPrompts prompts;
    Program program(prompts, files.path());
    QVERIFY2(program.DdeItemService().Register(QDBusConnection::sessionBus()),
             qPrintable(program.DdeItemService().ErrorString()));
    QStringList replies;
    // Both pokes are made while the defaults message waits, before start-up has finished.
    prompts.whileOpen = [&](const ShownPrompt &) {
        for (const QString &command : {QStringLiteral("KV5270 S?"), QStringLiteral("KV5270 F?")})
            replies << Client().PokeRequest(command);
    };
    program.Start();
    // Cleared so that any later prompt does not poke again.
    prompts.whileOpen = nullptr;

    QCOMPARE(prompts.Messages(),
             QStringList{"Reading parameters|Bad format of file ,\rdefault values assumed."});
    // Both pokes were refused with ERR 02, and nothing reached the instrument, the list or the
    // status area.
    QCOMPARE(replies, QStringList(2, QStringLiteral("ERR 02")));
    QVERIFY(instrument.Commands().isEmpty());
    QCOMPARE(program.MainWindow().ListCount(), 0);
    QCOMPARE(program.MainWindow().StatusLines(), QStringList());
    // Once started, the same command is carried out.
    instrument.QueueReadings({QStringLiteral("12.34 mV")});
    QCOMPARE(Client().PokeRequest(QStringLiteral("KV5270 S?")), QStringLiteral("0.01234"));
    QCOMPARE(program.MainWindow().ListCount(), 1);
    // The new measurement leaves ListNotSaved at -1.
    QCOMPARE(program.AcquisitionFlags().ListNotSaved, qint16(-1));
}

// QTEST_MAIN gives a full application, since the program's window and dialogs are widgets.
QTEST_MAIN(TestDdeCommand)
#include "tst_ddecommand.moc"

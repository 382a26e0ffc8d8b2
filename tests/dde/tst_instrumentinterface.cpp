// The typed interface org.ampelio.Instrument1 driven by a real D-Bus client (gdbus) over a
// private session bus, against the real program and the simulated instrument: numbers as D-Bus
// doubles, a one-shot exactly as the item's "S?" takes it, commands as given, the state, the
// errors, and the Reading signal of every reading taken.
#include "ProcessRun.h"
#include "ProgramFixture.h"
#include "ShortReplyTimeout.h"
#include "acquisition/Acquisition.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDBusConnection>
#include <QDialog>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Each test gets a fresh ProgramFixture whose typed service is registered on the session bus. It
// then runs gdbus as a separate process to call Measure, Send or State, or to read the Device
// property. It checks gdbus's printed output or error text against the window's list, status lines
// and item text, and against the lines the simulator received. Under the German default locale the
// list shows decimal commas, while the doubles that gdbus prints keep points. Failure rows pick a
// Setup that prepares the program or simulator before the call, and the signal tests collect
// Reading lines from gdbus monitor.
const QByteArray Dc1 = QByteArrayLiteral("\x11");
// Queued raw and followed by Dc1 in the SilentAfterIdentity setup, so that the program's I? is
// answered and detection passes while the next reply is empty.
const QString Identity = QStringLiteral("KV5270 DIGITAL MULTIMETER SIMULATED V1.0");
const QString Destination = QStringLiteral("org.ampelio.Ampelio");
const QString ObjectPath = QStringLiteral("/org/ampelio/Ampelio");

// Chooses the state that a failures row prepares before its call; None leaves the fixture as init
// built it.
enum class Setup { None, SeriesRunning, MissingPort, WrongIdentity, SilentAfterIdentity, FullList };

// Masks each timestamp written with milliseconds and a signed UTC offset, so that output carrying
// a reading's time compares against fixed text; a time written in any other form stays as it is.
QString WithoutTimes(QString text) {
    static const QRegularExpression time(
        QStringLiteral("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}[+-]\\d\\d:\\d\\d"));
    return text.replace(time, QStringLiteral("<time>"));
}

// A call through gdbus; a string argument is given as a GVariant text, so that gdbus never
// reads it as a number.
ProcessRun Call(const QString &method, const QStringList &strings = {}) {
    QStringList arguments = {
        "call",          "--session", "--dest",   Destination,
        "--object-path", ObjectPath,  "--method", "org.ampelio.Instrument1." + method};
    for (const QString &text : strings)
        arguments << QLatin1Char('\'') + text + QLatin1Char('\'');
    // Blocks until gdbus ends; below, exit code 1 with the error name on err marks a D-Bus error
    // reply.
    return RunToEnd(QStringLiteral("gdbus"), arguments);
}

} // namespace

class TestInstrumentInterface : public QObject {
    Q_OBJECT
private slots:
    // The comma as decimal separator lets the measure rows tell the list's text apart from the
    // D-Bus double gdbus prints.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void init();
    // Destroying the fixture after every row keeps no list lines, queued replies or open port for
    // the next one.
    void cleanup() { m_fixture.reset(); }

    void measure_data();
    void measure();
    void measureNotAReading_data();
    void measureNotAReading();
    void send_data();
    void send();
    void state();
    void failures_data();
    void failures();
    void deviceIsTheWindowsPort();
    void readingSignal();
    void readingSignalOfNotAReading();
    void startUpAnswersPortBusy();

private:
    ProgramFixture &F() { return *m_fixture; }
    std::unique_ptr<ProgramFixture> m_fixture;
};

void TestInstrumentInterface::init() {
    // Registration follows Start and the pacing switch, so every call meets a program whose
    // simulator is running and replying without delay.
    m_fixture = std::make_unique<ProgramFixture>();
    QVERIFY2(F().Start(), qPrintable(F().simulator.ErrorString()));
    F().simulator.SetPacing(false);
    QVERIFY2(F().program->TypedService().Register(QDBusConnection::sessionBus()),
             qPrintable(F().program->TypedService().ErrorString()));
}

void TestInstrumentInterface::measure_data() {
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("listLine"); // under the German locale of the list
    // 12.34 mV scaled by 0.001 gives 0.01234; the unit field keeps only V, and the raw reply is
    // passed on as the third field.
    QTest::newRow("millivolts") << "12.34 mV"
                                << "(0.01234, 'V', '12.34 mV', false, '<time>')\n"
                                << "0,01234\t1";
    // O.L carries no number: gdbus prints nan with an empty unit and true in the fourth field,
    // while the list keeps the raw text.
    QTest::newRow("overload") << " O.L"
                              << "(nan, '', ' O.L', true, '<time>')\n"
                              << " O.L\t1";
    // The number that the list shows, digit for digit.
    QTest::newRow("kilohms") << "1.005KOhm"
                             << "(1005.0, 'Ohm', '1.005KOhm', false, '<time>')\n"
                             << "1005\t1";
    // 8.2 times 1000000 gives 8200000.0 Ohm; the list prints it with neither a fraction nor digit
    // grouping.
    QTest::newRow("megohms") << "8.2 MOhm"
                             << "(8200000.0, 'Ohm', '8.2 MOhm', false, '<time>')\n"
                             << "8200000\t1";
    // A blank before the prefix is optional: 2.01 KOhm and 1.005KOhm both scale by 1000.
    QTest::newRow("kilohms, another") << "2.01 KOhm"
                                      << "(2010.0, 'Ohm', '2.01 KOhm', false, '<time>')\n"
                                      << "2010\t1";
}

void TestInstrumentInterface::measure() {
    QFETCH(QString, reading);
    QFETCH(QString, out);
    QFETCH(QString, listLine);
    F().simulator.QueueReadings({reading});

    const ProcessRun run = Call(QStringLiteral("Measure"));
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(WithoutTimes(run.out), out);
    // As the item's "S?": a list line, the status lines, the item's text.
    QCOMPARE(F().ListLines(), QStringList{listLine});
    QCOMPARE(F().Window().DdeItemText(), listLine.section(QLatin1Char('\t'), 0, 0));
    QCOMPARE(F().Window().StatusLines().constLast(), QStringLiteral("Ready"));
    // One identity query and one S?, with no function or range query before a one-shot.
    QCOMPARE(F().ReceivedLines(), (QStringList{"I?", "S?"}));
    QVERIFY(F().prompts.shown.isEmpty());
    // DdeActive must be back at 0 once the call has returned.
    QCOMPARE(F().program->DdeFlags().DdeActive, qint16(0));
}

void TestInstrumentInterface::measureNotAReading_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("valueText"); // in the list and the item, under the German locale
    QTest::newRow("garbage") << "garbage"
                             << "0";
    // The list keeps the leading number it can read, 1.2, shown as 1,2; the reply as a whole is
    // still refused.
    QTest::newRow("two points") << "1.2.3 V"
                                << "1,2";
    // A comma in a reply is no decimal separator, so the list reads 1 and stops there.
    QTest::newRow("decimal comma") << "1,5 V"
                                   << "1";
    QTest::newRow("nan") << "nan V"
                         << "0";
    // The list reads 5, yet without a blank before V the reply is not taken as a reading.
    QTest::newRow("volts without their blank") << "5V"
                                               << "5";
    // An empty reply is listed as 0 and still fails the call.
    QTest::newRow("nothing") << ""
                             << "0";
    QTest::newRow("a setting's reply") << "ACK"
                                       << "0";
}

void TestInstrumentInterface::measureNotAReading() {
    QFETCH(QString, reply);
    QFETCH(QString, valueText);
    F().simulator.QueueReadings({reply});

    const ProcessRun run = Call(QStringLiteral("Measure"));
    // A D-Bus error reply, yet the window records the reply just as it does for a user's one-shot.
    QCOMPARE(run.exitCode, 1);
    const QString said = QStringLiteral("The instrument's reply is not a reading: ") + reply;
    QVERIFY2(run.err.contains("GDBus.Error:org.ampelio.Error.NotAReading: " + said),
             qPrintable(run.err));
    // The window's one-shot as for any reply: the line, the item's text; and the status says it.
    QCOMPARE(F().ListLines(), QStringList{valueText + "\t1"});
    QCOMPARE(F().Window().DdeItemText(), valueText);
    QVERIFY2(F().Window().StatusLines().contains(said),
             qPrintable(F().Window().StatusLines().join('|')));
    QCOMPARE(F().ReceivedLines(), (QStringList{"I?", "S?"}));
    QVERIFY(F().prompts.shown.isEmpty());
    QCOMPARE(F().program->DdeFlags().DdeActive, qint16(0));
    // The port is closed again after the refused reading.
    QCOMPARE(F().program->SerialPort().ComHandle, -1);
}

void TestInstrumentInterface::send_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("out");
    QTest::newRow("function") << "F?"
                              << "('VOLT',)\n";
    // Send passes the text unchanged, so the simulator answers ERR to a lowercase command and to a
    // leading blank.
    QTest::newRow("as given, not upper-cased") << "f?"
                                               << "('ERR',)\n";
    QTest::newRow("blanks kept") << " F?"
                                 << "('ERR',)\n";
}

void TestInstrumentInterface::send() {
    QFETCH(QString, command);
    QFETCH(QString, out);
    const ProcessRun run = Call(QStringLiteral("Send"), {command});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(run.out, out);
    // The command reaches the simulator exactly as given, right after the identity query.
    QCOMPARE(F().ReceivedLines(), (QStringList{"I?", command}));
    // Send leaves the item's text as it was.
    QCOMPARE(F().Window().DdeItemText(), QStringLiteral("READY"));
    QCOMPARE(F().Window().StatusLines().constLast(), QStringLiteral("Ready"));
    QCOMPARE(F().program->SerialPort().ComHandle, -1);
}

void TestInstrumentInterface::state() {
    F().simulator.PressKeys({"OH", "AN", "BY", "HD"});
    const ProcessRun run = Call(QStringLiteral("State"));
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // The range is not fixed by the keys pressed, so the expected text takes it from the
    // simulator's panel.
    QCOMPARE(run.out, QStringLiteral("({'beep': <4>, 'beep_name': <'BY(BEEP-ON)'>, 'display': <1>, "
                                     "'function': <4>, 'function_name': <'OHM'>, 'mode': <6>, "
                                     "'mode_name': <'NoMode'>, 'range': <%1>},)\n")
                          .arg(F().simulator.Panel().RangeInUse()));
    // State sends one query for each of function, mode, range and display, in this order, after
    // detection.
    QCOMPARE(F().ReceivedLines(), (QStringList{"I?", "F?", "M?", "R?", "D?"}));
    QCOMPARE(F().Window().DdeItemText(), QStringLiteral("READY"));
}

void TestInstrumentInterface::failures_data() {
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error"); // name, then a part of the message
    QTest::addColumn<QString>("itemText");
    QTest::addColumn<QStringList>("sent");

    // A series of 9999 readings keeps the port open, so the call is refused before anything is
    // sent; both lines are the series' own.
    QTest::newRow("series holds the port")
        << Setup::SeriesRunning << "Measure" << QStringList()
        << "org.ampelio.Error.PortBusy: the port is in use by the program"
        << "BUSY" << QStringList{"I?", "S?"};
    QTest::newRow("series holds the port, state")
        << Setup::SeriesRunning << "State" << QStringList() << "org.ampelio.Error.PortBusy: "
        << "BUSY" << QStringList{"I?", "S?"};
    // A failed Measure puts ERR 02 in the item, while a failed Send or State leaves READY, as the
    // rows below show.
    QTest::newRow("no such device")
        << Setup::MissingPort << "Measure" << QStringList()
        << "org.ampelio.Error.PortUnavailable: cannot open /dev/no-such-port: there is no such "
           "device"
        << "ERR 02" << QStringList();
    QTest::newRow("no such device, command")
        << Setup::MissingPort << "Send" << QStringList{"F?"}
        << "org.ampelio.Error.PortUnavailable: cannot open /dev/no-such-port"
        << "READY" << QStringList();
    // Detection fails on the identity reply, so only I? is sent.
    QTest::newRow("another instrument") << Setup::WrongIdentity << "Send" << QStringList{"F?"}
                                        << "org.ampelio.Error.NoInstrument: no KV5270 answered on"
                                        << "READY" << QStringList{"I?"};
    QTest::newRow("another instrument, measure")
        << Setup::WrongIdentity << "Measure" << QStringList()
        << "org.ampelio.Error.NoInstrument: no KV5270 answered on"
        << "ERR 02" << QStringList{"I?"};
    QTest::newRow("silent after detection")
        << Setup::SilentAfterIdentity << "Measure" << QStringList()
        << "org.ampelio.Error.Timeout: the instrument did not answer within 5 s"
        << "ERR 02" << QStringList{"I?", "S?"};
    // State stops at the first unanswered query, so only F? follows the identity query.
    QTest::newRow("silent after detection, state")
        << Setup::SilentAfterIdentity << "State" << QStringList()
        << "org.ampelio.Error.Timeout: the instrument did not answer within 5 s"
        << "READY" << QStringList{"I?", "F?"};
    // A full list refuses Measure before the port is opened, so nothing is sent.
    QTest::newRow("full list")
        << Setup::FullList << "Measure" << QStringList()
        << "org.freedesktop.DBus.Error.LimitsExceeded: the measurement list is full (32767 lines)"
        << "ERR 02" << QStringList();
    // S? through Send is refused, so readings reach the list only through Measure.
    QTest::newRow("reading query as a command")
        << Setup::None << "Send" << QStringList{"S?"}
        << "org.freedesktop.DBus.Error.InvalidArgs: readings are taken with Measure"
        << "READY" << QStringList();
    // One character past the 29 that a command line holds.
    QTest::newRow("30 characters")
        << Setup::None << "Send" << QStringList{QString(30, 'A')}
        << "org.freedesktop.DBus.Error.InvalidArgs: a command line holds at most 29 characters"
        << "READY" << QStringList();
    // A CR would send a second command, one the interface refuses; a DC1 would shift replies.
    QTest::newRow("a CR before a reading query")
        << Setup::None << "Send" << QStringList{"F?\\rS?"}
        << "org.freedesktop.DBus.Error.InvalidArgs: a command holds no control character"
        << "READY" << QStringList();
    QTest::newRow("a DC1")
        << Setup::None << "Send" << QStringList{"F?\\u0011"}
        << "org.freedesktop.DBus.Error.InvalidArgs: a command holds no control character"
        << "READY" << QStringList();
    QTest::newRow("a line feed")
        << Setup::None << "Send" << QStringList{"BY\\nF?"}
        << "org.freedesktop.DBus.Error.InvalidArgs: a command holds no control character"
        << "READY" << QStringList();
    // U+2126 is refused with the length message rather than the control-character one.
    QTest::newRow("sign outside the code page")
        << Setup::None << "Send" << QStringList{QStringLiteral("S\u2126")}
        << "org.freedesktop.DBus.Error.InvalidArgs: a command line holds at most 29 characters"
        << "READY" << QStringList();
}

void TestInstrumentInterface::failures() {
    QFETCH(Setup, setup);
    QFETCH(QString, method);
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    QFETCH(QString, itemText);
    QFETCH(QStringList, sent);
    switch (setup) {
    case Setup::None:
        break;
    case Setup::SeriesRunning:
        // Unchecked one-shot and a count of 9999 make the run a long series; waiting for its first
        // list line makes sure it holds the port before the call.
        F().Child<QCheckBox>("OneShootOption")->setChecked(false);
        F().Entry("ZCompteMesures")->setText(QStringLiteral("9999"));
        F().ClickRun();
        QTRY_COMPARE(F().ListLines().size(), 1);
        break;
    case Setup::MissingPort:
        F().Child<QComboBox>("ComboComx")->setEditText(QStringLiteral("/dev/no-such-port"));
        break;
    case Setup::WrongIdentity:
        F().simulator.SetIdentity(QStringLiteral("KV5271"));
        break;
    case Setup::SilentAfterIdentity:
        // The shortened wait keeps the timeout rows quick; the queued empty reply follows the
        // identity line so that the first query after detection goes unanswered.
        F().program->SerialPort().SetReplyTimeoutMs(ShortReplyTimeoutMs);
        F().simulator.QueueRawReplies({Identity.toLatin1() + Dc1, QByteArray()});
        break;
    case Setup::FullList:
        // Fills the list up to Acquisition::MaxListLines, the 32767 lines the error names.
        for (int line = 1; line <= Acquisition::MaxListLines; ++line)
            F().Window().AppendListLine(QStringLiteral("1\t%1").arg(line));
        break;
    }

    const ProcessRun run = Call(method, arguments);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("GDBus.Error:") + error), qPrintable(run.err));
    QCOMPARE(F().Window().DdeItemText(), itemText);
    QCOMPARE(F().ReceivedLines(), sent);
    QVERIFY(F().prompts.shown.isEmpty());
    QCOMPARE(F().program->DdeFlags().DdeActive, qint16(0));
    // The port stays open only in the SeriesRunning rows, where the series still holds it.
    QCOMPARE(F().program->SerialPort().ComHandle >= 0, setup == Setup::SeriesRunning);
    if (setup == Setup::SeriesRunning)
        F().ClickRun();
}

void TestInstrumentInterface::deviceIsTheWindowsPort() {
    const ProcessRun run = RunToEnd(QStringLiteral("gdbus"),
                                    {"call", "--session", "--dest", Destination, "--object-path",
                                     ObjectPath, "--method", "org.freedesktop.DBus.Properties.Get",
                                     "org.ampelio.Instrument1", "Device"});
    // The property is the simulator's terminal path, wrapped as a variant inside a one-element
    // tuple.
    QCOMPARE(run.out, QStringLiteral("(<'%1'>,)\n").arg(F().simulator.TerminalPath()));
}

void TestInstrumentInterface::readingSignal() {
    QProcess monitor;
    monitor.start(QStringLiteral("gdbus"),
                  {"monitor", "--session", "--dest", Destination, "--object-path", ObjectPath});
    QVERIFY(monitor.waitForStarted());
    QString seen;
    const auto Seen = [&] { return seen += QString::fromUtf8(monitor.readAllStandardOutput()); };
    // Listening once it has found the program's name.
    QTRY_VERIFY(Seen().contains(QStringLiteral("is owned by")));

    // A one-shot of the user's, a series with a mark, and the control panel's reading.
    F().TakeOneShots({QStringLiteral("12.34 mV")});
    F().Child<QCheckBox>("OneShootOption")->setChecked(false);
    F().Entry("ZCompteMesures")->setText(QStringLiteral("2"));
    F().Entry("ZValMax")->setText(QStringLiteral("10"));
    F().Child<QCheckBox>("CheckVMax")->setChecked(true);
    F().Child<QComboBox>("ChoixAction")->setCurrentIndex(0);
    F().simulator.QueueReadings({QStringLiteral("15 V"), QStringLiteral("5 V")});
    F().ClickRun();
    // Waiting until the caption reads Start measures again means the series of two has ended,
    // within 20 s.
    QTRY_COMPARE_WITH_TIMEOUT(F().RunCaption(), QStringLiteral("Start measures"), 20000);
    // The panel reads once after locking the keys at its opening, then once more.
    F().simulator.QueueReadings({QStringLiteral("1.5 V"), QStringLiteral("1.25 V")});
    F().prompts.whileModalShown = [](QDialog &) {};
    QWidget *picture = F().Child<QWidget>("Picture5270");
    QTest::mouseClick(picture, Qt::LeftButton, {}, picture->rect().center());

    const QString signal = QStringLiteral("%1: org.ampelio.Instrument1.Reading ").arg(ObjectPath);
    // Five signals: the one-shot, the two series readings and the panel's two readings.
    QTRY_COMPARE(Seen().count(signal), 5);
    QStringList readings;
    // The masked output is split into lines, and only Reading lines are kept, with their prefix
    // cut off.
    for (const QString &line : WithoutTimes(seen).split(QLatin1Char('\n'))) {
        if (line.startsWith(signal))
            readings << line.mid(signal.size());
    }
    QCOMPARE(readings, (QStringList{"('<time>', 0.01234, 'V', '12.34 mV', '', 'one-shot')",
                                    "('<time>', 15.0, 'V', '15 V', '+', 'series')",
                                    "('<time>', 5.0, 'V', '5 V', '', 'series')",
                                    "('<time>', 1.5, 'V', '1.5 V', '', 'panel')",
                                    "('<time>', 1.25, 'V', '1.25 V', '', 'panel')"}));
    // gdbus monitor never ends by itself, so it is killed and reaped.
    monitor.kill();
    monitor.waitForFinished();
}

void TestInstrumentInterface::readingSignalOfNotAReading() {
    QProcess monitor;
    monitor.start(QStringLiteral("gdbus"),
                  {"monitor", "--session", "--dest", Destination, "--object-path", ObjectPath});
    QVERIFY(monitor.waitForStarted());
    QString seen;
    const auto Seen = [&] { return seen += QString::fromUtf8(monitor.readAllStandardOutput()); };
    QTRY_VERIFY(Seen().contains(QStringLiteral("is owned by")));

    // A one-shot of the user's, a client's Measure, a series whose list marks its value text 0
    // against the minimum, and the control panel: no reply that is no reading carries a number.
    F().TakeOneShots({QStringLiteral("garbage")});
    F().simulator.QueueReadings({QStringLiteral("5V")});
    QCOMPARE(Call(QStringLiteral("Measure")).exitCode, 1);
    F().Child<QCheckBox>("OneShootOption")->setChecked(false);
    F().Entry("ZCompteMesures")->setText(QStringLiteral("2"));
    F().Entry("ZValMin")->setText(QStringLiteral("0"));
    F().Child<QCheckBox>("CheckVMin")->setChecked(true);
    F().Child<QComboBox>("ChoixAction")->setCurrentIndex(0);
    F().simulator.QueueReadings({QStringLiteral("nan V"), QStringLiteral("-1 V")});
    F().ClickRun();
    QTRY_COMPARE_WITH_TIMEOUT(F().RunCaption(), QStringLiteral("Start measures"), 20000);
    // The nan reply and the -1 V reading are both listed, each with a trailing '-' after the tab.
    QCOMPARE(F().ListLines(), (QStringList{"0\t0 -", "-1\t1 -"}));
    // The control panel's two readings.
    F().simulator.QueueReadings({QStringLiteral("1.2.3 V"), QStringLiteral("1.25 V")});
    F().prompts.whileModalShown = [](QDialog &) {};
    QWidget *picture = F().Child<QWidget>("Picture5270");
    QTest::mouseClick(picture, Qt::LeftButton, {}, picture->rect().center());

    const QString signal = QStringLiteral("%1: org.ampelio.Instrument1.Reading ").arg(ObjectPath);
    // Six signals: two one-shots, two series readings and two panel readings, within 20 s.
    QTRY_COMPARE_WITH_TIMEOUT(Seen().count(signal), 6, 20000);
    QStringList readings;
    for (const QString &line : WithoutTimes(seen).split(QLatin1Char('\n'))) {
        if (line.startsWith(signal))
            readings << line.mid(signal.size());
    }
    // Every refused reply is signalled with nan, an empty unit and 'not a reading' in the mark
    // field; -1 V, below the minimum of 0, carries '-'.
    QCOMPARE(readings, (QStringList{"('<time>', nan, '', 'garbage', 'not a reading', 'one-shot')",
                                    "('<time>', nan, '', '5V', 'not a reading', 'one-shot')",
                                    "('<time>', nan, '', 'nan V', 'not a reading', 'series')",
                                    "('<time>', -1.0, 'V', '-1 V', '-', 'series')",
                                    "('<time>', nan, '', '1.2.3 V', 'not a reading', 'panel')",
                                    "('<time>', 1.25, 'V', '1.25 V', '', 'panel')"}));
    monitor.kill();
    monitor.waitForFinished();
}

void TestInstrumentInterface::startUpAnswersPortBusy() {
    // Drops the fixture so that the program built here is the one registered on the bus.
    m_fixture.reset();
    // A program whose start-up has not finished (a start-up box still open, say).
    ScriptedPrompts prompts;
    QTemporaryDir folder;
    Kv5270Simulator simulator;
    QVERIFY(simulator.Start());
    // Points the program's COM1 at the simulator, so that any port opening would reach it; the
    // empty command log below then shows that none took place.
    qputenv("AMPELIO_COM1", simulator.TerminalPath().toLocal8Bit());
    Program program(prompts, folder.path());
    QVERIFY(program.TypedService().Register(QDBusConnection::sessionBus()));

    // Both Measure and State are refused with PortBusy while start-up has not finished.
    for (const QString &method : {QStringLiteral("Measure"), QStringLiteral("State")}) {
        const ProcessRun run = Call(method);
        QVERIFY2(run.err.contains(QStringLiteral(
                     "GDBus.Error:org.ampelio.Error.PortBusy: the program is starting")),
                 qPrintable(run.err));
    }
    QVERIFY(simulator.Commands().isEmpty());
    // No line was listed, since neither call got past the refusal.
    QCOMPARE(program.MainWindow().ListCount(), 0);
    qunsetenv("AMPELIO_COM1");
}

QTEST_MAIN(TestInstrumentInterface)
#include "tst_instrumentinterface.moc"

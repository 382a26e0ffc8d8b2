// The instrument state: the four queries against the simulated instrument's exact replies, the
// codes they give, where a read stops, and the stored names.
#include "LinkFixture.h"
#include "link/InstrumentState.h"

#include <QtTest>

using Codes = QList<int>; // function, mode, beep, range, display

// Each row runs against a fresh fixture: init builds and opens it before the row, and cleanup
// destroys it afterwards, so queued replies and sent queries never carry over.
class InstrumentStateTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void read_data();
    void read();
    void names_data();
    void names();

private:
    // Owned here so that cleanup can drop the fixture, and with it the link and the simulator,
    // before the next row gets a new one.
    std::unique_ptr<LinkFixture> m_fixture;
};

void InstrumentStateTest::init() {
    m_fixture = std::make_unique<LinkFixture>();
    // A fixture that fails to open fails the row before read or names runs.
    QVERIFY(m_fixture->Open());
}

void InstrumentStateTest::cleanup() {
    m_fixture.reset();
}

void InstrumentStateTest::read_data() {
    // The replies to "F?", "M?", "R?" and "D?" as far as the read goes; every code starts at 9,
    // so a code that a query did not touch stays 9.
    QTest::addColumn<QStringList>("replies");
    QTest::addColumn<int>("result");
    QTest::addColumn<Codes>("codes");

    // All four queries answered gives -1: VOLT is function 1, AC+DC mode 3, BEEP-OFF beep 5, "3"
    // range 3, and NORMAL display 4.
    QTest::newRow("AC+DC, beep off")
        << QStringList{"VOLT", "AC+DC BEEP-OFF", "3", "NORMAL"} << -1 << Codes{1, 3, 5, 3, 4};
    // An AUTO after the number adds 10 to the range: "2 AUTO" gives 2 + 10 = 12.
    QTest::newRow("AC, beep on, autorange")
        << QStringList{"AMP", "AC BEEP-ON", "2 AUTO", "HOLD"} << -1 << Codes{2, 2, 4, 12, 1};
    // A mode reply with no beep word fails the read after "M?", so range and display keep their
    // starting 9.
    QTest::newRow("DC alone fails before R?")
        << QStringList{"VOLT", "DC"} << 0 << Codes{1, 1, 0, 9, 9};
    QTest::newRow("BEEP: no coupling, 5AUTO")
        << QStringList{"OHM", "BEEP BEEP-ON", "5AUTO", "REF"} << -1 << Codes{4, 6, 4, 15, 2};
    // An unknown coupling fails the read, and the beep code stays 0 even though BEEP-ON follows.
    QTest::newRow("BEEP-ON without a known mode")
        << QStringList{"MAMP", "XX BEEP-ON"} << 0 << Codes{3, 0, 0, 9, 9};
    QTest::newRow("HOLD+REF is not HOLD")
        << QStringList{"TDGF", "BEEP-OFF", "1", "HOLD+REF"} << -1 << Codes{8, 6, 5, 1, 3};
    // A range that begins with AUTO gives 10, and the 7 after it adds nothing.
    QTest::newRow("range beginning with AUTO")
        << QStringList{"TDGC", "BEEP-OFF", "AUTO 7", "NORMAL"} << -1 << Codes{7, 6, 5, 10, 4};
    QTest::newRow("range 0") << QStringList{"DIODE", "BEEP-ON", "0"} << 0 << Codes{5, 6, 4, 0, 9};
    // 32757 + 10 = 32767, the largest value a qint16 holds, so the read still succeeds.
    QTest::newRow("range at the 16-bit limit")
        << QStringList{"DB", "BEEP-ON", "32757 AUTO", "NORMAL"} << -1 << Codes{6, 6, 4, 32767, 4};
    // 32758 + 10 would not fit in 16 bits, so the range code is 0 and "D?" is never sent.
    QTest::newRow("range beyond 16 bits")
        << QStringList{"DB", "BEEP-ON", "32758 AUTO"} << 0 << Codes{6, 6, 4, 0, 9};
    QTest::newRow("huge range") << QStringList{"DB", "BEEP-ON", "1E300"} << 0
                                << Codes{6, 6, 4, 0, 9};
    // The function word must match exactly; any other spelling gives code 0 and stops the read
    // after "F?".
    QTest::newRow("function in lower case") << QStringList{"volt"} << 0 << Codes{0, 9, 9, 9, 9};
    QTest::newRow("function with a trailing blank")
        << QStringList{"VOLT "} << 0 << Codes{0, 9, 9, 9, 9};
    QTest::newRow("empty function") << QStringList{""} << 0 << Codes{0, 9, 9, 9, 9};
    QTest::newRow("huge function")
        << QStringList{QString(3000, QLatin1Char('V'))} << 0 << Codes{0, 9, 9, 9, 9};
    QTest::newRow("display in lower case")
        << QStringList{"VOLT", "DC BEEP-ON", "4", "normal"} << 0 << Codes{1, 1, 4, 4, 0};
}

// Queues each row's replies, runs one read, and checks the result, the five codes, and how many
// queries went out.
void InstrumentStateTest::read() {
    QFETCH(QStringList, replies);
    QFETCH(int, result);
    QFETCH(Codes, codes);

    QList<QByteArray> raw;
    for (const QString &reply : std::as_const(replies))
        raw << reply.toLatin1() + '\x11';
    m_fixture->simulator.QueueRawReplies(raw);
    InstrumentState state(m_fixture->link);
    state.FunctionCode = state.ModeCode = state.BeepCode = state.RangeCode = state.DisplayCode = 9;

    QCOMPARE(state.ReadInstrumentState(), qint16(result));
    QCOMPARE((Codes{state.FunctionCode, state.ModeCode, state.BeepCode, state.RangeCode,
                    state.DisplayCode}),
             codes);
    // The read sends one query for each queued reply and nothing more, so a failing row proves the
    // read stopped at the reply that failed.
    QCOMPARE(m_fixture->Sent(), QStringList({"F?", "M?", "R?", "D?"}).first(replies.size()));
    // No message box is shown on success or on failure.
    QVERIFY(m_fixture->prompts.shown.isEmpty());
}

// The same code goes into function, mode and beep. Function names exist for 1 to 8, mode names
// only for 1 to 3, and beep names only for 4 and 5; every other code gives "NoMode" or an empty
// name.
void InstrumentStateTest::names_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("beep");

    QTest::newRow("0") << 0 << ""
                       << "NoMode"
                       << "";
    QTest::newRow("1") << 1 << "VOLT"
                       << "DC"
                       << "";
    QTest::newRow("2") << 2 << "AMP"
                       << "AC"
                       << "";
    QTest::newRow("3") << 3 << "mAMP"
                       << "AD(AC+DC)"
                       << "";
    QTest::newRow("4") << 4 << "OHM"
                       << "NoMode"
                       << "BY(BEEP-ON)";
    QTest::newRow("5") << 5 << "DIODE"
                       << "NoMode"
                       << "BN(BEEP-OFF)";
    QTest::newRow("6") << 6 << "DB"
                       << "NoMode"
                       << "";
    // The stored name "TC" differs from the "TDGC" that the instrument replies for the same code
    // 7.
    QTest::newRow("7") << 7 << "TC"
                       << "NoMode"
                       << "";
    QTest::newRow("8") << 8 << "TF"
                       << "NoMode"
                       << "";
    QTest::newRow("9") << 9 << ""
                       << "NoMode"
                       << "";
}

void InstrumentStateTest::names() {
    QFETCH(int, code);
    InstrumentCodes codes;
    // One code fills all three fields, so each row checks the three name lookups at once.
    codes.FunctionCode = codes.ModeCode = codes.BeepCode = qint16(code);
    QTEST(codes.FunctionName(), "function");
    QTEST(codes.ModeName(), "mode");
    QTEST(codes.BeepName(), "beep");
}

QTEST_MAIN(InstrumentStateTest)
#include "tst_instrumentstate.moc"

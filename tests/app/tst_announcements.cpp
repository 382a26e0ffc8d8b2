// What a screen reader hears without the focus moving, as assistive technologies get it from
// Qt: each reading put into the list and each failure, as an object of the notification role
// that becomes showing, named by the text; nothing of the progress lines; at most one every
// 1.5 s during a fast series, the latest reading last. The real program, on the simulated
// instrument's terminal, driven from the keyboard.
#include "AccessibilityEvents.h"
#include "ProgramFixture.h"
#include "ShortReplyTimeout.h"
#include "common/Announcer.h"
#include "link/Reading.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QtTest>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// Every object of the notification role that became showing, as a screen reader speaks it: by
// its name.
QList<AccessibilityEvent> Heard() {
    QList<AccessibilityEvent> heard;
    for (const AccessibilityEvent &event : std::as_const(AccessibilityEvents())) {
        if (event.type == QAccessible::ObjectShow && event.role == QAccessible::Notification &&
            event.showing)
            heard << event;
    }
    return heard;
}

QStringList Texts() {
    QStringList texts;
    for (const AccessibilityEvent &heard : Heard())
        texts << heard.name;
    return texts;
}

// What is heard of a list line: its value, the unit of the list's title, its mark.
QString HeardOfLine(const QString &line, const QString &unit) {
    const QString value = line.section(QLatin1Char('\t'), 0, 0).trimmed();
    const QString rest = line.section(QLatin1Char('\t'), 1);
    const QString mark = rest.endsWith(QLatin1String(" +")) || rest.endsWith(QLatin1String(" -"))
                             ? rest.right(2)
                             : QString();
    return value + (unit.isEmpty() ? QString() : QLatin1Char(' ') + unit) + mark;
}

} // namespace

class TestAnnouncements : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void init() {
        m_fixture = std::make_unique<ProgramFixture>();
        QVERIFY(m_fixture->Start());
        AccessibilityEvents().clear();
    }
    void cleanup() { m_fixture.reset(); }

    void aOneShotFromTheKeyboardIsHeardWhereTheFocusIs_data();
    void aOneShotFromTheKeyboardIsHeardWhereTheFocusIs();
    void failuresAreHeardAndProgressIsNot_data();
    void failuresAreHeardAndProgressIsNot();
    void aFastSeriesIsHeardOncePerGapEndingOnItsLastReading();

private:
    ProgramFixture &F() { return *m_fixture; }
    // A one-shot as a keyboard user takes it: Space on the focused run button.
    void OneShotFromTheKeyboard() {
        auto *run = F().Child<QPushButton>("BoutonRun");
        run->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), run);
        QTest::keyClick(run, Qt::Key_Space);
    }

    std::unique_ptr<ProgramFixture> m_fixture;
};

void TestAnnouncements::aOneShotFromTheKeyboardIsHeardWhereTheFocusIs_data() {
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QString>("heard");
    QTest::newRow("volts") << "+1.2386 V"
                           << "1.2386 V";
    QTest::newRow("millivolts, listed in volts") << "-12.34 mV"
                                                 << "-0.01234 V";
    QTest::newRow("kilohms, listed in ohms") << "4.7 KOhm"
                                             << "4700 Ohm";
    QTest::newRow("degrees") << " 21.5 C"
                             << "21.5 °C";
}

void TestAnnouncements::aOneShotFromTheKeyboardIsHeardWhereTheFocusIs() {
    QFETCH(QString, reading);
    QFETCH(QString, heard);
    F().simulator.QueueReadings({reading});

    OneShotFromTheKeyboard();

    QTRY_COMPARE_WITH_TIMEOUT(Texts(), QStringList{heard}, 20000);
    QCOMPARE(F().ListLines().size(), 1);
    QCOMPARE(HeardOfLine(F().ListLines().first(), heard.section(QLatin1Char(' '), 1)), heard);
    // Heard while the keyboard stays where the user left it.
    QCOMPARE(Heard().first().focus.data(), F().Child<QWidget>("BoutonRun"));
    QCOMPARE(QApplication::focusWidget(), F().Child<QWidget>("BoutonRun"));
}

void TestAnnouncements::failuresAreHeardAndProgressIsNot_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("heard");
    QTest::newRow("silent instrument") << "silent" << QStringList{"Instrument absent"};
    QTest::newRow("line lost in the reply")
        << "hang-up" << QStringList{"Connection to the instrument lost"};
    QTest::newRow("port that does not exist")
        << "no port" << QStringList{"Failed opening /nonexistent/ttyAmpelio: No such device"};
    // Its line is listed, with no value behind it, and heard with what the status area says.
    QTest::newRow("reply that is no reading")
        << "no reading" << QStringList{"0 " + NotAReadingLine(QStringLiteral("HELLO"))};
}

void TestAnnouncements::failuresAreHeardAndProgressIsNot() {
    QFETCH(QString, fault);
    QFETCH(QStringList, heard);
    F().program->SerialPort().SetReplyTimeoutMs(ShortReplyTimeoutMs);
    if (fault == QLatin1String("silent"))
        F().simulator.SetReplying(false);
    else if (fault == QLatin1String("hang-up"))
        F().simulator.SetHangupAfter(1); // answers "I?", hangs up in the reply to "S?"
    else if (fault == QLatin1String("no port"))
        F().Child<QComboBox>("ComboComx")->setEditText(QStringLiteral("/nonexistent/ttyAmpelio"));
    else
        F().simulator.QueueReadings({QStringLiteral("HELLO")});

    OneShotFromTheKeyboard();

    QTRY_COMPARE_WITH_TIMEOUT(Texts(), heard, 20000);
    // The progress lines were shown but not heard; the prompts took the focus and were heard
    // there.
    QVERIFY(F().Window().StatusLines().size() > heard.size());
    for (const ShownPrompt &prompt : std::as_const(F().prompts.shown))
        QVERIFY2(!Texts().contains(prompt.text), qPrintable(prompt.text));

    // Nothing more was waiting: the next failure is the next thing heard.
    F().Child<QComboBox>("ComboComx")->setEditText(QStringLiteral("/nonexistent/ttyNext"));
    OneShotFromTheKeyboard();
    QTRY_COMPARE_WITH_TIMEOUT(
        Texts(), heard + QStringList{"Failed opening /nonexistent/ttyNext: No such device"}, 20000);
}

void TestAnnouncements::aFastSeriesIsHeardOncePerGapEndingOnItsLastReading() {
    // One reading a second, the fastest a series goes, each with its own value and the
    // threshold marks it earns.
    const int count = 8;
    F().Child<QCheckBox>("OneShootOption")->setChecked(false);
    F().Entry("ZCompteMesures")->setText(QString::number(count));
    F().Entry("ZTemps2Mesures")->setText(QStringLiteral("1"));
    F().Entry("ZValMax")->setText(QStringLiteral("5"));
    F().Child<QCheckBox>("CheckVMax")->setChecked(true);
    F().simulator.QueueReadings({"1 V", "2 V", "6 V", "4 V", "3 V", "9 V", "2 V", "7 V"});
    // When each line came into the list.
    QList<std::chrono::steady_clock::time_point> listed;
    // Ends the connections with the test, before the list they fill: the list's model still
    // signals when the program is taken down after it.
    const QObject watch;
    const QAbstractItemModel *list = F().Child<QListWidget>("ListMesures")->model();
    connect(list, &QAbstractItemModel::rowsInserted, &watch,
            [&listed] { listed << std::chrono::steady_clock::now(); });
    connect(list, &QAbstractItemModel::modelReset, &watch, [&listed] { listed.clear(); });

    OneShotFromTheKeyboard();
    QTRY_COMPARE_WITH_TIMEOUT(F().program->AcquisitionFlags().AcqRunning, qint16(0), 60000);
    const QStringList lines = F().ListLines();
    QCOMPARE(lines.size(), count);
    QCOMPARE(listed.size(), count);
    QTRY_COMPARE_WITH_TIMEOUT(Texts().isEmpty() ? QString() : Texts().last(),
                              QStringLiteral("7 V +"), 20000);

    const QList<AccessibilityEvent> heard = Heard();
    QVERIFY2(heard.size() < count, qPrintable(Texts().join(QLatin1String(", "))));
    for (int k = 0; k < heard.size(); ++k) {
        // The latest line listed when it was heard: a newer one took the place of any that was
        // still waiting.
        const auto latest = std::count_if(listed.cbegin(), listed.cend(),
                                          [&](auto time) { return time <= heard.at(k).time; });
        QVERIFY(latest >= 1);
        QCOMPARE(heard.at(k).name, HeardOfLine(lines.at(latest - 1), "V"));
        if (k == 0)
            continue;
        const auto gap = heard.at(k).time - heard.at(k - 1).time;
        // Times taken just after each was made showing: a millisecond allows for the jitter.
        QVERIFY2(
            gap >= Announcer::Gap - 1ms,
            qPrintable(QStringLiteral("%1 ms between \"%2\" and \"%3\"")
                           .arg(std::chrono::duration_cast<std::chrono::milliseconds>(gap).count())
                           .arg(heard.at(k - 1).name, heard.at(k).name)));
    }
}

QTEST_MAIN(TestAnnouncements)
#include "tst_announcements.moc"

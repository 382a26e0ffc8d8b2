// What the window makes of each reply to the reading query, through the real program and the
// simulated instrument: the list keeps its value text whatever came; a reply that is no reading
// is named in the status area and has no value in the recording nor in the plot's data; a
// reading's value is the number its value text shows, digit for digit, under any locale.
#include "ProgramFixture.h"
#include "link/Reading.h"
#include "record/CsvText.h"
#include "record/Recorder.h"

#include <QCheckBox>
#include <QDir>
#include <QtTest>

namespace {

// Separates a list line's value text from its index, as in "1005\t1".
const QString Tab = QStringLiteral("\t");

// The reading rows of the only recording that matches pattern.
QList<QStringList> RecordedRows(const QString &folder, const QString &pattern) {
    // Exactly one file must match the pattern. None, or more than one, gives no rows, and the
    // callers' row-count checks then fail.
    const QStringList names = QDir(folder).entryList({pattern}, QDir::Files);
    if (names.size() != 1)
        return {};
    QFile file(folder + QLatin1Char('/') + names.first());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QStringList> rows;
    // Each line is trimmed, which also drops a CR before the LF. Lines starting with '#' and the
    // header starting with "time," are skipped.
    for (QByteArray line : file.readAll().split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#') || line.startsWith("time,"))
            continue;
        // A line that fails to parse still counts, as an empty row, so a damaged record fails the
        // field comparison instead of vanishing.
        rows << ParseCsvRecord(QString::fromUtf8(line)).value_or(QStringList());
    }
    return rows;
}

// The value in the fewest digits that give it back: a number one ulp beside shows as such.
QString Exact(const std::optional<double> &value) {
    // QString::number ignores the default locale, so a comma locale still gives "-0.01234". The
    // shortest round-tripping text makes 1005 and its neighbouring double differ. No value gives
    // "", the same as a row's empty value column.
    return value ? QString::number(*value, 'g', QLocale::FloatingPointShortest) : QString();
}

} // namespace

class TestReadingValues : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void oneShot_data();
    void oneShot();
    void seriesNamesEachReplyThatIsNoReading();

private:
    // Valid only between init() and cleanup(), which create and destroy the fixture.
    ProgramFixture &F() { return *m_fixture; }
    QString Folder() { return F().program->Recordings().Folder(); }
    std::unique_ptr<ProgramFixture> m_fixture;
};

void TestReadingValues::init() {
    // The program starts under a dot locale. oneShot() switches the locale only afterwards, for
    // its own row.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    m_fixture = std::make_unique<ProgramFixture>();
    QVERIFY2(F().Start(), qPrintable(F().simulator.ErrorString()));
    F().simulator.SetPacing(false);
}

void TestReadingValues::cleanup() {
    m_fixture.reset();
    // Restores the dot locale, so a comma row does not carry into the next test's start.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// In the rows, the value text is what the list shows, while value and unit are what the recording
// holds. For example, "1.2.3 V" lists "1.2" but records no value.
void TestReadingValues::oneShot_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("valueText"); // in the list and the item, as ever
    QTest::addColumn<QString>("value");     // recorded, in full; empty: none
    QTest::addColumn<QString>("unit");

    const QLocale dot(QLocale::English, QLocale::UnitedStates);
    const QLocale comma(QLocale::German, QLocale::Germany);
    QTest::newRow("garbage") << dot << "garbage"
                             << "0"
                             << ""
                             << "";
    QTest::newRow("two points") << dot << "1.2.3 V"
                                << "1.2"
                                << ""
                                << "";
    QTest::newRow("decimal comma") << dot << "1,5 V"
                                   << "1"
                                   << ""
                                   << "";
    QTest::newRow("nan") << dot << "nan V"
                         << "0"
                         << ""
                         << "";
    QTest::newRow("volts without their blank") << dot << "5V"
                                               << "5"
                                               << ""
                                               << "";
    QTest::newRow("nothing") << dot << ""
                             << "0"
                             << ""
                             << "";
    QTest::newRow("a setting's reply") << comma << "ACK"
                                       << "0"
                                       << ""
                                       << "";
    // Under the comma locale, "2.5 V " is listed as "2,5" yet has no recorded value.
    QTest::newRow("trailing blank") << comma << "2.5 V "
                                    << "2,5"
                                    << ""
                                    << "";
    // The prefix is scaled into the base unit: 1.005 kOhm gives 1005 Ohm, both listed and
    // recorded.
    QTest::newRow("kilohms") << dot << "1.005KOhm"
                             << "1005"
                             << "1005"
                             << "Ohm";
    QTest::newRow("megohms, comma locale") << comma << "8.2 MOhm"
                                           << "8200000"
                                           << "8200000"
                                           << "Ohm";
    QTest::newRow("kilohms, comma locale") << comma << "2.01 KOhm"
                                           << "2010"
                                           << "2010"
                                           << "Ohm";
    QTest::newRow("megohms") << dot << "4.1 MOhm"
                             << "4100000"
                             << "4100000"
                             << "Ohm";
    // The list follows the locale ("-0,01234"), but the recording always uses a point: -12.34 mV
    // is -0.01234 V.
    QTest::newRow("millivolts, comma locale") << comma << "-12.34 mV"
                                              << "-0,01234"
                                              << "-0.01234"
                                              << "V";
    // A reply read as no number is listed as it came, leading blank included.
    QTest::newRow("overload") << dot << " O.L"
                              << " O.L"
                              << ""
                              << "";
}

void TestReadingValues::oneShot() {
    QFETCH(QLocale, locale);
    QFETCH(QString, reply);
    QFETCH(QString, valueText);
    QFETCH(QString, value);
    QFETCH(QString, unit);
    // Set after the fixture has started, so only this one-shot's formatting sees the row's locale.
    QLocale::setDefault(locale);

    F().TakeOneShots({reply});
    QCOMPARE(F().ListLines(), QStringList{valueText + Tab + "1"});
    QCOMPARE(F().Window().DdeItemText(), valueText);

    // ReadingInterpreter decides whether the status area must name the reply. The reply is named
    // exactly once, and after it come only the end-of-acquisition and ready lines.
    const bool noReading = ReadingInterpreter::FormOf(reply) == ReadingForm::NotAReading;
    const QString said = QStringLiteral("The instrument's reply is not a reading: ") + reply;
    const QStringList status = F().Window().StatusLines();
    QCOMPARE(status.count(said), noReading ? 1 : 0);
    if (noReading)
        QCOMPARE(status.mid(status.indexOf(said)),
                 (QStringList{said, "Acquisition is over", "Ready"}));

    const QList<QStringList> rows = RecordedRows(Folder(), QStringLiteral("one-shots-*.csv"));
    QCOMPARE(rows.size(), 1);
    // From the third column on, a row holds the index, value, unit, reply, mark and list line.
    QCOMPARE(rows.first().mid(2),
             (QStringList{"1", value, unit, reply, "", valueText + Tab + "1"}));
    const QList<RecordedReading> plotted = F().program->ListedReadings().Readings();
    QCOMPARE(plotted.size(), 1);
    // The plotted data must carry exactly the recorded value, or none when the recording has none.
    QCOMPARE(Exact(plotted.first().value), value);
}

void TestReadingValues::seriesNamesEachReplyThatIsNoReading() {
    // A series of four readings, one unit apart, with a minimum of 0 checked. Value texts of 0 are
    // therefore marked "-".
    F().Child<QCheckBox>("OneShootOption")->setChecked(false);
    F().Entry("ZCompteMesures")->setText(QStringLiteral("4"));
    F().Entry("ZTemps2Mesures")->setText(QStringLiteral("1"));
    F().Entry("ZValMin")->setText(QStringLiteral("0"));
    F().Child<QCheckBox>("CheckVMin")->setChecked(true);
    const QStringList replies = {"garbage", "12.34 mV", "1.2.3 V", "nan V"};
    F().simulator.QueueReadings(replies);
    F().ClickRun();
    // The series ends when AcqRunning drops to 0. This waits up to 30 s for that.
    QTRY_COMPARE_WITH_TIMEOUT(F().program->AcquisitionFlags().AcqRunning, qint16(0), 30000);

    // The list's value texts and marks stay those of the value text, 0 included.
    const QStringList lines = {"0" + Tab + "0 -", "0.01234" + Tab + "1", "1.2" + Tab + "2",
                               "0" + Tab + "3 -"};
    QCOMPARE(F().ListLines(), lines);
    const QString said = QStringLiteral("The instrument's reply is not a reading: ");
    const QStringList status = F().Window().StatusLines();
    // One status line per non-reading reply, in the order the replies came. "12.34 mV" is a
    // reading and is not named.
    QCOMPARE(status.mid(status.indexOf("Acquisition in progress..")),
             (QStringList{"Acquisition in progress..", said + "garbage", said + "1.2.3 V",
                          said + "nan V", "Acquisition is over", "Ready"}));

    // List line indices count from 0 in a series, while a row's index column counts from 1.
    const QList<QStringList> rows = RecordedRows(Folder(), QStringLiteral("series-*.csv"));
    QCOMPARE(rows.size(), 4);
    // Only the second reply has a value: 12.34 mV recorded as 0.01234 V.
    const QStringList values = {"", "0.01234", "", ""};
    const QStringList units = {"", "V", "", ""};
    const QStringList marks = {"-", "", "", "-"};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(rows.at(i).mid(2), (QStringList{QString::number(i + 1), values.at(i), units.at(i),
                                                 replies.at(i), marks.at(i), lines.at(i)}));
    const QList<RecordedReading> plotted = F().program->ListedReadings().Readings();
    QCOMPARE(plotted.size(), 4);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(Exact(plotted.at(i).value), values.at(i));
}

QTEST_MAIN(TestReadingValues)
#include "tst_readingvalues.moc"

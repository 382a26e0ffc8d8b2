// The window's one-shots and series against a hostile instrument, over many random schedules:
// every list line holds the value text of the reply to its very "S?" (or no line is added and
// the failure is said in a box), the item shows the one-shot's value, and every recorded row
// carries the value of that reply, or none for a reply that is no reading.
#include "ProgramFixture.h"
#include "PropertyRounds.h"
#include "record/RecordingReader.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QtTest>

namespace {

const QStringList FailureBoxes = {QStringLiteral("Communications|Response time-out occurs"),
                                  QStringLiteral("Detection KV5270|Can't find the instrument")};
const QString SeriesFailedBox =
    QStringLiteral("Delay between two successive measures|Check whether the value isn't too low.");

// The recorded readings of the round, one-shots or series, in the order they were taken.
QList<RecordedReading> Recorded(const QString &folder, bool series) {
    QList<RecordedReading> readings;
    const QDir dir(folder);
    for (const QString &name : dir.entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        RecordingReader reader;
        // A series is told by the run's facts beside its recording.
        reader.SetFacts(ReadFacts(dir.filePath(name)));
        for (const RecordedReading &reading : reader.Feed(file.readAll())) {
            if (reading.series == series)
                readings << reading;
        }
    }
    return readings;
}

QString ValueText(const std::optional<double> &value) {
    return value ? QString::number(*value, 'g', 17) : QStringLiteral("none");
}

} // namespace

class WindowPropertyTest : public QObject {
    Q_OBJECT

private slots:
    void oneShotsAndSeries();

private:
    // One schedule: one-shots, then a series. The first broken promise, or an empty text.
    QString Round(quint32 seed);
    QString OneShots(ProgramFixture &f, QRandomGenerator &plan, QList<SentReply> &meant);
    QString Series(ProgramFixture &f, QList<SentReply> &meant);
    // Every recorded row against the reply it was taken from.
    static QString CheckRecording(const QList<RecordedReading> &rows, const QStringList &lines,
                                  const QList<SentReply> &meant);

    // "S?" lines the program sent so far in this round.
    int m_queries = 0;
    QStringList m_journal;
};

void WindowPropertyTest::oneShotsAndSeries() {
    const QString broken = PropertyRounds::Run(4, [this](quint32 seed) { return Round(seed); });
    QVERIFY2(broken.isEmpty(), qPrintable(broken));
}

QString WindowPropertyTest::Round(quint32 seed) {
    ProgramFixture f;
    if (!f.Start())
        return QStringLiteral("the program did not start");
    PropertyRounds::MakeHostile(f.simulator, seed);
    f.program->SerialPort().SetReplyTimeoutMs(PropertyRounds::ReplyTimeoutMs);
    QRandomGenerator plan(seed);
    m_queries = 0;
    m_journal.clear();
    QList<SentReply> oneShots, series;
    QString broken = OneShots(f, plan, oneShots);
    if (broken.isEmpty()) {
        broken = CheckRecording(Recorded(f.program->Recordings().Folder(), false), f.ListLines(),
                                oneShots);
    }
    if (broken.isEmpty())
        broken = Series(f, series);
    if (broken.isEmpty()) {
        broken =
            CheckRecording(Recorded(f.program->Recordings().Folder(), true), f.ListLines(), series);
    }
    if (broken.isEmpty())
        return QString();
    return broken + QStringLiteral("\nthe window's account:\n  ") +
           m_journal.join(QStringLiteral("\n  ")) + QStringLiteral("\nthe instrument's:\n") +
           PropertyRounds::Account(f.simulator.SentReplies());
}

QString WindowPropertyTest::OneShots(ProgramFixture &f, QRandomGenerator &plan,
                                     QList<SentReply> &meant) {
    const int count = 5 + int(plan.bounded(5));
    for (int i = 0; i < count; ++i) {
        const QStringList before = f.ListLines();
        const qsizetype boxes = f.prompts.shown.size();
        const int queries = PropertyRounds::Received(f.simulator);
        f.ClickRun();
        // Counted on the line: after stray bytes the link resynchronises first, and a
        // resynchronisation that times out sends no query.
        m_queries = PropertyRounds::Received(f.simulator);
        const bool asked = m_queries == queries + 1;
        if (m_queries > queries + 1)
            return QStringLiteral("a one-shot that asked %1 times").arg(m_queries - queries);
        const QStringList lines = f.ListLines();
        const QStringList shown = f.prompts.Messages().mid(boxes);
        m_journal << QStringLiteral("one-shot: %1 | %2 | %3")
                         .arg(lines.mid(before.size()).join(QLatin1Char(';')),
                              f.Window().StatusLines().join(QLatin1Char(';')),
                              shown.join(QLatin1Char(';')));
        if (lines.mid(0, before.size()) != before)
            return QStringLiteral("a one-shot changed the lines before it");
        if (lines.size() == before.size()) {
            // No line: the opening or the reading failed, and a box said so.
            if (shown.size() != 1 || !FailureBoxes.contains(shown.constFirst()))
                return QStringLiteral("a one-shot without a line, and no failure said");
            continue;
        }
        if (lines.size() != before.size() + 1 || !asked)
            return QStringLiteral("a line without its own query");
        const std::optional<SentReply> reply = PropertyRounds::Meant(f.simulator, "S?", m_queries);
        if (!reply)
            return QStringLiteral("a line before the instrument answered");
        meant << *reply;
        const QString valueText = PropertyRounds::ListValueText(reply->text);
        const QString expected = valueText + QLatin1Char('\t') + QString::number(lines.size());
        if (lines.constLast() != expected) {
            return QStringLiteral("the line is \"%1\" where the reply \"%2\" gives \"%3\"")
                .arg(lines.constLast(), reply->text, expected);
        }
        if (f.Window().DdeItemText() != valueText)
            return QStringLiteral("the item holds \"%1\"").arg(f.Window().DdeItemText());
        // A reply that is no reading keeps its line, and the status area says what it was.
        const QString notAReading =
            QStringLiteral("The instrument's reply is not a reading: ") + reply->text;
        if (!PropertyRounds::CountedValue(reply->text) &&
            !f.Window().StatusLines().contains(notAReading))
            return QStringLiteral("the reply \"%1\" is no reading, and not said so")
                .arg(reply->text);
    }
    return QString();
}

QString WindowPropertyTest::Series(ProgramFixture &f, QList<SentReply> &meant) {
    f.Child<QCheckBox>("OneShootOption")->setChecked(false);
    f.Child<QCheckBox>("CheckVMax")->setChecked(false);
    f.Child<QCheckBox>("CheckVMin")->setChecked(false);
    f.Entry("ZCompteMesures")->setText(QStringLiteral("4"));
    f.Entry("ZTemps2Mesures")->setText(QStringLiteral("1"));
    const qsizetype boxes = f.prompts.shown.size();
    m_queries = PropertyRounds::Received(f.simulator);
    f.ClickRun();
    if (!QTest::qWaitFor([&] { return f.program->AcquisitionFlags().AcqRunning == 0; }, 60000))
        return QStringLiteral("the series did not end");
    const int asked = PropertyRounds::Received(f.simulator) - m_queries;
    const QStringList shown = f.prompts.Messages().mid(boxes);
    // The list is replaced at the series' first reading, and then shows it in its title.
    const bool took = f.Child<QLabel>("TitreMesure")->text().contains(QLatin1String(", s)"));
    const QStringList lines = took ? f.ListLines() : QStringList();
    m_journal << QStringLiteral("series: %1 | %2 | %3")
                     .arg(lines.join(QLatin1Char(';')),
                          f.Window().StatusLines().join(QLatin1Char(';')),
                          shown.join(QLatin1Char(';')));
    if (!f.Window().StatusLines().contains(QStringLiteral("Instrument present"))) {
        if (shown.isEmpty() || !FailureBoxes.contains(shown.constLast()))
            return QStringLiteral("a series that did not start, and no failure said");
        return QString();
    }
    // Every line answers the query after the one before; a series cut short says why.
    const bool erased = shown.value(0).startsWith(QLatin1String("Starting measurements|"));
    const QStringList failures = shown.mid(erased ? 1 : 0);
    const bool cut = !failures.isEmpty();
    if (cut && failures != QStringList{FailureBoxes.first(), SeriesFailedBox})
        return QStringLiteral("a series cut short, and not said so");
    // Each tick asks once; the one that failed may have asked too.
    if ((cut ? lines.size() >= 4 : lines.size() != 4) || asked < lines.size() ||
        asked > lines.size() + (cut ? 1 : 0))
        return QStringLiteral("a series of %1 lines for %2 queries").arg(lines.size()).arg(asked);
    for (int i = 0; i < lines.size(); ++i) {
        const std::optional<SentReply> reply =
            PropertyRounds::Meant(f.simulator, "S?", m_queries + 1 + i);
        if (!reply)
            return QStringLiteral("a series line before the instrument answered");
        meant << *reply;
        const QString expected =
            PropertyRounds::ListValueText(reply->text) + QLatin1Char('\t') + QString::number(i);
        if (lines.at(i) != expected) {
            return QStringLiteral("series line %1 is \"%2\" where the reply \"%3\" gives \"%4\"")
                .arg(i + 1)
                .arg(lines.at(i), reply->text, expected);
        }
    }
    return QString();
}

QString WindowPropertyTest::CheckRecording(const QList<RecordedReading> &rows,
                                           const QStringList &lines,
                                           const QList<SentReply> &meant) {
    if (rows.size() != meant.size())
        return QStringLiteral("%1 recorded rows for %2 readings")
            .arg(rows.size())
            .arg(meant.size());
    for (int i = 0; i < rows.size(); ++i) {
        const RecordedReading &row = rows.at(i);
        const std::optional<double> value = PropertyRounds::CountedValue(meant.at(i).text);
        if (row.reading != meant.at(i).text || row.value != value ||
            !lines.contains(row.listLine)) {
            return QStringLiteral("recorded row %1 holds \"%2\", value %3, where the reply \"%4\" "
                                  "gives value %5")
                .arg(i + 1)
                .arg(row.reading, ValueText(row.value), meant.at(i).text, ValueText(value));
        }
    }
    return QString();
}

QTEST_MAIN(WindowPropertyTest)
#include "tst_windowproperty.moc"

// The command line's read and log against a hostile instrument, over many random schedules: every
// number it prints is the value of the reply to its very "S?", a reply that is no reading has no
// value (null; read exits with code 6), and every other failure is said, with no number.
#include "ProcessRun.h"
#include "PropertyRounds.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

class CliPropertyTest : public QObject {
    Q_OBJECT

private slots:
    void everyNumberIsItsOwnReading();

private:
    QString Round(quint32 seed);
    // A log run's lines against the replies to its queries, one a line.
    QString Log(const Kv5270Simulator &simulator, const QProcessEnvironment &environment);

    QTemporaryDir m_folder;
    QStringList m_journal;
};

void CliPropertyTest::everyNumberIsItsOwnReading() {
    const QString broken = PropertyRounds::Run(5, [this](quint32 seed) { return Round(seed); });
    QVERIFY2(broken.isEmpty(), qPrintable(broken));
}

QString CliPropertyTest::Round(quint32 seed) {
    Kv5270Simulator simulator;
    PropertyRounds::MakeHostile(simulator, seed);
    if (!simulator.Start())
        return simulator.ErrorString();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("AMPELIO_COM1"), simulator.TerminalPath());
    environment.insert(QStringLiteral("AMPELIO_REPLY_TIMEOUT_MS"),
                       QString::number(PropertyRounds::ReplyTimeoutMs));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folder.filePath("config"));
    m_journal.clear();
    QString broken;
    for (int run = 0; run < 5 && broken.isEmpty(); ++run) {
        const int before = PropertyRounds::Received(simulator);
        const ProcessRun read =
            RunToEnd(QStringLiteral(AMPELIO_CLI), {"read", "--json"}, environment);
        const int after = PropertyRounds::Received(simulator);
        m_journal << QStringLiteral("read: exit %1, %2 %3")
                         .arg(read.exitCode)
                         .arg(read.out.trimmed(), read.err.trimmed());
        const QJsonObject json = QJsonDocument::fromJson(read.out.toUtf8()).object();
        const QJsonValue value = json.value(QStringLiteral("value"));
        if (!read.finished || after - before > 1) {
            broken = QStringLiteral("a read that asked %1 times").arg(after - before);
            break;
        }
        if (after == before) {
            // The opening failed: the port, the instrument or its identity's time-out.
            if (read.exitCode == 0 || read.exitCode == 6 || !read.out.trimmed().isEmpty())
                broken = QStringLiteral("a read without a query that says it measured");
            continue;
        }
        const std::optional<SentReply> meant = PropertyRounds::Meant(simulator, "S?", after);
        if (!meant) {
            broken = QStringLiteral("a query never answered");
            break;
        }
        const std::optional<double> counted = PropertyRounds::CountedValue(meant->text);
        if (read.exitCode == 0) {
            if (!counted || value.toDouble() != *counted ||
                json.value(QStringLiteral("reading")).toString() != meant->text)
                broken = QStringLiteral("exit 0 with a value not from \"%1\"").arg(meant->text);
        } else if (read.exitCode == 6) {
            if (counted || !value.isNull() ||
                json.value(QStringLiteral("reading")).toString() != meant->text)
                broken = QStringLiteral("exit 6 for \"%1\"").arg(meant->text);
        } else if (read.exitCode != 4 || !read.out.trimmed().isEmpty()) {
            // The query went out and no complete reply came in time.
            broken = QStringLiteral("exit %1 for \"%2\" (%3)")
                         .arg(read.exitCode)
                         .arg(meant->text, FaultName(meant->fault));
        }
    }
    if (broken.isEmpty())
        broken = Log(simulator, environment);
    if (broken.isEmpty())
        return QString();
    return broken + QStringLiteral("\nthe runs' account:\n  ") +
           m_journal.join(QStringLiteral("\n  ")) + QStringLiteral("\nthe instrument's:\n") +
           PropertyRounds::Account(simulator.SentReplies());
}

QString CliPropertyTest::Log(const Kv5270Simulator &simulator,
                             const QProcessEnvironment &environment) {
    const int before = PropertyRounds::Received(simulator);
    const ProcessRun log =
        RunToEnd(QStringLiteral(AMPELIO_CLI), {"log", "--json", "--interval", "0", "--count", "6"},
                 environment);
    const int after = PropertyRounds::Received(simulator);
    m_journal << QStringLiteral("log: exit %1, %2 %3")
                     .arg(log.exitCode)
                     .arg(log.out.trimmed(), log.err.trimmed());
    const QStringList lines = log.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // An opening that fails ends the log at once, with its code and no line.
    if (log.finished && after == before && lines.isEmpty() &&
        (log.exitCode == 3 || log.exitCode == 4))
        return QString();
    // In one opening, one line a query; a query that failed (the last one: the log then ends)
    // may leave a line that says why. (With --keep-going a failure's line may also stand for a
    // reopening that never got to ask, so its lines cannot be matched to the queries.)
    const bool ended = log.finished && (log.exitCode == 0 || log.exitCode == 4);
    if (!ended || lines.size() > after - before || lines.size() < after - before - 1 ||
        (log.exitCode == 0) != (lines.size() == 6))
        return QStringLiteral("a log of %1 lines for %2 queries, exit code %3")
            .arg(lines.size())
            .arg(after - before)
            .arg(log.exitCode);
    for (int i = 0; i < lines.size(); ++i) {
        const QJsonObject json = QJsonDocument::fromJson(lines.at(i).toUtf8()).object();
        const QJsonValue value = json.value(QStringLiteral("value"));
        const QString reading = json.value(QStringLiteral("reading")).toString();
        const std::optional<SentReply> meant =
            PropertyRounds::Meant(simulator, "S?", before + 1 + i);
        if (!meant)
            return QStringLiteral("log line %1 without its query's reply").arg(i + 1);
        const std::optional<double> counted = PropertyRounds::CountedValue(meant->text);
        // A value is the reply's own; no value says why: a time-out, or a reply that is no
        // reading, kept as it came.
        const bool last = i + 1 == lines.size();
        const bool holds = value.isNull()
                               ? !json.value(QStringLiteral("mark")).toString().isEmpty() &&
                                     ((reading.isEmpty() && last && log.exitCode == 4) ||
                                      (reading == meant->text && !counted))
                               : counted && value.toDouble() == *counted && reading == meant->text;
        if (!holds)
            return QStringLiteral("log line %1 is not the reply \"%2\"")
                .arg(i + 1)
                .arg(meant->text);
    }
    return QString();
}

QTEST_GUILESS_MAIN(CliPropertyTest)
#include "tst_cliproperty.moc"

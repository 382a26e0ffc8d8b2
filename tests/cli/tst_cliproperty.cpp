// The command line's read against a hostile instrument, over many random schedules: every number
// it prints is the value of the reply to its very "S?", a reply that is no reading has no value
// (null, exit code 6), and every other failure is said by its exit code, with no number.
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
        return QString();
    return broken + QStringLiteral("\nthe runs' account:\n  ") +
           m_journal.join(QStringLiteral("\n  ")) + QStringLiteral("\nthe instrument's:\n") +
           PropertyRounds::Account(simulator.SentReplies());
}

QTEST_GUILESS_MAIN(CliPropertyTest)
#include "tst_cliproperty.moc"

// Every reply the link hands over answers the very command it was asked for, whatever a hostile
// instrument does (late, twice, an extra DC1, split, another command's answer first, garbage):
// over many random schedules, through the real serial layer and protocol on a pseudo-terminal.
#include "LinkFixture.h"
#include "PropertyRounds.h"

#include <QElapsedTimer>
#include <QHash>
#include <QtTest>

namespace {

// The real terminal calls, counting the command lines the link writes.
class CountingPortSystem : public TermiosPortSystem {
public:
    QHash<QByteArray, int> sent;

    qint64 Write(int fd, const char *data, qint64 size) override {
        const qint64 written = TermiosPortSystem::Write(fd, data, size);
        for (qint64 i = 0; i < written; ++i) {
            if (data[i] != '\r') {
                m_line.append(data[i]);
                continue;
            }
            ++sent[m_line];
            m_line.clear();
        }
        return written;
    }

private:
    QByteArray m_line;
};

const QString TimeOutBox = QStringLiteral("Communications|Response time-out occurs");
// What the activities ask besides readings: state queries, whose answers have forms of their own.
const char *const Questions[] = {"S?", "S?", "S?", "F?", "D?", "M?", "R?"};

} // namespace

class ReplyPropertyTest : public QObject {
    Q_OBJECT

private slots:
    void everyReplyAnswersItsOwnCommand();

private:
    // One schedule: a few openings, each with a few transactions. The first broken promise, with
    // an account of the round, or an empty text.
    QString Round(quint32 seed);
};

void ReplyPropertyTest::everyReplyAnswersItsOwnCommand() {
    const QString broken = PropertyRounds::Run(25, [this](quint32 seed) { return Round(seed); });
    QVERIFY2(broken.isEmpty(), qPrintable(broken));
}

QString ReplyPropertyTest::Round(quint32 seed) {
    LinkFixtureOn<CountingPortSystem> f;
    PropertyRounds::MakeHostile(f.simulator, seed);
    if (!f.Start())
        return f.simulator.ErrorString();
    f.serial.SetReplyTimeoutMs(PropertyRounds::ReplyTimeoutMs);
    QRandomGenerator plan(seed);
    QStringList journal;
    QString broken;

    for (int activity = 0; activity < 5 && broken.isEmpty(); ++activity) {
        const qint16 opened = f.link.OpenAndDetect();
        journal << QStringLiteral("opening: %1").arg(opened);
        if (opened != 1)
            continue;
        const int steps = 1 + int(plan.bounded(4));
        for (int step = 0; step < steps && broken.isEmpty(); ++step) {
            const QByteArray command = Questions[plan.bounded(int(std::size(Questions)))];
            const int before = f.system.sent.value(command);
            const qsizetype boxes = f.prompts.shown.size();
            QString reply = QStringLiteral("<unchanged>");
            const qint16 result = command == "S?"
                                      ? f.link.QueryMeasure(reply)
                                      : f.link.Transact(QString::fromLatin1(command), reply);
            const int ordinal = f.system.sent.value(command);
            journal << QStringLiteral("%1 #%2: %3 \"%4\"")
                           .arg(QString::fromLatin1(command))
                           .arg(ordinal)
                           .arg(result)
                           .arg(reply);
            if (result == 1) {
                // After a time-out the link may give up before sending: then it has no answer.
                const std::optional<SentReply> meant =
                    ordinal == before + 1 ? PropertyRounds::Meant(f.simulator, command, ordinal)
                                          : std::nullopt;
                if (!meant)
                    broken = QStringLiteral("an answer without its command");
                else if (meant->text != reply)
                    broken = QStringLiteral("the reply meant was \"%1\"").arg(meant->text);
            } else if (f.prompts.Messages().mid(boxes) != QStringList{TimeOutBox}) {
                // On a terminal a transaction fails only by a time-out, and says so.
                broken = QStringLiteral("a failure not said: %1")
                             .arg(f.prompts.Messages().mid(boxes).join(QLatin1Char(';')));
            }
        }
        f.serial.CloseComPort();
    }
    if (broken.isEmpty())
        return QString();
    return broken + QStringLiteral("\nthe link's account:\n  ") +
           journal.join(QStringLiteral("\n  ")) + QStringLiteral("\nthe instrument's:\n") +
           PropertyRounds::Account(f.simulator.SentReplies());
}

QTEST_GUILESS_MAIN(ReplyPropertyTest)
#include "tst_replyproperty.moc"

// Both D-Bus interfaces against a hostile instrument, over many random schedules: every text the
// item answers to "KV5270 S?" and every list line is the value text of the reply to that very
// "S?", every number Measure gives is that reply's value, and every failure is said ("ERR 02",
// or an error that names it).
#include "DdeClient.h"
#include "ProgramFixture.h"
#include "PropertyRounds.h"

#include <QDBusConnection>
#include <QtTest>

#include <cmath>

namespace {

const QString Timeout = QStringLiteral("org.ampelio.Error.Timeout");
const QString NoInstrument = QStringLiteral("org.ampelio.Error.NoInstrument");
const QString NotAReading = QStringLiteral("org.ampelio.Error.NotAReading");

} // namespace

class TrustPropertyTest : public QObject {
    Q_OBJECT

private slots:
    void everyAnswerIsItsOwnReading();

private:
    // One schedule of pokes and Measure calls. The first broken promise, or an empty text.
    QString Round(quint32 seed);
    QString Poke(ProgramFixture &f, DdeClient &client);
    QString Measure(ProgramFixture &f, DdeClient &client);
    // The reply to the query a call made, when it made one (counted on the line: after stray
    // bytes the link resynchronises first, and one that times out sends no query); queries
    // counts those before the call.
    static std::optional<SentReply> Asked(ProgramFixture &f, int queries);
    QStringList m_journal;
};

void TrustPropertyTest::everyAnswerIsItsOwnReading() {
    const QString broken = PropertyRounds::Run(5, [this](quint32 seed) { return Round(seed); });
    QVERIFY2(broken.isEmpty(), qPrintable(broken));
}

QString TrustPropertyTest::Round(quint32 seed) {
    ProgramFixture f;
    if (!f.Start())
        return QStringLiteral("the program did not start");
    if (!f.program->DdeItemService().Register(QDBusConnection::sessionBus()) ||
        !f.program->TypedService().Register(QDBusConnection::sessionBus()))
        return QStringLiteral("the program's services are not on the bus");
    PropertyRounds::MakeHostile(f.simulator, seed);
    f.program->SerialPort().SetReplyTimeoutMs(PropertyRounds::ReplyTimeoutMs);
    DdeClient client(QStringLiteral("trust-client-%1").arg(seed));
    QRandomGenerator plan(seed);
    m_journal.clear();
    QString broken;
    for (int call = 0; call < 10 && broken.isEmpty(); ++call)
        broken = plan.bounded(2) == 0 ? Poke(f, client) : Measure(f, client);
    if (broken.isEmpty())
        return QString();
    return broken + QStringLiteral("\nthe calls' account:\n  ") +
           m_journal.join(QStringLiteral("\n  ")) + QStringLiteral("\nthe instrument's:\n") +
           PropertyRounds::Account(f.simulator.SentReplies());
}

std::optional<SentReply> TrustPropertyTest::Asked(ProgramFixture &f, int queries) {
    const int ordinal = PropertyRounds::Received(f.simulator);
    if (ordinal != queries + 1)
        return std::nullopt;
    return PropertyRounds::Meant(f.simulator, "S?", ordinal);
}

QString TrustPropertyTest::Poke(ProgramFixture &f, DdeClient &client) {
    const QStringList before = f.ListLines();
    const int queries = PropertyRounds::Received(f.simulator);
    const QString reply = client.PokeRequest(QStringLiteral("KV5270 S?"));
    const QStringList lines = f.ListLines();
    m_journal << QStringLiteral("poke: \"%1\" | %2").arg(reply, lines.mid(before.size()).join(';'));
    const std::optional<SentReply> meant = Asked(f, queries);
    if (lines.size() == before.size()) {
        // Nothing measured: the opening or the reading failed.
        return reply == QStringLiteral("ERR 02") ? QString()
                                                 : QStringLiteral("no line, and the item says so");
    }
    if (!meant)
        return QStringLiteral("a line without its own query");
    const QString valueText = PropertyRounds::ListValueText(meant->text);
    if (reply != valueText || lines.constLast() != valueText + '\t' + QString::number(lines.size()))
        return QStringLiteral("the reply \"%1\" gives \"%2\"").arg(meant->text, valueText);
    return QString();
}

QString TrustPropertyTest::Measure(ProgramFixture &f, DdeClient &client) {
    const QStringList before = f.ListLines();
    const int queries = PropertyRounds::Received(f.simulator);
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.ampelio.Ampelio"), QStringLiteral("/org/ampelio/Ampelio"),
        QStringLiteral("org.ampelio.Instrument1"), QStringLiteral("Measure"));
    const QDBusMessage answer =
        DdeClient::Wait(client.Bus().asyncCall(call, DdeClient::CallTimeoutMs));
    const QStringList lines = f.ListLines();
    const bool failed = answer.type() == QDBusMessage::ErrorMessage;
    const QVariantList out = answer.arguments();
    m_journal << QStringLiteral("Measure: %1 | %2")
                     .arg(failed ? answer.errorName()
                                 : QStringLiteral("%1 %2 \"%3\"")
                                       .arg(out.value(0).toDouble())
                                       .arg(out.value(1).toString(), out.value(2).toString()),
                          lines.mid(before.size()).join(';'));
    const std::optional<SentReply> meant = Asked(f, queries);
    if (!meant) {
        // No query went out: no instrument, or no identity in time.
        return failed && (answer.errorName() == NoInstrument || answer.errorName() == Timeout) &&
                       lines == before
                   ? QString()
                   : QStringLiteral("a failed opening not said");
    }
    const std::optional<double> value = PropertyRounds::CountedValue(meant->text);
    if (lines.size() == before.size()) {
        return failed && answer.errorName() == Timeout
                   ? QString()
                   : QStringLiteral("no line, and no time-out said for \"%1\"").arg(meant->text);
    }
    const QString valueText = PropertyRounds::ListValueText(meant->text);
    if (lines.constLast() != valueText + '\t' + QString::number(lines.size()))
        return QStringLiteral("the line for the reply \"%1\" is not \"%2\"")
            .arg(meant->text, valueText);
    if (!value) {
        return failed && answer.errorName() == NotAReading
                   ? QString()
                   : QStringLiteral("the reply \"%1\" is no reading, and not said so")
                         .arg(meant->text);
    }
    if (failed || out.value(0).toDouble() != *value || out.value(2).toString() != meant->text ||
        out.value(1).toString() != QStringLiteral("V") || out.value(3).toBool())
        return QStringLiteral("Measure does not give the reply \"%1\"").arg(meant->text);
    return QString();
}

QTEST_MAIN(TrustPropertyTest)
#include "tst_trustproperty.moc"

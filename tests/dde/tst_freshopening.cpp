// Every opening of the port starts fresh: a reply that an earlier opening left on the line (the
// one to the exit's "L1", the second one of a poked command holding a CR) is never read as the
// answer to a later command, however late the instrument sends it. The real program, the
// simulated instrument on a pseudo-terminal, a client on the session bus.
#include "DdeClient.h"
#include "ProgramFixture.h"

#include <QDBusConnection>
#include <QtTest>

class TestFreshOpening : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void init();
    void cleanup() { m_fixture.reset(); }

    void restartAfterTheKeysWereGivenBack();
    void commandHoldingACarriageReturn_data();
    void commandHoldingACarriageReturn();

private:
    ProgramFixture &F() { return *m_fixture; }

    std::unique_ptr<ProgramFixture> m_fixture;
};

void TestFreshOpening::init() {
    m_fixture = std::make_unique<ProgramFixture>();
    QVERIFY2(F().Start(), qPrintable(F().simulator.ErrorString()));
    F().simulator.SetPacing(false);
}

void TestFreshOpening::restartAfterTheKeysWereGivenBack() {
    F().TakeOneShots({QStringLiteral("12.34 mV")});
    QCOMPARE(F().ListLines(), QStringList{"0.01234\t1"});
    // Counted as stored, so that closing asks nothing; the exit then opens the port, finds the
    // instrument and sends "L1".
    F().program->AcquisitionFlags().ListNotSaved = 0;
    QVERIFY(F().Window().close());
    QTRY_COMPARE(F().ReceivedLines(), (QStringList{"I?", "S?", "I?", "L1"}));

    // The list is not the point here: it is not put back.
    F().prompts.answers = {PromptAnswer::No};
    F().Restart();
    F().prompts.shown.clear();
    F().TakeOneShots({QStringLiteral("5 V")});
    QCOMPARE(F().ListLines(), QStringList{"5\t1"});
    QVERIFY2(F().prompts.shown.isEmpty(), qPrintable(F().prompts.Messages().join('\n')));
    QCOMPARE(F().Window().StatusLines().mid(1, 2),
             (QStringList{"Searching instrument...", "Instrument present"}));
}

void TestFreshOpening::commandHoldingACarriageReturn_data() {
    QTest::addColumn<int>("delayMs");
    QTest::newRow("instrument at once") << 0;
    // The second reply is still to come when the next poke opens the port.
    QTest::newRow("instrument taking its time") << 200;
    // Later than the close waits: the next opening's identity query brings the line back in
    // step, and says what it dropped.
    QTest::newRow("instrument later than one reply's time") << 2000;
}

void TestFreshOpening::commandHoldingACarriageReturn() {
    QFETCH(int, delayMs);
    QVERIFY2(F().program->DdeItemService().Register(QDBusConnection::sessionBus()),
             qPrintable(F().program->DdeItemService().ErrorString()));
    DdeClient client;
    F().simulator.SetReplyDelayMs(delayMs);
    F().simulator.QueueReadings({QStringLiteral("1.5 V"), QStringLiteral("2.5 V")});

    QCOMPARE(client.PokeRequest(QStringLiteral("KV5270 F?\rF?")), QStringLiteral("VOLT"));
    QCOMPARE(client.PokeRequest(QStringLiteral("KV5270 S?")), QStringLiteral("1.5"));
    // Said once the port is closed, after the poke's reply.
    if (delayMs >= 2000) {
        QCOMPARE(F().Window().StatusLines().last(),
                 QStringLiteral("1 stray reply from the instrument was dropped"));
    }
    QCOMPARE(client.PokeRequest(QStringLiteral("KV5270 S?")), QStringLiteral("2.5"));
    QCOMPARE(F().ListLines(), (QStringList{"1.5\t1", "2.5\t2"}));
    QCOMPARE(F().ReceivedLines(), (QStringList{"I?", "F?", "F?", "I?", "S?", "I?", "S?"}));
    QVERIFY(F().prompts.shown.isEmpty());
}

QTEST_MAIN(TestFreshOpening)
#include "tst_freshopening.moc"

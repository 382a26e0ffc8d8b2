// The real program under a private session bus, driven by a D-Bus client: a command poked from
// outside finds the instrument, and a termination request then runs the whole exit sequence,
// parameters saved and keys given back, before the program ends normally.
#include "DdeClient.h"
#include "Kv5270Simulator.h"
#include "ProgramProcess.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

// Copies the program into a temporary folder next to a parameter file whose modification time is
// set back a day. It then starts the program on the simulated instrument's terminal and waits,
// through the D-Bus client, until the item reads READY. Each data row sends one signal. The
// program must then end with exit code 0, the simulator must hold exactly four received lines, and
// the parameter file must have been written again after the signal.
class TestExitProcess : public QObject {
    Q_OBJECT
private slots:
    void terminationRunsTheExitSequence_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
        QTest::newRow("SIGINT") << SIGINT;
    }

    void terminationRunsTheExitSequence() {
        QFETCH(int, signal);
        QTemporaryDir folder;
        const QString program = ProgramProcess::Copy(folder);
        QVERIFY(!program.isEmpty());
        QFile parameters(folder.filePath(QStringLiteral("KV5270.PAR")));
        // Back-dating by a day lets the last check tell a write made during the exit apart from
        // this creation, with a minute's margin.
        const QDateTime past = QDateTime::currentDateTime().addDays(-1);
        QVERIFY(parameters.open(QIODevice::ReadWrite));
        QVERIFY(parameters.setFileTime(past, QFileDevice::FileModificationTime));
        parameters.close();

        Kv5270Simulator instrument;
        QVERIFY2(instrument.Start(), qPrintable(instrument.ErrorString()));
        instrument.SetPacing(false);
        QTemporaryDir runtime;
        auto process = ProgramProcess::Start(program, runtime.path(), instrument.TerminalPath());
        QVERIFY(process->waitForStarted(10000));

        DdeClient client;
        // Polled for up to 20 s, because the process having started does not yet mean its service
        // answers on the bus.
        QTRY_COMPARE_WITH_TIMEOUT(client.Request(), QStringLiteral("READY"), 20000);
        QCOMPARE(client.PokeRequest(QStringLiteral("kv5270 f?")), QStringLiteral("VOLT"));

        ::kill(pid_t(process->processId()), signal);
        QTRY_COMPARE_WITH_TIMEOUT(process->state(), QProcess::NotRunning, 20000);
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(process->exitCode(), 0);
        // Polled, since the simulator may take the last line off the pseudo-terminal after the
        // process has already ended.
        QTRY_COMPARE(instrument.Commands().size(), 4);
        QStringList lines;
        for (const ReceivedCommand &command : instrument.Commands())
            lines << QString::fromLatin1(command.line);
        // The poke's identity query and its command, upper-cased to F?, then the exit's own
        // identity query and L1.
        QCOMPARE(lines, (QStringList{"I?", "F?", "I?", "L1"}));
        QVERIFY(QFileInfo(parameters.fileName()).lastModified() > past.addSecs(60));
    }
};

QTEST_MAIN(TestExitProcess)
#include "tst_exitprocess.moc"

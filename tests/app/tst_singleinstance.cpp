// Only one copy of the program runs per user: a second one ends at once, quietly, and leaves
// the first one running.
#include "Kv5270Simulator.h"
#include "ProgramProcess.h"
#include "app/program/SingleInstance.h"
#include "dde/DdeService.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestSingleInstance : public QObject {
    Q_OBJECT

private:
    // Each file below the folder with its size and modification time.
    static QStringList Snapshot(const QString &folder) {
        QStringList files;
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            files << info.filePath() + ' ' + QString::number(info.size()) + ' ' +
                         QString::number(info.lastModified().toMSecsSinceEpoch());
        }
        files.sort();
        return files;
    }

    // True once the copy with this process id serves the DDE topic and has finished starting:
    // a command that is not the instrument's is refused as such ("ERR 01"), no longer with
    // "ERR 02" as while it starts, and without touching the port.
    static bool StartedOnTheBus(qint64 pid) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (bus.interface()->servicePid(DdeService::BusName()).value() != pid)
            return false;
        QDBusMessage poke = QDBusMessage::createMethodCall(
            DdeService::BusName(), QStringLiteral("/KV5270"), QStringLiteral("dde.Topic"),
            QStringLiteral("PokeRequest"));
        poke.setArguments({QStringLiteral("ZoneDDE"), QStringLiteral("not a command")});
        const QDBusMessage reply = bus.call(poke, QDBus::Block, 20000);
        return reply.type() == QDBusMessage::ReplyMessage &&
               reply.arguments().value(0).toString() == QLatin1String("ERR 01");
    }

private slots:
    void secondInstanceInTheSameFolder() {
        QTemporaryDir folder;
        auto first = std::make_unique<SingleInstance>(folder.path());
        QVERIFY(!first->AnotherIsRunning());
        SingleInstance second(folder.path());
        QVERIFY(second.AnotherIsRunning());
        // Once the first has ended, the next one runs.
        first.reset();
        SingleInstance third(folder.path());
        QVERIFY(!third.AnotherIsRunning());
    }

    void aFolderThatCannotHoldTheLockDoesNotStopTheProgram() {
        QTemporaryDir folder;
        QFile plain(folder.filePath("plain"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        // A folder below a plain file cannot exist, whoever runs the test.
        SingleInstance instance(folder.filePath("plain/runtime"));
        QVERIFY(!instance.AnotherIsRunning());
    }

    void secondProcessEndsQuickly() {
        QTemporaryDir runtime;
        QTemporaryDir programFolder;
        const QString program = ProgramProcess::Copy(programFolder);
        QVERIFY(!program.isEmpty());
        auto first = ProgramProcess::Start(program, runtime.path());
        QVERIFY(first->waitForStarted(10000));
        const QString lock = runtime.filePath("Ampelio.lock");
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lock), 20000);
        // The first copy is up, its start-up files written.
        QTRY_VERIFY_WITH_TIMEOUT(StartedOnTheBus(first->processId()), 20000);
        const QStringList before = Snapshot(runtime.path());
        const QStringList programFolderBefore = Snapshot(programFolder.path());

        auto second = ProgramProcess::Start(program, runtime.path());
        QVERIFY(second->waitForFinished(10000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);

        QCOMPARE(first->state(), QProcess::Running);
        QCOMPARE(Snapshot(runtime.path()), before);
        QCOMPARE(Snapshot(programFolder.path()), programFolderBefore);

        // SIGTERM closes the window like the user would, and the program ends normally.
        first->terminate();
        QVERIFY(first->waitForFinished(20000));
        QCOMPARE(first->exitStatus(), QProcess::NormalExit);
        QCOMPARE(first->exitCode(), 0);
        QVERIFY(!QFile::exists(lock));
    }

    void secondStartRaisesTheRunningWindow() {
        // This test is the running copy: it holds the lock and serves dde.Application.
        struct Item : DdeItem {
            QString DdeItemText() const override { return QStringLiteral("READY"); }
            void PokeDdeItem(const QString &) override {}
        } item;
        DdeService running(item);
        QVERIFY2(running.Register(QDBusConnection::sessionBus()),
                 qPrintable(running.ErrorString()));
        int activations = 0;
        connect(&running.Application(), &DdeApplication::ActivateRequested, this,
                [&] { ++activations; });
        QTemporaryDir runtime;
        SingleInstance lock(runtime.path());
        QVERIFY(!lock.AnotherIsRunning());
        Kv5270Simulator instrument;
        QVERIFY2(instrument.Start(), qPrintable(instrument.ErrorString()));
        QTemporaryDir programFolder;
        const QString program = ProgramProcess::Copy(programFolder);
        QVERIFY(!program.isEmpty());
        const QStringList programFolderBefore = Snapshot(programFolder.path());

        auto second = ProgramProcess::Start(program, runtime.path(), instrument.TerminalPath());
        // The event loop runs while it waits, so that the call reaches this copy.
        QTRY_COMPARE_WITH_TIMEOUT(second->state(), QProcess::NotRunning, 20000);
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(activations, 1);
        QVERIFY(instrument.Commands().isEmpty());
        QVERIFY(instrument.ReceivedBytes().isEmpty());
        QCOMPARE(Snapshot(programFolder.path()), programFolderBefore);
    }

    void aLockLeftByACrashedCopyIsTakenOver() {
        QTemporaryDir runtime;
        QTemporaryDir programFolder;
        const QString program = ProgramProcess::Copy(programFolder);
        QVERIFY(!program.isEmpty());
        auto crashed = ProgramProcess::Start(program, runtime.path());
        QVERIFY(crashed->waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(runtime.filePath("Ampelio.lock")), 20000);
        crashed->kill();
        QVERIFY(crashed->waitForFinished(10000));
        QVERIFY(QFile::exists(runtime.filePath("Ampelio.lock")));

        auto next = ProgramProcess::Start(program, runtime.path());
        QVERIFY(next->waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(StartedOnTheBus(next->processId()), 20000);
        QCOMPARE(next->state(), QProcess::Running);
        next->terminate();
        QVERIFY(next->waitForFinished(20000));
        QCOMPARE(next->exitCode(), 0);
    }
};

QTEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"

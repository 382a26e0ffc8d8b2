// Only one copy of the program runs per user: a second one ends at once, quietly, and leaves
// the first one running.
#include "SingleInstance.h"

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

    // A copy of the program in its own folder, beside a parameters file that restores without a
    // message box: nothing waits for an answer, and the build's own folder stays untouched.
    static QString ProgramCopy(const QTemporaryDir &folder) {
        const QString program = folder.filePath(QStringLiteral("Ampelio"));
        QFile parameters(folder.filePath(QStringLiteral("KV5270.PAR")));
        if (!QFile::copy(QStringLiteral(AMPELIO_EXE), program) ||
            !parameters.open(QIODevice::WriteOnly))
            return QString();
        parameters.write("Ampelio - KV5270 multimeter control software\r\n"
                         "Title : Measurements parameters\r\n 0 \r\n1\r\n100\r\n10\r\n-10\r\n"
                         " 0 \r\n 0 \r\n 0 \r\n");
        return program;
    }

    static std::unique_ptr<QProcess> StartProgram(const QString &runtimeDir,
                                                  const QString &program) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_RUNTIME_DIR", runtimeDir);
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->start(program, {});
        return process;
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
        const QString program = ProgramCopy(programFolder);
        QVERIFY(!program.isEmpty());
        auto first = StartProgram(runtime.path(), program);
        QVERIFY(first->waitForStarted(10000));
        const QString lock = runtime.filePath("Ampelio.lock");
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lock), 20000);
        // Give the first copy time to show its window.
        QTest::qWait(300);
        const QStringList before = Snapshot(runtime.path());
        const QStringList programFolderBefore = Snapshot(programFolder.path());

        auto second = StartProgram(runtime.path(), program);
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

    void aLockLeftByACrashedCopyIsTakenOver() {
        QTemporaryDir runtime;
        QTemporaryDir programFolder;
        const QString program = ProgramCopy(programFolder);
        QVERIFY(!program.isEmpty());
        auto crashed = StartProgram(runtime.path(), program);
        QVERIFY(crashed->waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(runtime.filePath("Ampelio.lock")), 20000);
        crashed->kill();
        QVERIFY(crashed->waitForFinished(10000));
        QVERIFY(QFile::exists(runtime.filePath("Ampelio.lock")));

        auto next = StartProgram(runtime.path(), program);
        QVERIFY(next->waitForStarted(10000));
        QVERIFY(!next->waitForFinished(2000));
        QCOMPARE(next->state(), QProcess::Running);
        next->terminate();
        QVERIFY(next->waitForFinished(20000));
        QCOMPARE(next->exitCode(), 0);
    }
};

QTEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"

// Ending signals become one Qt signal on the GUI thread, and their handler leaves errno alone;
// one the program was started with ignored stays ignored.
#include "common/TerminationSignals.h"

#include <QSignalSpy>
#include <QtTest>

#include <cerrno>
#include <csignal>

class TestTerminationSignals : public QObject {
    Q_OBJECT
private slots:
    void signalsKeepErrnoAndReachTheEventLoop_data() {
        QTest::addColumn<int>("number");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
        QTest::newRow("SIGINT") << SIGINT;
    }
    void signalsKeepErrnoAndReachTheEventLoop() {
        QFETCH(int, number);
        TerminationSignals termination;
        QSignalSpy received(&termination, &TerminationSignals::Received);
        // Far more signals than the handler's socket can queue: once it is full, the
        // handler's write fails, and the interrupted code must still find its own errno.
        for (int i = 0; i < 20000; ++i) {
            errno = ERANGE;
            ::raise(number);
            QCOMPARE(errno, ERANGE);
        }
        QTRY_VERIFY(received.count() >= 1);
    }

    // A program started under nohup keeps SIGHUP ignored while it catches the others, and
    // after it stopped catching them.
    void signalIgnoredAtStartStaysIgnored() {
        const auto previous = std::signal(SIGHUP, SIG_IGN);
        {
            TerminationSignals termination;
            QVERIFY(std::signal(SIGHUP, SIG_IGN) == SIG_IGN);
            QVERIFY(std::signal(SIGTERM, SIG_IGN) != SIG_IGN);
            std::signal(SIGTERM, SIG_DFL);
        }
        QVERIFY(std::signal(SIGHUP, previous) == SIG_IGN);
    }
};

QTEST_GUILESS_MAIN(TestTerminationSignals)
#include "tst_terminationsignals.moc"

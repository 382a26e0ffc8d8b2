// The window, the command line's log and the simulated instrument, each in a process of its own,
// started as nohup starts a program (SIGHUP ignored): a hang-up leaves them running and SIGTERM
// still ends them normally. Started plainly, a hang-up ends them normally too.
#include "DrivenProgram.h"
#include "Kv5270Simulator.h"
#include "link/RS232.h"

#include <QtTest>

#include <csignal>
#include <optional>

namespace {

// Selects which process a data row starts: the main window through DrivenProgram, the command-line
// log, or the simulator program.
enum class Program { Window, Log, Simulator };

// One of the masks that /proc tells of a process ("SigIgn", "SigCgt"), 0 once it is gone.
quint64 SignalMask(qint64 pid, const QByteArray &name) {
    // Reads the process status file under /proc. Once the process has ended and the file cannot be
    // opened, 0 is returned, and Holds reads that as no signal set.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // Finds the line "name:" and parses the rest of it as hexadecimal. For example, a value of
    // 4000 gives 0x4000.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().toULongLong(nullptr, 16);
    }
    return 0;
}

// Signal n is held in bit n-1. For example, Holds(0x4000, 15) computes (0x4000 >> 14) & 1, which
// is 1.
bool Holds(quint64 mask, int number) {
    return (mask >> (number - 1)) & 1;
}

// While it lives, the processes started get SIGHUP ignored, as under nohup.
class HangUpIgnored {
public:
    // The disposition changes only when ignore is set. A child started meanwhile keeps SIGHUP
    // ignored across exec, which is what nohup relies on.
    explicit HangUpIgnored(bool ignore) {
        if (ignore)
            m_previous = std::signal(SIGHUP, SIG_IGN);
    }
    // Restores the earlier disposition, so this test process does not go on ignoring hang-ups
    // after the scope ends.
    ~HangUpIgnored() {
        if (m_previous)
            std::signal(SIGHUP, *m_previous);
    }

private:
    // Stays empty when nothing was changed, so the destructor leaves SIGHUP alone.
    std::optional<void (*)(int)> m_previous;
};

} // namespace

Q_DECLARE_METATYPE(Program)

class TestHangUpIgnored : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<Kv5270Simulator> m_instrument;
    std::unique_ptr<DrivenProgram> m_window;
    std::unique_ptr<QProcess> m_process;
    QTemporaryDir m_folder;
    QString m_simulatorTerminal;

    // The window row runs its process inside DrivenProgram; the other rows own m_process directly.
    QProcess &Process() { return m_window ? m_window->Process() : *m_process; }

    bool Start(Program program) {
        switch (program) {
        case Program::Window:
            m_window = std::make_unique<DrivenProgram>();
            // The row fails if Copy returns an empty result. Otherwise the window is started on
            // the simulated instrument's terminal path.
            return !m_window->Copy().isEmpty() && m_window->Start(m_instrument->TerminalPath());
        case Program::Log: {
            m_process = std::make_unique<QProcess>();
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            // AMPELIO_COM1 points the log at the simulated instrument. XDG_CONFIG_HOME keeps its
            // settings inside the temporary folder.
            environment.insert(QStringLiteral("AMPELIO_COM1"), m_instrument->TerminalPath());
            environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folder.filePath("config"));
            m_process->setProcessEnvironment(environment);
            m_process->start(QStringLiteral(AMPELIO_CLI),
                             {"log", "--interval", "0", "--csv", m_folder.filePath("log.csv")});
            return m_process->waitForStarted(DrivenProgram::TimeoutMs);
        }
        case Program::Simulator:
            m_process = std::make_unique<QProcess>();
            // The simulator's first output line names the terminal it serves; it is kept as
            // m_simulatorTerminal for StillServes.
            m_process->start(QStringLiteral(SIMULATOR_PROGRAM), {"--no-pacing"});
            if (!QTest::qWaitFor([&] { return m_process->canReadLine(); },
                                 DrivenProgram::TimeoutMs))
                return false;
            m_simulatorTerminal = QString::fromLocal8Bit(m_process->readLine()).trimmed();
            return true;
        }
        return false;
    }

    // Evidence that the program still does its work after the signals sent so far were taken.
    bool StillServes(Program program) {
        switch (program) {
        case Program::Window:
            return m_window->Sync();
        case Program::Log: {
            // The log still serves if the instrument sees more than two further commands before
            // the timeout. For example, with 10 seen so far, the wait ends at 13.
            const qsizetype asked = m_instrument->Commands().size();
            return QTest::qWaitFor([&] { return m_instrument->Commands().size() > asked + 2; },
                                   DrivenProgram::TimeoutMs);
        }
        case Program::Simulator: {
            RS232 serial;
            QString reply;
            qint16 complete = 0;
            // Performs a full exchange on the simulator's terminal: open it with a colon appended
            // to the name, send "I?", and read a non-empty reply. Any non-zero return fails the
            // check.
            return serial.OpenComPort(m_simulatorTerminal + QLatin1Char(':')) == 0 &&
                   serial.SendLine(QStringLiteral("I?")) == 0 &&
                   serial.ReadReply(reply, complete) == 0 && !reply.isEmpty();
        }
        }
        return false;
    }

    bool EndedNormally() {
        // Waits until the process is no longer running, then requires a normal exit with code 0. A
        // death caused by the signal itself therefore fails.
        return QTest::qWaitFor([&] { return Process().state() == QProcess::NotRunning; },
                               DrivenProgram::TimeoutMs) &&
               Process().exitStatus() == QProcess::NormalExit && Process().exitCode() == 0;
    }

private slots:
    void init() {
        // m_folder lives as long as the test object and is shared by every row.
        QVERIFY(m_folder.isValid());
        m_instrument = std::make_unique<Kv5270Simulator>();
        m_instrument->SetPacing(false);
        QVERIFY2(m_instrument->Start(), qPrintable(m_instrument->ErrorString()));
    }
    void cleanup() {
        // The programs go first: the window, then any process still running, which is killed. The
        // instrument is reset last, after every program connected to it has gone.
        m_window.reset();
        if (m_process && m_process->state() != QProcess::NotRunning) {
            m_process->kill();
            m_process->waitForFinished(DrivenProgram::TimeoutMs);
        }
        m_process.reset();
        m_instrument.reset();
    }

    void hangUp_data() {
        QTest::addColumn<Program>("program");
        QTest::addColumn<bool>("ignored");
        // Each program is started twice: once with SIGHUP ignored from the start as under nohup,
        // and once plainly.
        QTest::newRow("window under nohup") << Program::Window << true;
        QTest::newRow("window") << Program::Window << false;
        QTest::newRow("log under nohup") << Program::Log << true;
        QTest::newRow("log") << Program::Log << false;
        QTest::newRow("simulator under nohup") << Program::Simulator << true;
        QTest::newRow("simulator") << Program::Simulator << false;
    }
    void hangUp() {
        QFETCH(Program, program);
        QFETCH(bool, ignored);
        {
            const HangUpIgnored nohup(ignored);
            QVERIFY(Start(program));
        }
        const qint64 pid = Process().processId();
        // Its termination requests are caught: from here on it has chosen what SIGHUP does.
        QTRY_VERIFY_WITH_TIMEOUT(Holds(SignalMask(pid, "SigCgt"), SIGTERM),
                                 DrivenProgram::TimeoutMs);
        // SigIgn must show SIGHUP exactly when the program was started under HangUpIgnored. A
        // program started plainly must not ignore it on its own.
        QCOMPARE(Holds(SignalMask(pid, "SigIgn"), SIGHUP), ignored);
        // Proves the program works before any signal arrives, so a later failure can be blamed on
        // the signal.
        QVERIFY(StillServes(program));

        ::kill(pid_t(pid), SIGHUP);
        // Under nohup the hang-up must change nothing, and only SIGTERM ends the program. Started
        // plainly, the hang-up alone must end it, with exit code 0.
        if (ignored) {
            QVERIFY(StillServes(program));
            QCOMPARE(Process().state(), QProcess::Running);
            ::kill(pid_t(pid), SIGTERM);
        }
        QVERIFY(EndedNormally());
    }
};

// No GUI application object is created here; the window runs in a process of its own.
QTEST_GUILESS_MAIN(TestHangUpIgnored)
#include "tst_hangupignored.moc"

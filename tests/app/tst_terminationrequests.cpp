// The real program in a process of its own, asked to end (SIGTERM, as at shutdown) while it
// waits for the user: during start-up's boxes, during the exit's own question and file chooser,
// during the About box, with the control panel open and while a series runs. The request waits
// for the user's answer, then runs the exit sequence once; nothing is lost, the parameters file
// is written only at that exit, and the program ends. D-Bus commands poked before start-up has
// finished are answered "ERR 02" without touching the instrument.
#include "DdeClient.h"
#include "DrivenProgram.h"
#include "Kv5270Simulator.h"

#include <QFile>
#include <QtTest>

namespace {

const QString CantOpen = QStringLiteral("shown Reading parameters|Can't open the file.");
const QString Defaults =
    QStringLiteral("shown Reading parameters|Bad format of file ,\rdefault values assumed.");
const QString StoreQuestion =
    QStringLiteral("shown Ampelio - Exit|Do you wish to store measurements list ?");
const QString Chooser = QStringLiteral("shown Ampelio - Storing the measures|");
const QString Panel = QStringLiteral("Ampelio - KV5270 mutimeter control panel");

// What the exit writes after the defaults were applied at start-up.
const QByteArray DefaultParameters = "Ampelio - KV5270 multimeter control software\r\n"
                                     "Title : Measurements parameters\r\n"
                                     " 0 \r\n1\r\n100\r\n10\r\n-10\r\n 0 \r\n 0 \r\n 0 \r\n";
// A user's own settings, as the exit writes them.
const QByteArray UserParameters = "Ampelio - KV5270 multimeter control software\r\n"
                                  "Title : Measurements parameters\r\n"
                                  " 0 \r\n2\r\n50\r\n5\r\n-5\r\n 1 \r\n 0 \r\n 1 \r\n";

QByteArray Contents(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

bool Write(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestTerminationRequests : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<Kv5270Simulator> m_instrument;
    std::unique_ptr<DdeClient> m_client;
    std::unique_ptr<DrivenProgram> m_program;

    DrivenProgram &P() { return *m_program; }
    QString ParametersPath() { return P().FilePath(QStringLiteral("KV5270.PAR")); }

    // Starts the program with the instrument on Com1 and waits until it takes commands. With
    // no box at start-up, the bus is first served by the event loop that follows it.
    bool StartReady() {
        if (!P().Start(m_instrument->TerminalPath()))
            return false;
        return QTest::qWaitFor([&] { return m_client->Request() == QLatin1String("READY"); },
                               DrivenProgram::TimeoutMs);
    }
    // A request while a box waits: once the program has taken it in, the box is still open.
    bool RequestWhileOpen(int signal) {
        if (!P().Signal(signal))
            return false;
        const QStringList unread = P().Unread();
        for (const QString &line : unread) {
            if (line.startsWith(QLatin1String("closed ")))
                return false;
        }
        return true;
    }
    // The exit offers to store the list; No, and the program ends.
    bool EndWithoutStoring() {
        if (!P().WaitFor(StoreQuestion))
            return false;
        P().Send(QStringLiteral("click No"));
        return P().WaitEnded();
    }
    // One reading into the list, not stored.
    bool MeasureOnce() {
        m_instrument->QueueReadings({QStringLiteral("12.34 mV")});
        return m_client->PokeRequest(QStringLiteral("KV5270 S?")) == QLatin1String("0.01234");
    }

private slots:
    void initTestCase() { m_client = std::make_unique<DdeClient>(); }

    void init() {
        m_instrument = std::make_unique<Kv5270Simulator>();
        QVERIFY2(m_instrument->Start(), qPrintable(m_instrument->ErrorString()));
        m_instrument->SetPacing(false);
        m_program = std::make_unique<DrivenProgram>();
        QVERIFY(!P().Copy().isEmpty());
    }

    void cleanup() {
        m_program.reset();
        m_instrument.reset();
    }

    void requestDuringStartUpBoxes_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<int>("signalAt");

        const QStringList missing = {CantOpen, Defaults};
        QTest::newRow("no file, first box") << QByteArray() << missing << 0;
        QTest::newRow("no file, defaults message") << QByteArray() << missing << 1;
        QTest::newRow("another program's file")
            << QByteArray("Another program\r\n") << QStringList{Defaults} << 0;
    }

    void requestDuringStartUpBoxes() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, boxes);
        QFETCH(int, signalAt);
        QFile::remove(ParametersPath());
        if (!file.isEmpty())
            QVERIFY(Write(ParametersPath(), file));
        QVERIFY(P().Start(m_instrument->TerminalPath()));

        for (int i = 0; i < boxes.size(); ++i) {
            QVERIFY(P().WaitFor(boxes.at(i)));
            if (i == signalAt) {
                QVERIFY(RequestWhileOpen(SIGTERM));
                // Nothing saved before the parameters were restored.
                QCOMPARE(Contents(ParametersPath()), file.isEmpty() ? "(none)" : file);
            }
            P().Send(QStringLiteral("click OK"));
        }
        QVERIFY(P().WaitEnded());
        QCOMPARE(Contents(ParametersPath()), DefaultParameters);
        QVERIFY(m_instrument->Commands().isEmpty());
    }

    void requestDuringTheRecoveryQuestion() {
        QVERIFY(Write(ParametersPath(), UserParameters));
        // A run that ends without its exit leaves its list to be offered back.
        QVERIFY(StartReady());
        QVERIFY(MeasureOnce());
        P().Process().kill();
        QVERIFY(P().Process().waitForFinished(DrivenProgram::TimeoutMs));

        QVERIFY(P().Start(m_instrument->TerminalPath()));
        QVERIFY(P().WaitForPrefix(QStringLiteral("shown Recovering measurements|")));
        QVERIFY(RequestWhileOpen(SIGTERM));
        P().Send(QStringLiteral("click Yes"));
        // The list is back and not stored: the exit offers to store it.
        QVERIFY(EndWithoutStoring());
        QCOMPARE(Contents(ParametersPath()), UserParameters);
    }

    void requestDuringTheExitsQuestionAndChooser() {
        QVERIFY(StartReady());
        QVERIFY(MeasureOnce());
        P().Raise(SIGTERM);
        QVERIFY(P().WaitFor(StoreQuestion));
        // A second request while the exit asks: the question stays.
        QVERIFY(RequestWhileOpen(SIGTERM));
        P().Send(QStringLiteral("click Yes"));
        QVERIFY(P().WaitFor(Chooser));
        QVERIFY(RequestWhileOpen(SIGHUP));
        P().Send(QStringLiteral("type TextNomFic kept.MSU"));
        P().Send(QStringLiteral("click BoutonOKFile"));
        QVERIFY(P().WaitFor(QStringLiteral("shown Storing measures|Do you wish a file header ?")));
        P().Send(QStringLiteral("click No"));
        QVERIFY(P().WaitEnded());
        QCOMPARE(Contents(P().FilePath(QStringLiteral("kept.MSU"))), "0.01234\t1\r\n");
    }

    // The window's close box (or a window manager's close) while the exit that a signal started
    // waits for the user: the exit goes on as the answers say, and only its own steps end it.
    void closeWhileTheExitAsks_data() {
        QTest::addColumn<QString>("closedAt"); // the boxes at which the window is closed
        QTest::addColumn<QString>("name");     // typed in the chooser; null: No to the question

        QTest::newRow("question, No") << "question" << QString();
        QTest::newRow("question, chooser and header box, stored") << "question chooser header"
                                                                  << "kept.MSU";
        QTest::newRow("chooser, store failed") << "chooser"
                                               << "";
    }

    void closeWhileTheExitAsks() {
        QFETCH(QString, closedAt);
        QFETCH(QString, name);
        // The program is still there once the closes have been handled; the box too, as the
        // next step answers it by its controls.
        const auto closeAt = [&](const QString &box) {
            if (!closedAt.contains(box))
                return true;
            P().Send(QStringLiteral("close"));
            P().Send(QStringLiteral("close"));
            return P().Sync() && P().Process().state() == QProcess::Running;
        };
        QVERIFY(StartReady());
        QVERIFY(MeasureOnce());
        P().Raise(SIGTERM);
        QVERIFY(P().WaitFor(StoreQuestion));
        QVERIFY(closeAt(QStringLiteral("question")));
        if (name.isNull()) {
            P().Send(QStringLiteral("click No"));
            QVERIFY(P().WaitEnded());
            QCOMPARE(Contents(ParametersPath()), DefaultParameters);
            return;
        }
        P().Send(QStringLiteral("click Yes"));
        QVERIFY(P().WaitFor(Chooser));
        QVERIFY(closeAt(QStringLiteral("chooser")));
        P().Send(QStringLiteral("type TextNomFic ") + name);
        P().Send(QStringLiteral("click BoutonOKFile"));
        if (name.isEmpty()) {
            // The folder itself cannot be written: the window stays with its list, which a
            // run that ends without its exit leaves to be offered back.
            QVERIFY(
                P().WaitForPrefix(QStringLiteral("shown Storing measures|Can't open the file : ")));
            P().Send(QStringLiteral("click OK"));
            QVERIFY(P().Sync());
            QCOMPARE(P().Process().state(), QProcess::Running);
            P().Process().kill();
            QVERIFY(P().Process().waitForFinished(DrivenProgram::TimeoutMs));
            QVERIFY(P().Start(m_instrument->TerminalPath()));
            QVERIFY(P().WaitForPrefix(
                QStringLiteral("shown Recovering measurements|The program ended without a normal "
                               "exit while the list held 1 measurement, taken ")));
            P().Send(QStringLiteral("click No"));
            QVERIFY(P().Sync());
            P().Raise(SIGTERM);
            QVERIFY(P().WaitEnded());
            return;
        }
        QVERIFY(P().WaitFor(QStringLiteral("shown Storing measures|Do you wish a file header ?")));
        QVERIFY(closeAt(QStringLiteral("header")));
        P().Send(QStringLiteral("click No"));
        QVERIFY(P().WaitEnded());
        QCOMPARE(Contents(P().FilePath(name)), "0.01234\t1\r\n");
        QCOMPARE(Contents(ParametersPath()), DefaultParameters);
    }

    void requestDuringTheAboutBox() {
        QVERIFY(StartReady());
        QVERIFY(MeasureOnce());
        P().Send(QStringLiteral("click AboutButtom"));
        QVERIFY(P().WaitFor(QStringLiteral("shown About - Ampelio|KV5270 remote control "
                                           "software\rvia a micro-computer serial port,\r"
                                           "Version 1.20 - Windows 95/98/Me/2000/XP,")));
        QVERIFY(RequestWhileOpen(SIGINT));
        P().Send(QStringLiteral("click OK"));
        QVERIFY(EndWithoutStoring());
    }

    void requestClosesTheControlPanel() {
        QVERIFY(StartReady());
        P().Send(QStringLiteral("click Picture5270"));
        QVERIFY(P().WaitFor("shown " + Panel + '|'));
        m_instrument->ClearRecords();
        P().Raise(SIGTERM);
        QVERIFY(P().WaitFor("closed " + Panel));
        QVERIFY(P().WaitEnded());
        // The exit found the instrument (the panel's opening did) and gave its keys back.
        QTRY_VERIFY(m_instrument->Commands().size() >= 2);
        const QList<ReceivedCommand> commands = m_instrument->Commands();
        QCOMPARE(commands.at(commands.size() - 2).line, QByteArray("I?"));
        QCOMPARE(commands.last().line, QByteArray("L1"));
    }

    void requestDuringASeries() {
        QVERIFY(StartReady());
        P().Send(QStringLiteral("click OneShootOption"));
        P().Send(QStringLiteral("click BoutonRun"));
        QVERIFY(QTest::qWaitFor(
            [&] {
                int readings = 0;
                for (const ReceivedCommand &command : m_instrument->Commands())
                    readings += command.line == "S?";
                return readings >= 2;
            },
            DrivenProgram::TimeoutMs));
        P().Raise(SIGTERM);
        QVERIFY(EndWithoutStoring());
    }

    void commandsBeforeStartUpHasFinished() {
        // A run that ends without its exit leaves a list to offer back; the next start selects
        // the instrument's port, then fails on the delay and shows the defaults message.
        QVERIFY(StartReady());
        QVERIFY(MeasureOnce());
        P().Process().kill();
        QVERIFY(P().Process().waitForFinished(DrivenProgram::TimeoutMs));
        QVERIFY(Write(ParametersPath(), "Ampelio - KV5270 multimeter control software\r\n"
                                        "Title : Measurements parameters\r\n 0 \r\n0\r\n"));
        m_instrument->ClearRecords();

        QVERIFY(P().Start(m_instrument->TerminalPath()));
        for (const QString &box : {Defaults, QStringLiteral("shown Recovering measurements|")}) {
            QVERIFY(P().WaitForPrefix(box));
            for (const QString &command :
                 {QStringLiteral("KV5270 S?"), QStringLiteral("KV5270 F?")})
                QCOMPARE(m_client->PokeRequest(command), QStringLiteral("ERR 02"));
            P().Send(box == Defaults ? QStringLiteral("click OK") : QStringLiteral("click No"));
        }
        QVERIFY(m_instrument->Commands().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(m_client->PokeRequest(QStringLiteral("KV5270 F?")),
                                  QStringLiteral("VOLT"), DrivenProgram::TimeoutMs);
        // Nothing went into the list: the exit asks nothing.
        P().Raise(SIGTERM);
        QVERIFY(P().WaitEnded());
        QVERIFY(!P().Unread().contains(StoreQuestion));
    }
};

QTEST_MAIN(TestTerminationRequests)
#include "tst_terminationrequests.moc"

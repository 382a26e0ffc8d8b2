// The doctor's line after a port that does not open, through the real serial layer: symbolic
// links to the simulated instrument's terminal stand in for adapters, a second process or this
// one holds the port, and another user meets a terminal of the group dialout.
#include "LinkFixture.h"
#include "StandardErrorCapture.h"
#include "link/ConnectionDoctor.h"
#include "link/PortAssignments.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// True when someone else holds the exclusive lock that the serial layer takes.
bool LockedElsewhere(const QString &path) {
    // Opening read-only, non-blocking and with O_NOCTTY lets the check look at a terminal without
    // waiting on it or making it this process's controlling terminal; a path that cannot be opened
    // counts as not locked.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    // flock locks belong to an open file description, and this descriptor is a new one, so a lock
    // taken through any other opening of the file makes this attempt fail at once (LOCK_NB)
    // instead of waiting; any failure, whatever its cause, reads as locked.
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    // When the attempt succeeded, the lock taken here goes away with the close above, so the check
    // leaves the port as it found it.
    return locked;
}

// Succeeds only when the file opens and the whole text is written; a short write counts as
// failure.
bool WriteText(const QString &path, const QByteArray &text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace

// Each slot sets up one kind of port that fails to open and checks the status lines and advice
// that the doctor produces for it.
class ConnectionDoctorTest : public QObject {
    Q_OBJECT

private slots:
    void doctorLine_data();
    void doctorLine();
    void permissionDeniedNamesTheGroup();
    void processesThatVanishAreSkipped();
    void holderNamesShownAsTheyAre_data();
    void holderNamesShownAsTheyAre();
};

// Chooses what doctorLine arranges before it opens the port.
enum class Case { Unplugged, Missing, OddName, NotATerminal, Folder, HeldElsewhere, HeldHere };

void ConnectionDoctorTest::doctorLine_data() {
    QTest::addColumn<Case>("situation");
    // Only the HeldElsewhere row carries %1, filled with the holder's pid once the process has
    // started.
    QTest::addColumn<QString>("line");   // %1: the holder's pid
    QTest::addColumn<QString>("advice"); // part of the line on standard error
    // Unplugged keeps the Com2 assignment but removes the link it points to, so the advice names
    // the assignment to change.
    QTest::newRow("adapter unplugged") << Case::Unplugged << "Adapter unplugged"
                                       << "unplugged; plug it in, or assign another device to Com2";
    QTest::newRow("no such device") << Case::Missing << "No such device"
                                    << "there is no such device";
    // Com3 is assigned a path with a space and a non-ASCII letter that never exists, so its line
    // matches a missing device.
    QTest::newRow("spaces and non-ASCII") << Case::OddName << "No such device"
                                          << "there is no such device";
    QTest::newRow("not a terminal") << Case::NotATerminal << "Not a terminal"
                                    << "not a serial device (not a terminal)";
    QTest::newRow("folder") << Case::Folder << "A folder, not a device"
                            << "it is a folder, not a serial device";
    // The holder is named flock because that process, not the sleep it starts, holds the lock.
    QTest::newRow("held by another program") << Case::HeldElsewhere << "In use: flock (%1)"
                                             << "in use by flock (pid %1)";
    QTest::newRow("held by this program") << Case::HeldHere << "In use by this program"
                                          << "in use by this program itself";
}

void ConnectionDoctorTest::doctorLine() {
    QFETCH(Case, situation);
    QFETCH(QString, line);
    QFETCH(QString, advice);

    // The temporary folder holds both the by-id links and ports.conf, and all of it goes when the
    // test ends.
    QTemporaryDir folder;
    QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("by-id"))));
    const QString adapter =
        folder.filePath(QStringLiteral("by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0"));
    LinkFixture link;
    link.simulator.SetPacing(false);
    QVERIFY2(link.simulator.Start(adapter), qPrintable(link.simulator.ErrorString()));
    PortAssignments assignments(folder.filePath(QStringLiteral("ports.conf")));
    // Com2 and Com3 become names that link.serial resolves through these assignments once
    // UseAssignments is called.
    QVERIFY(assignments.Assign(2, adapter));
    QVERIFY(assignments.Assign(3, folder.filePath(QStringLiteral("dévice with space"))));
    link.serial.UseAssignments(&assignments);
    const ConnectionDoctor doctor(&assignments);
    link.link.UseDoctor(&doctor);

    // A regular file that exists on disk, used as the NotATerminal port.
    QTemporaryFile plainFile;
    QVERIFY(plainFile.open());
    // Declared before the switch so that both live through OpenAndDetect and keep holding the port
    // while the doctor looks.
    QProcess holderProcess;
    RS232 holder;
    QString port = QStringLiteral("Com2");
    switch (situation) {
    case Case::Unplugged:
        QVERIFY(QFile::remove(adapter));
        break;
    case Case::Missing:
        port = QStringLiteral("/dev/no-such-port");
        break;
    case Case::OddName:
        port = QStringLiteral("Com3");
        break;
    case Case::NotATerminal:
        port = plainFile.fileName();
        break;
    case Case::Folder:
        port = folder.path();
        break;
    case Case::HeldElsewhere:
        // flock -o closes the locked descriptor in the child before running sleep, so only the
        // flock process whose pid QProcess reports holds the lock; sleep 600 keeps it alive until
        // it is killed.
        holderProcess.start(QStringLiteral("flock"),
                            {QStringLiteral("-o"), QStringLiteral("-x"), adapter,
                             QStringLiteral("sleep"), QStringLiteral("600")});
        QVERIFY(holderProcess.waitForStarted());
        // The lock is taken some time after the process starts, so this polls for up to 20 s;
        // opening before then would find the port free.
        QTRY_VERIFY_WITH_TIMEOUT(LockedElsewhere(adapter), 20000);
        line = line.arg(holderProcess.processId());
        advice = advice.arg(holderProcess.processId());
        break;
    case Case::HeldHere:
        // Opening through this process's own RS232 makes the test itself the holder.
        QCOMPARE(holder.OpenComPort(adapter + QLatin1Char(':')), qint16(0));
        break;
    }
    link.link.SetPort(port);

    // Capturing starts here, so only what the failed opening writes is counted.
    StandardErrorCapture standardError;
    // Zero is expected in every case; the failure shows only in the status lines and on standard
    // error.
    QCOMPARE(link.link.OpenAndDetect(), qint16(0));
    const QString written = QString::fromUtf8(standardError.Take());
    // The holder is stopped only after the output is taken, so the lock lasts while the doctor
    // examines the port.
    holderProcess.kill();
    holderProcess.waitForFinished();

    // The lines of a failed opening stand as they are; the doctor's comes after them.
    QCOMPARE(link.window.status,
             (QStringList{QStringLiteral("Opening ") + port + QStringLiteral(" in progress..."),
                          QStringLiteral("Failed opening ") + port + QLatin1Char(':'), line}));
    // The doctor reports only through the status lines and standard error, never through a prompt.
    QVERIFY(link.prompts.shown.isEmpty());
    // Exactly one advice line.
    QCOMPARE(written.count(QLatin1Char('\n')), 1);
    // The advice names the device path that the port name resolves to, such as the adapter link
    // for Com2.
    QVERIFY2(written.contains(link.serial.DevicePath(port)), qPrintable(written));
    QVERIFY2(written.contains(advice), qPrintable(written));
}

// Root may open anything, so the doctor runs in a second process as the user nobody.
void ConnectionDoctorTest::permissionDeniedNamesTheGroup() {
    if (::geteuid() != 0)
        QSKIP("Needs root to hand a terminal to the group dialout and to run as the user nobody");
    // setpriv runs the probe with other user and group ids.
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    const passwd *nobody = ::getpwnam("nobody");
    const group *dialout = ::getgrnam("dialout");
    if (setpriv.isEmpty() || !nobody || !dialout)
        QSKIP("Needs setpriv, the user nobody and the group dialout");

    Kv5270Simulator simulator;
    QVERIFY2(simulator.Start(), qPrintable(simulator.ErrorString()));
    const QByteArray terminal = QFile::encodeName(simulator.TerminalPath());
    // Root as owner, dialout as group and mode 0660 leave no access for others, so nobody is
    // refused.
    QCOMPARE(::chown(terminal.constData(), 0, dialout->gr_gid), 0);
    QCOMPARE(::chmod(terminal.constData(), 0660), 0);

    // The build tree may lie in a folder that nobody cannot enter: run a copy from one it can.
    QTemporaryDir shared;
    // Owner rwx, group and others r-x, for both the folder and the copy, so nobody can enter the
    // folder and run the program.
    const QString probeCopy = shared.filePath(QStringLiteral("doctor_probe"));
    const auto everyone = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                          QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    QVERIFY(QFile::setPermissions(shared.path(), everyone));
    // DOCTOR_PROBE is the built probe's path, supplied by the build.
    QVERIFY(QFile::copy(QStringLiteral(DOCTOR_PROBE), probeCopy));
    QVERIFY(QFile::setPermissions(probeCopy, everyone));

    QProcess probe;
    // --clear-groups drops the supplementary groups, so the run has no dialout membership even if
    // nobody had one.
    probe.start(setpriv,
                {QStringLiteral("--reuid=%1").arg(nobody->pw_uid),
                 QStringLiteral("--regid=%1").arg(nobody->pw_gid), QStringLiteral("--clear-groups"),
                 QStringLiteral("--"), probeCopy, simulator.TerminalPath() + QLatin1Char(':')});
    // Standard error is read first and compared after the exit code, so a failing comparison still
    // has the output in hand.
    QVERIFY(probe.waitForFinished(60000));
    const QString errors = QString::fromUtf8(probe.readAllStandardError());
    QCOMPARE(probe.exitCode(), 0);
    // The probe prints each status line on its own line; here the only one is the doctor's.
    QCOMPARE(QString::fromUtf8(probe.readAllStandardOutput()),
             QStringLiteral("No permission: group dialout\n"));
    // The usermod command in the advice names the user the probe runs as, here nobody.
    QCOMPARE(errors,
             QStringLiteral("Ampelio: cannot open %1: no permission: the device belongs to the "
                            "group dialout; add yourself to it (sudo usermod -aG dialout nobody), "
                            "then log in again\n")
                 .arg(simulator.TerminalPath()));
}

// Entries of a process list that vanish or cannot be read while the doctor looks are skipped.
void ConnectionDoctorTest::processesThatVanishAreSkipped() {
    Kv5270Simulator simulator;
    QVERIFY2(simulator.Start(), qPrintable(simulator.ErrorString()));
    // A real holder keeps the terminal busy, while the doctor looks for holders only in the fake
    // process tree below.
    RS232 holder;
    QCOMPARE(holder.OpenComPort(simulator.TerminalPath() + QLatin1Char(':')), qint16(0));

    // In the fake tree, 100 has a name and a link to the terminal, 200 has no fd folder, 300 links
    // to a missing target, 400 links to the terminal but has no comm, self links to the terminal,
    // and 500 is a plain file.
    QTemporaryDir proc;
    for (const char *folder : {"100/fd", "200", "300/fd", "400/fd", "self/fd"})
        QVERIFY(QDir().mkpath(proc.filePath(QLatin1String(folder))));
    QVERIFY(WriteText(proc.filePath(QStringLiteral("100/comm")), "holder\n"));
    QVERIFY(WriteText(proc.filePath(QStringLiteral("500")), "a file, not a process folder"));
    QVERIFY(QFile::link(simulator.TerminalPath(), proc.filePath(QStringLiteral("100/fd/3"))));
    QVERIFY(QFile::link(proc.filePath(QStringLiteral("gone")),
                        proc.filePath(QStringLiteral("300/fd/4"))));
    QVERIFY(QFile::link(simulator.TerminalPath(), proc.filePath(QStringLiteral("400/fd/5"))));
    QVERIFY(QFile::link(simulator.TerminalPath(), proc.filePath(QStringLiteral("self/fd/0"))));

    // The second argument is the root where the doctor reads process entries in place of the
    // system's.
    const ConnectionDoctor doctor(nullptr, proc.path());
    const Diagnosis diagnosis = doctor.Examine(simulator.TerminalPath() + QLatin1Char(':'));
    QCOMPARE(diagnosis.statusLine, QStringLiteral("In use: holder (100)"));
    // Only holder 100 and the unnamed program 400 are listed, in that order, with nothing between
    // or after them.
    QVERIFY2(diagnosis.advice.contains(
                 QStringLiteral("in use by holder (pid 100), a program (pid 400);")),
             qPrintable(diagnosis.advice));
}

// A process name is outside text: signs that a format would take as its own stay as they are.
void ConnectionDoctorTest::holderNamesShownAsTheyAre_data() {
    // The name reaches the status line and the advice, and each check expects it unchanged, with
    // the %1 and %2 markers kept as they are, in either order.
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("markers") << QByteArray("%1<%2>");
    QTest::newRow("markers reversed") << QByteArray("%2%1");
}

void ConnectionDoctorTest::holderNamesShownAsTheyAre() {
    QFETCH(QByteArray, name);
    Kv5270Simulator simulator;
    QVERIFY2(simulator.Start(), qPrintable(simulator.ErrorString()));
    RS232 holder;
    QCOMPARE(holder.OpenComPort(simulator.TerminalPath() + QLatin1Char(':')), qint16(0));
    QTemporaryDir proc;
    QVERIFY(QDir().mkpath(proc.filePath(QStringLiteral("100/fd"))));
    // The comm file ends in a newline, as a process name does in proc; the expected line has none,
    // so the doctor drops it.
    QVERIFY(WriteText(proc.filePath(QStringLiteral("100/comm")), name + '\n'));
    QVERIFY(QFile::link(simulator.TerminalPath(), proc.filePath(QStringLiteral("100/fd/3"))));

    const ConnectionDoctor doctor(nullptr, proc.path());
    const Diagnosis diagnosis = doctor.Examine(simulator.TerminalPath() + QLatin1Char(':'));
    const QString shown = QString::fromLatin1(name);
    QCOMPARE(diagnosis.statusLine, QStringLiteral("In use: ") + shown + QStringLiteral(" (100)"));
    QVERIFY2(diagnosis.advice.contains(QStringLiteral("in use by ") + shown +
                                       QStringLiteral(" (pid 100);")),
             qPrintable(diagnosis.advice));
}

QTEST_GUILESS_MAIN(ConnectionDoctorTest)
#include "tst_connectiondoctor.moc"

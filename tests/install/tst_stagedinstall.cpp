// A staged install (DESTDIR) of the build: the programs, the guide, the desktop entry, its icon,
// the metainfo, the manual pages and the package's documents land in the folders an installed
// program, the desktop and man look in.
#include "Kv5270Simulator.h"
#include "app/guide/GuideOpener.h"
#include "app/program/PlotLoader.h"
#include "plot/PlotPlugin.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// The text of a gzip file, or "" when it does not decompress.
QByteArray Gunzipped(const QString &path) {
    QProcess gzip;
    gzip.start(QStringLiteral("gzip"), {QStringLiteral("-dc"), path});
    if (!gzip.waitForFinished(30000) || gzip.exitStatus() != QProcess::NormalExit ||
        gzip.exitCode() != 0)
        return QByteArray();
    return gzip.readAllStandardOutput();
}

QByteArray Contents(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool Write(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Root may write anywhere: the program then runs as nobody, who gets the files it must read or
// write.
constexpr uid_t Nobody = 65534;

bool GiveToNobody(const QString &path) {
    return ::chown(QFile::encodeName(path).constData(), Nobody, Nobody) == 0;
}

// A session bus of the test's own, which the program may join whoever runs it.
class PrivateBus {
public:
    ~PrivateBus() {
        m_daemon.terminate();
        m_daemon.waitForFinished();
    }
    // The bus's address, or "" when it does not start.
    QString Start() {
        const QString config = m_folder.filePath("bus.conf");
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly) ||
            !QFile::setPermissions(m_folder.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                        QFile::ExeOwner | QFile::ExeOther))
            return QString();
        // The policy of the standard session bus, open to every user.
        file.write("<busconfig><type>session</type><listen>unix:dir=" +
                   QFile::encodeName(m_folder.path()) +
                   "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                   "<allow user=\"*\"/><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                   "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>");
        file.close();
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {"--config-file=" + config, "--nofork", "--print-address=1"});
        if (!m_daemon.waitForStarted() || !m_daemon.waitForReadyRead(30000))
            return QString();
        return QString::fromUtf8(m_daemon.readLine().trimmed());
    }

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
};

} // namespace

class TestStagedInstall : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_stage;
    QString m_prefix;

    QString Staged(const QString &path) const { return m_prefix + QLatin1Char('/') + path; }

    // The command that runs program as an ordinary user, who may read the staged tree but not
    // write its folders, and who owns the paths given (a home of its own).
    QStringList AsOrdinaryUser(const QString &program, const QStringList &owned) const {
        if (geteuid() != 0) {
            if (!QFile::setPermissions(Staged("bin"), QFile::ReadOwner | QFile::ExeOwner))
                return {};
            return {program};
        }
        // Root may write anywhere: the program runs as the user nobody.
        if (!QFile::setPermissions(m_stage.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                       QFile::ExeOwner | QFile::ReadOther |
                                                       QFile::ExeOther))
            return {};
        for (const QString &path : owned) {
            if (::chown(QFile::encodeName(path).constData(), 65534, 65534) != 0)
                return {};
        }
        return {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--", program};
    }
    // The permissions the install gave the program's folder, given back after each run.
    QFileDevice::Permissions m_binPermissions;
    bool UnlockProgramFolder() const {
        return QFile::setPermissions(Staged("bin"), m_binPermissions);
    }

private slots:
    void initTestCase() {
        QVERIFY(m_stage.isValid());
        QProcess install;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DESTDIR", m_stage.path());
        install.setProcessEnvironment(environment);
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(CMAKE_COMMAND, {"--install", BUILD_DIR, "--prefix", "/usr"});
        QVERIFY(install.waitForFinished(120000));
        QVERIFY2(install.exitCode() == 0, install.readAll().constData());
        m_prefix = m_stage.filePath("usr");
        m_binPermissions = QFile::permissions(Staged("bin"));
        // Beside the installed program, so that it takes the program's folder for its own.
        QVERIFY(QFile::copy(CHOOSER_PROBE, Staged("bin/chooser_probe")));
    }

    void everyFileIsInstalled_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("executable");
        QTest::newRow("program") << "bin/ampelio" << true;
        QTest::newRow("simulator") << "bin/kv5270-sim" << true;
        QTest::newRow("command line") << "bin/ampelio-cli" << true;
        QTest::newRow("command line's page") << "share/man/man1/ampelio-cli.1.gz" << false;
        QTest::newRow("command line's completion")
            << "share/bash-completion/completions/ampelio-cli" << false;
        QTest::newRow("user unit") << "lib/systemd/user/ampelio-serve@.service" << false;
        QTest::newRow("guide") << "share/ampelio/Ampelio.htm" << false;
        QTest::newRow("guide picture") << "share/ampelio/plot-window.png" << false;
        QTest::newRow("topic interface") << "share/dbus-1/interfaces/dde.Topic.xml" << false;
        QTest::newRow("application interface")
            << "share/dbus-1/interfaces/dde.Application.xml" << false;
        QTest::newRow("typed interface")
            << "share/dbus-1/interfaces/org.ampelio.Instrument1.xml" << false;
        QTest::newRow("series interface")
            << "share/dbus-1/interfaces/org.ampelio.Series1.xml" << false;
        QTest::newRow("desktop entry") << "share/applications/" APP_ID ".desktop" << false;
        QTest::newRow("metainfo") << "share/metainfo/" APP_ID ".metainfo.xml" << false;
        QTest::newRow("program's page") << "share/man/man1/ampelio.1.gz" << false;
        QTest::newRow("simulator's page") << "share/man/man1/kv5270-sim.1.gz" << false;
        QTest::newRow("copyright") << "share/doc/ampelio/copyright" << false;
        QTest::newRow("changelog") << "share/doc/ampelio/changelog.gz" << false;
        QTest::newRow("lab's broker example")
            << "share/doc/ampelio/examples/lab/mosquitto-lab.conf" << false;
        QTest::newRow("lab's feeder example")
            << "share/doc/ampelio/examples/lab/mqtt-to-influxdb.py" << false;
        for (const int side : {16, 24, 32, 48, 64, 128, 256}) {
            const QString icon = QStringLiteral("share/icons/hicolor/%1x%1/apps/" APP_ID ".png");
            QTest::addRow("icon %d", side) << icon.arg(side) << false;
        }
    }
    void everyFileIsInstalled() {
        QFETCH(QString, path);
        QFETCH(bool, executable);
        const QFileInfo file(Staged(path));
        QVERIFY2(file.isFile() && file.size() > 0, qPrintable(path));
        QCOMPARE(file.isExecutable(), executable);
    }

    // The desktop's menu starts the program by the entry's command, found on the PATH of the
    // installed system, and shows the icon by its name.
    void theDesktopEntryNamesTheInstalledProgramAndIcon() {
        QSettings entry(Staged("share/applications/" APP_ID ".desktop"), QSettings::IniFormat);
        entry.beginGroup("Desktop Entry");
        const QString command = entry.value("Exec").toString();
        QVERIFY(!command.isEmpty() && !command.contains(QLatin1Char('/')));
        QVERIFY(QFileInfo(Staged("bin/" + command.section(QLatin1Char(' '), 0, 0))).isExecutable());
        QCOMPARE(entry.value("Icon").toString(), QStringLiteral(APP_ID));
    }

    // Every page of the sources' manual folder, compressed whole.
    // Software centres learn the commands from the metainfo; the manual page names the
    // interfaces a script may read.
    void everyInstalledCommandAndInterfaceIsNamed() {
        QFile metainfo(Staged("share/metainfo/" APP_ID ".metainfo.xml"));
        QVERIFY(metainfo.open(QIODevice::ReadOnly));
        const QString provided = QString::fromUtf8(metainfo.readAll());
        const QStringList commands =
            QDir(Staged("bin")).entryList({QStringLiteral("*")}, QDir::Files | QDir::Executable);
        int named = 0;
        for (const QString &command : commands) {
            if (command == QLatin1String("chooser_probe"))
                continue; // this suite's own, copied in
            QVERIFY2(provided.contains("<binary>" + command + "</binary>"), qPrintable(command));
            ++named;
        }
        QVERIFY(named >= 3);
        const QString page = QString::fromUtf8(Gunzipped(Staged("share/man/man1/ampelio.1.gz")));
        const QStringList interfaces =
            QDir(Staged("share/dbus-1/interfaces")).entryList(QDir::Files);
        QVERIFY(!interfaces.isEmpty());
        for (const QString &interface : interfaces)
            QVERIFY2(page.contains(interface), qPrintable(interface));
    }

    void everyManualPageIsInstalledCompressed() {
        const QStringList pages =
            QDir(SOURCE_DIR "/resources/man").entryList({QStringLiteral("*.1")}, QDir::Files);
        QVERIFY(pages.contains(QStringLiteral("ampelio.1")));
        for (const QString &page : pages) {
            const QByteArray source = Contents(SOURCE_DIR "/resources/man/" + page);
            QVERIFY(!source.isEmpty());
            QCOMPARE(Gunzipped(Staged("share/man/man1/" + page + ".gz")), source);
        }
        QCOMPARE(Gunzipped(Staged("share/doc/ampelio/changelog.gz")),
                 Contents(SOURCE_DIR "/resources/package/changelog"));
    }

    // A program's page describes each option its --help lists.
    void aManualPageNamesEveryOption_data() {
        QTest::addColumn<QString>("program");
        QTest::newRow("simulator") << "kv5270-sim";
        QTest::newRow("command line") << "ampelio-cli";
    }
    void aManualPageNamesEveryOption() {
        QFETCH(QString, program);
        QProcess help;
        help.start(Staged("bin/" + program), {QStringLiteral("--help")});
        QVERIFY(help.waitForFinished(30000));
        const QString options = QString::fromUtf8(help.readAllStandardOutput());
        const QString page =
            QString::fromUtf8(Gunzipped(Staged("share/man/man1/" + program + ".1.gz")));
        QVERIFY(!page.isEmpty());
        int named = 0;
        for (const QRegularExpressionMatch &option :
             QRegularExpression(QStringLiteral("--[a-z0-9-]+")).globalMatch(options)) {
            // In a page a dash is written \-; the option is set in bold (a .B, .BI or .BR line),
            // whole, not as the start of a longer one.
            QString written = option.captured(0);
            written.replace(QLatin1Char('-'), QStringLiteral("\\-"));
            const QRegularExpression described(QStringLiteral("^\\.B[IR]? .*") +
                                                   QRegularExpression::escape(written) +
                                                   QStringLiteral("(?![a-z0-9]|\\\\-)"),
                                               QRegularExpression::MultilineOption);
            QVERIFY2(described.match(page).hasMatch(), qPrintable(option.captured(0)));
            ++named;
        }
        QVERIFY(named > 1);
    }

    // The plot windows' library lies where the installed program opens it, in the package's own
    // folder off the system's search path, and opens.
    void theInstalledProgramFindsItsPlotLibrary() {
        const QString path = PlotLibraryPath(Staged("bin"));
        QVERIFY2(QFileInfo(path).isFile(), qPrintable(path));
        QVERIFY(QFileInfo(path).canonicalFilePath().startsWith(
            QFileInfo(Staged("lib")).canonicalFilePath() + "/"));
        QVERIFY(!QFileInfo(path).absolutePath().endsWith("/lib"));
        QString error;
        QVERIFY2(LoadPlotPlugin(path, &error), qPrintable(error));
    }

    void theInstalledProgramFindsItsGuide() {
        GuideOpener opener;
        QList<QUrl> opened;
        opener.openDocument = [&](const QUrl &url) {
            opened << url;
            return true;
        };
        qunsetenv("WinDir");
        opener.Open(Staged("bin"), QStringLiteral("Ampelio.htm"));
        QCOMPARE(opened, QList<QUrl>({QUrl::fromLocalFile(Staged("share/ampelio/Ampelio.htm"))}));
    }

    // The command is "ampelio", but the program keeps its name: started from a folder the user
    // cannot write, it finds a user's kept files and its peers find it where they always did. It
    // reads its parameters from the per-user data folder and writes them back there at exit,
    // takes its lock in the runtime folder, sees the list a run left in the recordings, serves
    // its D-Bus item under its name, and opens the device that ports.conf assigns to the port.
    // While the user has no parameters file yet, the site's defaults kept beside the program are
    // read instead, and left as they are.
    void anInstalledProgramFindsAUsersKeptFiles_data() {
        // Com3, delay 7, count 50, thresholds 5.5 and -2.5, both checked, "To stop".
        const QByteArray kept = "Ampelio - KV5270 multimeter control software\n"
                                "Title : Measurements parameters\n 2 \n7\n 50 \n5.5\n-2.5\n"
                                " 1 \n 1 \n 1 \n";
        // Com1, delay 3, count 10, thresholds 1 and -1, neither checked, "To mark".
        const QByteArray other = "Ampelio - KV5270 multimeter control software\n"
                                 "Title : Measurements parameters\n 0 \n3\n10\n1\n-1\n"
                                 " 0 \n 0 \n 0 \n";
        QTest::addColumn<bool>("xdgFolders");
        QTest::addColumn<QByteArray>("perUser"); // null: none yet
        QTest::addColumn<QByteArray>("site");    // beside the program; null: none
        QTest::newRow("home folder") << false << kept << QByteArray();
        QTest::newRow("XDG folders") << true << kept << QByteArray();
        QTest::newRow("a site's defaults, no file of the user's yet")
            << false << QByteArray() << kept;
        QTest::newRow("the user's own before the site's") << false << kept << other;
    }
    void anInstalledProgramFindsAUsersKeptFiles() {
        QFETCH(bool, xdgFolders);
        QFETCH(QByteArray, perUser);
        QFETCH(QByteArray, site);
        QTemporaryDir home;
        QTemporaryDir runtime;
        const QString dataHome = home.filePath(xdgFolders ? "data" : ".local/share");
        const QString configHome = home.filePath(xdgFolders ? "config" : ".config");
        const QString data = dataHome + "/Ampelio";
        const QString recordings = data + "/recordings";
        QVERIFY(QDir().mkpath(recordings));
        QVERIFY(QDir().mkpath(configHome + "/Ampelio"));

        // Every row reads Com3, delay 7, count 50, ...: written back at exit with CR LF and the
        // count as plain digits.
        QByteArray written = perUser.isNull() ? site : perUser;
        written.replace(" 50 ", "50").replace("\n", "\r\n");
        if (!perUser.isNull())
            QVERIFY(Write(data + "/KV5270.PAR", perUser));
        const QString sitePath = Staged("bin/KV5270.PAR");
        const auto removeSite = qScopeGuard([sitePath] { QFile::remove(sitePath); });
        if (!site.isNull())
            QVERIFY(Write(sitePath, site));

        // A list the last run left not stored, of no reading: the program drops it without
        // asking, so nothing waits for an answer.
        const QByteArray recording = "time,seconds,line,value,unit,reading,mark\r\n";
        const QString unstored = recordings + "/unstored-list";
        QVERIFY(Write(recordings + "/one-shots-2026-12-01.csv", recording));
        QVERIFY(Write(unstored,
                      "one-shots-2026-12-01.csv\t" + QByteArray::number(recording.size()) + "\n"));

        Kv5270Simulator simulator;
        simulator.SetPacing(false);
        QVERIFY2(simulator.Start(), qPrintable(simulator.ErrorString()));
        QSettings ports(configHome + "/Ampelio/ports.conf", QSettings::IniFormat);
        ports.setValue("Ports/Com3", simulator.TerminalPath());
        ports.sync();
        QCOMPARE(ports.status(), QSettings::NoError);

        QStringList command{Staged("bin/ampelio")};
        if (geteuid() == 0) {
            command =
                QStringList{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"} +
                command;
            // The staged tree may be read, not written.
            QVERIFY(QFile::setPermissions(m_stage.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                              QFile::ExeOwner | QFile::ReadOther |
                                                              QFile::ExeOther));
            QVERIFY(GiveToNobody(home.path()));
            for (QDirIterator it(home.path(),
                                 QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                 QDirIterator::Subdirectories);
                 it.hasNext();)
                QVERIFY(GiveToNobody(it.next()));
            QVERIFY(GiveToNobody(runtime.path()));
            QVERIFY(GiveToNobody(simulator.TerminalPath()));
        } else {
            QVERIFY(QFile::setPermissions(Staged("bin"), QFile::ReadOwner | QFile::ExeOwner));
        }
        const QStringList before = QDir(Staged("bin")).entryList(QDir::AllEntries);

        PrivateBus bus;
        const QString address = bus.Start();
        QVERIFY(!address.isEmpty());
        QDBusConnection client = QDBusConnection::connectToBus(address, QTest::currentDataTag());
        QVERIFY2(client.isConnected(), qPrintable(client.lastError().message()));

        QProcess program;
        QProcessEnvironment environment;
        environment.insert("DBUS_SESSION_BUS_ADDRESS", address);
        environment.insert("PATH", "/usr/bin:/bin");
        environment.insert("HOME", home.path());
        if (xdgFolders) {
            environment.insert("XDG_DATA_HOME", dataHome);
            environment.insert("XDG_CONFIG_HOME", configHome);
        }
        environment.insert("XDG_RUNTIME_DIR", runtime.path());
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(environment);
        program.start(command.first(), command.mid(1));
        QVERIFY(program.waitForStarted());
        // On the bus once its window and its handling of termination requests are in place.
        QTRY_VERIFY_WITH_TIMEOUT(
            client.interface()->isServiceRegistered(QStringLiteral("dde.Ampelio")).value(), 60000);
        QVERIFY(QFile::exists(runtime.filePath("Ampelio.lock")));
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(unstored), 30000);
        // The identity query goes out on the port shown, Com3: the device assigned to it.
        QDBusMessage poke = QDBusMessage::createMethodCall(
            QStringLiteral("dde.Ampelio"), QStringLiteral("/KV5270"), QStringLiteral("dde.Topic"),
            QStringLiteral("PokeRequest"));
        poke.setArguments({QStringLiteral("ZoneDDE"), QStringLiteral("KV5270 I?")});
        const QDBusMessage reply = client.call(poke, QDBus::Block, 60000);
        QCOMPARE(reply.arguments().value(0).toString(),
                 simulator.Panel().Execute(QStringLiteral("I?")));
        // A termination request runs the exit sequence, which writes the parameters back.
        program.terminate();
        QVERIFY(program.waitForFinished(60000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);

        QCOMPARE(Contents(data + "/KV5270.PAR"), written);
        QCOMPARE(QDir(Staged("bin")).entryList(QDir::AllEntries), before);
        if (!site.isNull())
            QCOMPARE(Contents(sitePath), site);
        QVERIFY(UnlockProgramFolder());
        QDBusConnection::disconnectFromBus(QTest::currentDataTag());
    }

    // The installed program's chooser opens where a user finds the stored list again, not in
    // the hidden data folder; so does the CSV export, with a name of its own. Without a data
    // folder (none can be made) it opens on the home folder, not on no folder at all.
    void theChooserOfAnInstalledProgramOpensOnTheDocuments_data() {
        QTest::addColumn<bool>("documents");
        QTest::addColumn<bool>("dataFolderWritable");
        QTest::newRow("documents folder") << true << true;
        QTest::newRow("no documents folder") << false << true;
        QTest::newRow("no data folder either") << false << false;
    }
    void theChooserOfAnInstalledProgramOpensOnTheDocuments() {
        QFETCH(bool, documents);
        QFETCH(bool, dataFolderWritable);
        QTemporaryDir home;
        QTemporaryDir runtime;
        QVERIFY(QDir(home.path()).mkdir(".local"));
        if (documents)
            QVERIFY(QDir(home.path()).mkdir("Documents"));
        QStringList owned{home.path(), runtime.path()};
        if (documents)
            owned << home.filePath("Documents");
        if (dataFolderWritable)
            owned << home.filePath(".local");
        else
            QVERIFY(QFile::setPermissions(home.filePath(".local"),
                                          QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                              QFile::ExeOther));
        const QStringList command = AsOrdinaryUser(Staged("bin/chooser_probe"), owned);
        QVERIFY(!command.isEmpty());

        QProcess probe;
        QProcessEnvironment environment;
        environment.insert("PATH", "/usr/bin:/bin");
        environment.insert("HOME", home.path());
        environment.insert("XDG_RUNTIME_DIR", runtime.path());
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        probe.setProcessEnvironment(environment);
        probe.start(command.first(), command.mid(1));
        QVERIFY(probe.waitForFinished(60000));
        QVERIFY(UnlockProgramFolder());
        const QStringList lines = QString::fromUtf8(probe.readAllStandardOutput()).split('\n');
        QVERIFY2(probe.exitCode() == 0 && lines.size() >= 2, probe.readAllStandardError());

        const QString expected = documents ? home.filePath("Documents") : home.path();
        QCOMPARE(lines.at(0), expected);
        QVERIFY2(QRegularExpression("^" + QRegularExpression::escape(expected) +
                                    "/measurements-\\d{4}-\\d\\d-\\d\\d-\\d{6}\\.csv$")
                     .match(lines.at(1))
                     .hasMatch(),
                 qPrintable(lines.at(1)));
        QCOMPARE(QFileInfo::exists(home.filePath(".local/share/Ampelio")), dataFolderWritable);
    }

    // The user unit starts the installed command line on the device its instance names, and
    // passes systemd's own check where systemd is at hand (an install of its own, so that the
    // program it names is where it says).
    void theUserUnitServesItsInstance() {
        const QString unit = QString::fromUtf8(
            Contents(Staged(QStringLiteral("lib/systemd/user/ampelio-serve@.service"))));
        QVERIFY(unit.contains(QStringLiteral(
            "\nExecStart=/usr/bin/ampelio-cli --port %f serve $AMPELIO_SERVE_OPTIONS\n")));
        const QString analyze = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
        const QString escape = QStandardPaths::findExecutable(QStringLiteral("systemd-escape"));
        if (analyze.isEmpty() || escape.isEmpty())
            QSKIP("systemd is not installed");

        QProcess escaping;
        escaping.start(escape, {QStringLiteral("--path"),
                                QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_"
                                               "A10K3XYZ-if00-port0")});
        QVERIFY(escaping.waitForFinished(30000));
        const QString instance = QString::fromUtf8(escaping.readAllStandardOutput()).trimmed();
        QCOMPARE(instance, QStringLiteral(
                               "dev-serial-by\\x2did-usb\\x2dFTDI_FT232R_USB_UART_A10K3XYZ\\x2dif00"
                               "\\x2dport0"));

        QTemporaryDir prefix;
        QVERIFY(prefix.isValid());
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(CMAKE_COMMAND, {"--install", BUILD_DIR, "--prefix", prefix.path()});
        QVERIFY(install.waitForFinished(120000));
        QVERIFY2(install.exitCode() == 0, install.readAll().constData());
        const QString installed = prefix.filePath(QStringLiteral("lib/systemd/user/"));
        QVERIFY(QFileInfo(prefix.filePath(QStringLiteral("bin/ampelio-cli"))).isExecutable());
        QVERIFY(Contents(installed + "ampelio-serve@.service")
                    .contains("\nExecStart=" + QFile::encodeName(prefix.path()) +
                              "/bin/ampelio-cli --port %f serve"));

        // The user's manager is not needed, only a runtime folder of the user's own.
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        QProcess verify;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        // The page that the unit's documentation names, where it was installed.
        environment.insert(QStringLiteral("MANPATH"), prefix.filePath(QStringLiteral("share/man")));
        verify.setProcessEnvironment(environment);
        const bool man = !QStandardPaths::findExecutable(QStringLiteral("man")).isEmpty();
        verify.start(analyze, {QStringLiteral("--user"), QStringLiteral("verify"),
                               man ? QStringLiteral("--man=yes") : QStringLiteral("--man=no"),
                               installed + "ampelio-serve@" + instance + ".service"});
        QVERIFY(verify.waitForFinished(60000));
        const QString said =
            QString::fromUtf8(verify.readAllStandardError() + verify.readAllStandardOutput());
        QVERIFY2(verify.exitStatus() == QProcess::NormalExit && verify.exitCode() == 0,
                 qPrintable(said));
        QVERIFY2(!said.contains(QStringLiteral("ampelio-serve")), qPrintable(said));
    }
};

QTEST_GUILESS_MAIN(TestStagedInstall)
#include "tst_stagedinstall.moc"

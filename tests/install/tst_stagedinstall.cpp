// A staged install (DESTDIR) of the build: the programs, the guide, the desktop entry, its icon
// and the metainfo land in the folders an installed program and the desktop look in.
#include "GuideOpener.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

class TestStagedInstall : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_stage;
    QString m_prefix;

    QString Staged(const QString &path) const { return m_prefix + QLatin1Char('/') + path; }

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
    }

    void everyFileIsInstalled_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("executable");
        QTest::newRow("program") << "bin/Ampelio" << true;
        QTest::newRow("simulator") << "bin/kv5270-sim" << true;
        QTest::newRow("command line") << "bin/ampelio-cli" << true;
        QTest::newRow("command line's manual page") << "share/man/man1/ampelio-cli.1" << false;
        QTest::newRow("guide") << "share/ampelio/Ampelio.htm" << false;
        QTest::newRow("guide picture") << "share/ampelio/plot-window.png" << false;
        QTest::newRow("topic interface") << "share/dbus-1/interfaces/dde.Topic.xml" << false;
        QTest::newRow("application interface")
            << "share/dbus-1/interfaces/dde.Application.xml" << false;
        QTest::newRow("typed interface")
            << "share/dbus-1/interfaces/org.ampelio.Instrument1.xml" << false;
        QTest::newRow("desktop entry") << "share/applications/" APP_ID ".desktop" << false;
        QTest::newRow("metainfo") << "share/metainfo/" APP_ID ".metainfo.xml" << false;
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

    // Started from a folder the user cannot write, the installed program reads its parameters
    // file from the per-user data folder and writes it back there at exit; its own folder
    // stays as it was.
    void anInstalledProgramKeepsItsFilesPerUser() {
        QTemporaryDir home;
        QTemporaryDir runtime;
        const QString data = home.filePath(".local/share/Ampelio");
        QVERIFY(QDir().mkpath(data));
        // Com3, delay 7, count 50, thresholds 5.5 and -2.5, both checked, "To stop"; written
        // back at exit with CR LF and the count as plain digits.
        const QByteArray kept = "Ampelio - KV5270 multimeter control software\n"
                                "Title : Measurements parameters\n 2 \n7\n 50 \n5.5\n-2.5\n"
                                " 1 \n 1 \n 1 \n";
        QByteArray written = kept;
        written.replace(" 50 ", "50").replace("\n", "\r\n");
        QFile file(data + "/KV5270.PAR");
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(kept), kept.size());
        file.close();

        QStringList command{Staged("bin/Ampelio")};
        if (geteuid() == 0) {
            // Root may write anywhere: the program runs as an ordinary user, who may read the
            // staged tree but not write its folders.
            command =
                QStringList{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"} +
                command;
            QVERIFY(QFile::setPermissions(m_stage.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                              QFile::ExeOwner | QFile::ReadOther |
                                                              QFile::ExeOther));
            for (const QString &path :
                 {home.path(), home.filePath(".local"), home.filePath(".local/share"), data,
                  data + "/KV5270.PAR", runtime.path()})
                QCOMPARE(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
        } else {
            QVERIFY(QFile::setPermissions(Staged("bin"), QFile::ReadOwner | QFile::ExeOwner));
        }
        const QStringList before = QDir(Staged("bin")).entryList(QDir::AllEntries);

        QProcess program;
        QProcessEnvironment environment;
        environment.insert("PATH", "/usr/bin:/bin");
        environment.insert("HOME", home.path());
        environment.insert("XDG_RUNTIME_DIR", runtime.path());
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(environment);
        program.start(command.first(), command.mid(1));
        QVERIFY(program.waitForStarted());
        // Without a session bus the program says so once its window and its handling of
        // termination requests are in place; such a request then runs the exit sequence, which
        // writes the parameters back.
        QByteArray errors;
        QTRY_VERIFY_WITH_TIMEOUT(
            (errors += program.readAllStandardError()).contains("cannot reach the instrument"),
            30000);
        program.terminate();
        QVERIFY(program.waitForFinished(60000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);

        QFile parameters(data + "/KV5270.PAR");
        QVERIFY(parameters.open(QIODevice::ReadOnly));
        QCOMPARE(parameters.readAll(), written);
        QCOMPARE(QDir(Staged("bin")).entryList(QDir::AllEntries), before);
        QVERIFY(QFile::setPermissions(Staged("bin"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
};

QTEST_GUILESS_MAIN(TestStagedInstall)
#include "tst_stagedinstall.moc"

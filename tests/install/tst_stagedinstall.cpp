// A staged install (DESTDIR) of the build: the programs, the guide, the desktop entry, its icon
// and the metainfo land in the folders an installed program and the desktop look in.
#include "GuideOpener.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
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
    bool UnlockProgramFolder() const {
        return QFile::setPermissions(Staged("bin"),
                                     QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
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
        // Beside the installed program, so that it takes the program's folder for its own.
        QVERIFY(QFile::copy(CHOOSER_PROBE, Staged("bin/chooser_probe")));
    }

    void everyFileIsInstalled_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("executable");
        QTest::newRow("program") << "bin/Ampelio" << true;
        QTest::newRow("simulator") << "bin/kv5270-sim" << true;
        QTest::newRow("guide") << "share/ampelio/Ampelio.htm" << false;
        QTest::newRow("guide picture") << "share/ampelio/plot-window.png" << false;
        QTest::newRow("topic interface") << "share/dbus-1/interfaces/dde.Topic.xml" << false;
        QTest::newRow("application interface")
            << "share/dbus-1/interfaces/dde.Application.xml" << false;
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

        const QStringList command =
            AsOrdinaryUser(Staged("bin/Ampelio"),
                           {home.path(), home.filePath(".local"), home.filePath(".local/share"),
                            data, data + "/KV5270.PAR", runtime.path()});
        QVERIFY(!command.isEmpty());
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
        QVERIFY(UnlockProgramFolder());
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
};

QTEST_GUILESS_MAIN(TestStagedInstall)
#include "tst_stagedinstall.moc"

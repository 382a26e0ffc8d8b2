// A staged install (DESTDIR) of the build: the programs, the guide, the desktop entry, its icon
// and the metainfo land in the folders an installed program and the desktop look in.
#include "GuideOpener.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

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
        QTest::newRow("guide") << "share/ampelio/Ampelio.htm" << false;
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
};

QTEST_GUILESS_MAIN(TestStagedInstall)
#include "tst_stagedinstall.moc"

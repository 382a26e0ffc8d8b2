// The Guide button's opener: the starter under "WinDir" when it exists, else the desktop's
// viewer; silent in every case.
#include "GuideOpener.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestGuideOpener : public QObject {
    Q_OBJECT

private:
    QList<QUrl> m_opened;
    GuideOpener m_opener;

    static void Write(const QString &path, const QByteArray &content) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

private slots:
    void init() {
        m_opened.clear();
        m_opener.openDocument = [this](const QUrl &url) {
            m_opened << url;
            return true;
        };
        qunsetenv("WinDir");
    }

    void withoutWinDirTheViewerOpensTheGuide_data() {
        QTest::addColumn<bool>("setWinDir");
        QTest::newRow("no WinDir") << false;
        QTest::newRow("WinDir without starter") << true;
    }
    void withoutWinDirTheViewerOpensTheGuide() {
        QFETCH(bool, setWinDir);
        QTemporaryDir program;
        QTemporaryDir windows;
        Write(program.filePath("Ampelio.htm"), "<html></html>");
        if (setWinDir)
            qputenv("WinDir", windows.path().toLocal8Bit());
        m_opener.Open(program.path(), QStringLiteral("Ampelio.htm"));
        QCOMPARE(m_opened, QList<QUrl>({QUrl::fromLocalFile(program.filePath("Ampelio.htm"))}));
    }

    // An installed program keeps its guide in <prefix>/share/ampelio; one beside the executable
    // still wins.
    void anInstalledProgramFindsItsGuideInItsDataFolder_data() {
        QTest::addColumn<bool>("besideToo");
        QTest::newRow("installed only") << false;
        QTest::newRow("beside the executable too") << true;
    }
    void anInstalledProgramFindsItsGuideInItsDataFolder() {
        QFETCH(bool, besideToo);
        QTemporaryDir prefix;
        QVERIFY(QDir(prefix.path()).mkpath("bin") && QDir(prefix.path()).mkpath("share/ampelio"));
        Write(prefix.filePath("share/ampelio/Ampelio.htm"), "<html></html>");
        if (besideToo)
            Write(prefix.filePath("bin/Ampelio.htm"), "<html></html>");
        m_opener.Open(prefix.filePath("bin"), QStringLiteral("Ampelio.htm"));
        const QString expected =
            prefix.filePath(besideToo ? "bin/Ampelio.htm" : "share/ampelio/Ampelio.htm");
        QCOMPARE(m_opened, QList<QUrl>({QUrl::fromLocalFile(expected)}));
    }

    void aMissingGuideOpensNothing() {
        QTemporaryDir program;
        m_opener.Open(program.path(), QStringLiteral("Ampelio.htm"));
        m_opener.Open(program.filePath("no such folder"), QStringLiteral("Ampelio.htm"));
        QVERIFY(m_opened.isEmpty());
    }

    void theStarterRunsInTheProgramFolder() {
        QTemporaryDir program;
        QTemporaryDir windows;
        Write(program.filePath("Ampelio.htm"), "<html></html>");
        QVERIFY(QDir(windows.path()).mkdir("Command"));
        const QString marker = windows.filePath("marker");
        const QString starter = windows.filePath("Command/Start.exe");
        Write(starter, "#!/bin/sh\nprintf '%s|%s|%s' \"$(pwd)\" \"$1\" \"$2\" > \"" +
                           marker.toLocal8Bit() + ".tmp\"\nmv \"" + marker.toLocal8Bit() +
                           ".tmp\" \"" + marker.toLocal8Bit() + "\"\n");
        QVERIFY(
            QFile::setPermissions(starter, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("WinDir", windows.path().toLocal8Bit());
        const QString before = QDir::currentPath();

        m_opener.Open(program.path(), QStringLiteral("Ampelio.htm"));

        QCOMPARE(QDir::currentPath(), before);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 20000);
        QFile result(marker);
        QVERIFY(result.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromLocal8Bit(result.readAll()),
                 QDir(program.path()).canonicalPath() + "|/r|Ampelio.htm");
        QVERIFY(m_opened.isEmpty());
    }

    void aStarterThatCannotRunFallsBackToTheViewer() {
        QTemporaryDir program;
        QTemporaryDir windows;
        Write(program.filePath("Ampelio.htm"), "<html></html>");
        QVERIFY(QDir(windows.path()).mkdir("Command"));
        const QString starter = windows.filePath("Command/Start.exe");
        Write(starter, "not a program");
        QVERIFY(QFile::setPermissions(starter, QFile::ReadOwner | QFile::WriteOwner));
        qputenv("WinDir", windows.path().toLocal8Bit());
        m_opener.Open(program.path(), QStringLiteral("Ampelio.htm"));
        QCOMPARE(m_opened, QList<QUrl>({QUrl::fromLocalFile(program.filePath("Ampelio.htm"))}));
    }
};

QTEST_MAIN(TestGuideOpener)
#include "tst_guideopener.moc"

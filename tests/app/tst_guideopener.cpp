// The Guide button's opener: the starter under "WinDir" when it exists, else the desktop's
// viewer, else the program's own window; silent in every case.
#include "app/guide/GuideOpener.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

// Each test replaces the opener's openDocument with a recorder. The desktop's viewer is therefore
// never really started, and m_opened lists every document the opener would have shown.
class TestGuideOpener : public QObject {
    Q_OBJECT

private:
    // Holds the URLs passed to the recording openDocument, in call order. init empties it before
    // every test and every data row.
    QList<QUrl> m_opened;
    // Shared by the tests that need no parent window. The window test builds its own opener with a
    // parent widget so it can check who owns the guide window.
    GuideOpener m_opener;

    // Creates or truncates the file at path, then writes content into it. QVERIFY records a file
    // that cannot be opened as a test failure.
    static void Write(const QString &path, const QByteArray &content) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // A program on a PATH of its own: a shell script that prints output.
    static void WriteTool(const QString &path, const QByteArray &output) {
        // The output is placed inside single quotes as printf's format, so printf itself turns
        // escapes into characters. For example, a row written in C++ as "x\\n" reaches the script
        // as x followed by backslash-n, which printf prints as x and a newline.
        Write(path, "#!/bin/sh\nprintf '" + output + "'\n");
        // Gives the owner read, write and execute. Without the execute bit the script could not be
        // run as a program found on PATH.
        QVERIFY(
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

private slots:
    // Runs before every test function and every data row. Recordings and a WinDir value left
    // behind by one row therefore never reach the next one.
    void init() {
        m_opened.clear();
        // Returning true reports the document as shown, so the opener stops at the viewer and does
        // not go on to its own window.
        m_opener.openDocument = [this](const QUrl &url) {
            m_opened << url;
            return true;
        };
        // Several tests set WinDir. Clearing it here leaves no starter in play unless a test sets
        // the variable again.
        qunsetenv("WinDir");
    }

    // Two rows that must both end at the viewer: one with WinDir unset, and one with WinDir naming
    // an empty folder that has no Command/Start.exe inside.
    void withoutWinDirTheViewerOpensTheGuide_data() {
        QTest::addColumn<bool>("setWinDir");
        QTest::newRow("no WinDir") << false;
        QTest::newRow("WinDir without starter") << true;
    }
    void withoutWinDirTheViewerOpensTheGuide() {
        QFETCH(bool, setWinDir);
        // Both temporary folders are removed when they go out of scope at the end of the row.
        QTemporaryDir program;
        QTemporaryDir windows;
        Write(program.filePath("Ampelio.htm"), "<html></html>");
        if (setWinDir)
            qputenv("WinDir", windows.path().toLocal8Bit());
        // Open takes the program's folder and the guide's file name. The expected result is
        // exactly one call, carrying the guide's full path as a local file URL.
        m_opener.Open(program.path(), QStringLiteral("Ampelio.htm"));
        QCOMPARE(m_opened, QList<QUrl>({QUrl::fromLocalFile(program.filePath("Ampelio.htm"))}));
    }

    // An installed program keeps its guide in <prefix>/share/ampelio; one beside the executable
    // still wins.
    void anInstalledProgramFindsItsGuideInItsDataFolder_data() {
        // With besideToo set, a copy next to the executable must be chosen over the copy in the
        // data folder.
        QTest::addColumn<bool>("besideToo");
        QTest::newRow("installed only") << false;
        QTest::newRow("beside the executable too") << true;
    }
    void anInstalledProgramFindsItsGuideInItsDataFolder() {
        QFETCH(bool, besideToo);
        QTemporaryDir prefix;
        // Builds prefix/bin and prefix/share/ampelio. Open is given only prefix/bin, so the
        // installed guide must be found in bin's sibling folder share/ampelio.
        QVERIFY(QDir(prefix.path()).mkpath("bin") && QDir(prefix.path()).mkpath("share/ampelio"));
        Write(prefix.filePath("share/ampelio/Ampelio.htm"), "<html></html>");
        if (besideToo)
            Write(prefix.filePath("bin/Ampelio.htm"), "<html></html>");
        m_opener.Open(prefix.filePath("bin"), QStringLiteral("Ampelio.htm"));
        const QString expected =
            prefix.filePath(besideToo ? "bin/Ampelio.htm" : "share/ampelio/Ampelio.htm");
        QCOMPARE(m_opened, QList<QUrl>({QUrl::fromLocalFile(expected)}));
    }

    // Two cases must reach openDocument with nothing: an empty program folder, and a program
    // folder that does not exist at all.
    void aMissingGuideOpensNothing() {
        QTemporaryDir program;
        m_opener.Open(program.path(), QStringLiteral("Ampelio.htm"));
        m_opener.Open(program.filePath("no such folder"), QStringLiteral("Ampelio.htm"));
        QVERIFY(m_opened.isEmpty());
    }

    // xdg-open reports success as soon as it starts, whether or not something shows the file.
    void aViewerIsThereOnlyWhenTheDesktopNamesOne_data() {
        // xdgOpen decides whether a fake xdg-open is placed on PATH. defaultViewer is what the
        // fake xdg-mime prints. viewer is the result DesktopOpensHtml must give.
        QTest::addColumn<bool>("xdgOpen");
        QTest::addColumn<QByteArray>("defaultViewer");
        QTest::addColumn<bool>("viewer");
        // Here xdg-mime does name a viewer, yet without xdg-open on PATH nothing may count as
        // found.
        QTest::newRow("no xdg-open") << false << QByteArray("firefox-esr.desktop\\n") << false;
        // An empty byte array makes the fake xdg-mime print nothing, and that must count as having
        // no default viewer.
        QTest::newRow("no default viewer") << true << QByteArray() << false;
        QTest::newRow("a default viewer") << true << QByteArray("firefox-esr.desktop\\n") << true;
    }
    void aViewerIsThereOnlyWhenTheDesktopNamesOne() {
        QFETCH(bool, xdgOpen);
        QFETCH(QByteArray, defaultViewer);
        QFETCH(bool, viewer);
        QTemporaryDir tools;
        // The fake xdg-open prints nothing; only its presence on PATH matters.
        if (xdgOpen)
            WriteTool(tools.filePath("xdg-open"), "");
        WriteTool(tools.filePath("xdg-mime"), defaultViewer);
        const QByteArray path = qgetenv("PATH");
        // PATH holds only the tools folder, so no real xdg-open or xdg-mime can answer. It is
        // restored before the comparison, so a failing QCOMPARE cannot leave PATH changed for
        // later tests.
        qputenv("PATH", QFile::encodeName(tools.path()));
        // The check is called directly rather than through Open, so only the desktop check is
        // under test.
        const bool found = DesktopOpensHtml();
        qputenv("PATH", path);
        QCOMPARE(found, viewer);
    }

    // Without a viewer the guide shows in a window of the program's own; a second click brings
    // the same window back.
    void withoutAViewerTheGuideOpensInTheProgramsWindow() {
        QTemporaryDir program;
        QTemporaryDir emptyPath;
        Write(program.filePath("Ampelio.htm"),
              "<html><body><h1>Ampelio</h1><p>Reading the KV5270.</p></body></html>");
        const QByteArray path = qgetenv("PATH");
        // The empty folder leaves no xdg-open or xdg-mime to find. No viewer is reported, and Open
        // has to fall back to the program's own window.
        qputenv("PATH", QFile::encodeName(emptyPath.path()));
        QWidget mainWindow;
        // mainWindow is passed as the parent so the test can check that the guide window belongs
        // to it.
        GuideOpener opener(&mainWindow);
        opener.Open(program.path(), QStringLiteral("Ampelio.htm"));
        qputenv("PATH", path);

        // The QPointer becomes null once the window is deleted; the last QTRY_VERIFY relies on
        // that.
        QPointer<GuideWindow> window = opener.Window();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("Ampelio - Guide"));
        // The page's text must actually be rendered into the window, not just loaded.
        QVERIFY(window->toPlainText().contains(QStringLiteral("Reading the KV5270.")));
        QCOMPARE(window->parentWidget(), &mainWindow);
        // This openDocument reports failure. The second Open must still return the window it
        // already made rather than build a new one.
        opener.openDocument = [](const QUrl &) { return false; };
        opener.Open(program.path(), QStringLiteral("Ampelio.htm"));
        QCOMPARE(opener.Window(), window.data());
        // QTRY_VERIFY keeps processing events until the pointer is null, because deletion may
        // happen after close returns.
        window->close();
        QTRY_VERIFY(!window);
    }

    void theStarterRunsInTheProgramFolder() {
        QTemporaryDir program;
        QTemporaryDir windows;
        Write(program.filePath("Ampelio.htm"), "<html></html>");
        QVERIFY(QDir(windows.path()).mkdir("Command"));
        const QString marker = windows.filePath("marker");
        const QString starter = windows.filePath("Command/Start.exe");
        // The fake starter writes its working folder and its first two arguments, joined by "|",
        // into a .tmp file. It then moves that file onto the marker, so the marker only appears
        // once it is complete.
        Write(starter, "#!/bin/sh\nprintf '%s|%s|%s' \"$(pwd)\" \"$1\" \"$2\" > \"" +
                           marker.toLocal8Bit() + ".tmp\"\nmv \"" + marker.toLocal8Bit() +
                           ".tmp\" \"" + marker.toLocal8Bit() + "\"\n");
        QVERIFY(
            QFile::setPermissions(starter, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("WinDir", windows.path().toLocal8Bit());
        // Open must start the starter in the program folder without changing this process's own
        // current folder.
        const QString before = QDir::currentPath();

        m_opener.Open(program.path(), QStringLiteral("Ampelio.htm"));

        QCOMPARE(QDir::currentPath(), before);
        // The starter runs as a separate process, so the test waits up to 20 s for the marker
        // instead of expecting it as soon as Open returns.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 20000);
        QFile result(marker);
        QVERIFY(result.open(QIODevice::ReadOnly));
        // The folder is compared in canonical form. "/r" must arrive as the first argument and the
        // guide's file name as the second.
        QCOMPARE(QString::fromLocal8Bit(result.readAll()),
                 QDir(program.path()).canonicalPath() + "|/r|Ampelio.htm");
        // Once the starter has been started, the viewer is not asked as well.
        QVERIFY(m_opened.isEmpty());
    }

    void aStarterThatCannotRunFallsBackToTheViewer() {
        QTemporaryDir program;
        QTemporaryDir windows;
        Write(program.filePath("Ampelio.htm"), "<html></html>");
        QVERIFY(QDir(windows.path()).mkdir("Command"));
        const QString starter = windows.filePath("Command/Start.exe");
        // Neither a script header nor a program, and with no execute bit it cannot be started at
        // all.
        Write(starter, "not a program");
        QVERIFY(QFile::setPermissions(starter, QFile::ReadOwner | QFile::WriteOwner));
        qputenv("WinDir", windows.path().toLocal8Bit());
        m_opener.Open(program.path(), QStringLiteral("Ampelio.htm"));
        // A starter that fails to start must fall through to openDocument with the guide's local
        // path.
        QCOMPARE(m_opened, QList<QUrl>({QUrl::fromLocalFile(program.filePath("Ampelio.htm"))}));
    }
};

QTEST_MAIN(TestGuideOpener)
#include "tst_guideopener.moc"

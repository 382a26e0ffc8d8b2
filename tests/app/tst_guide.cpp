// The guide as a new user meets it: readable in the program's own window under any theme, its
// picture within the window, its contents leading to their sections, every command of the
// three programs that it shows running as written, and the lab's example files shown as they are
// installed.
#include "DarkPalette.h"
#include "ProgramProcess.h"
#include "app/guide/GuideWindow.h"
#include "common/ReadableColours.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QtTest>

#include <algorithm>
#include <csignal>

namespace {

const QString GuidePath = QStringLiteral(AMPELIO_RESOURCES "/Ampelio.htm");

QString GuideText() {
    QFile file(GuidePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QString Unescaped(QString html) {
    html.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    return html.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

// The lines of a file or a shown block that do something: neither blank nor comments, their
// indentation kept.
QStringList WorkingLines(const QString &text) {
    static const QRegularExpression trailing(QStringLiteral("\\s+$"));
    QStringList lines;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line.remove(trailing);
        if (!line.trimmed().isEmpty() && !line.trimmed().startsWith(QLatin1Char('#')))
            lines << line;
    }
    return lines;
}

// The colour a fragment's text is drawn in and the one behind it: the format's own where the
// guide sets one, else the theme's.
struct Drawn {
    QColor text;
    QColor background;
};

Drawn ColoursOf(const QTextBlock &block, const QTextFragment &fragment, const QPalette &palette) {
    const QTextCharFormat format = fragment.charFormat();
    Drawn drawn{palette.color(QPalette::Text), palette.color(QPalette::Base)};
    if (block.blockFormat().background().style() != Qt::NoBrush)
        drawn.background = block.blockFormat().background().color();
    if (format.background().style() != Qt::NoBrush)
        drawn.background = format.background().color();
    if (format.foreground().style() != Qt::NoBrush)
        drawn.text = format.foreground().color();
    else if (format.isAnchor())
        drawn.text = palette.color(QPalette::Link);
    return drawn;
}

const QStringList Programs = {QStringLiteral("ampelio"), QStringLiteral("ampelio-cli"),
                              QStringLiteral("kv5270-sim")};

// The program a command line runs, past the variables set before it: empty for none of ours.
QString ProgramOf(const QString &line) {
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &word : words) {
        if (word.contains(QLatin1Char('=')))
            continue;
        // Named as the user may mistype it: "Ampelio" is not found, and must fail as such.
        const QString name = word.section(QLatin1Char('/'), -1);
        return Programs.contains(name.toLower()) ? name : QString();
    }
    return {};
}

// A synopsis ("ampelio-cli read [--json]") as the commands a user would type from it: without
// its optional parts, and with all of them, the first of each set of alternatives, and a value
// for each placeholder.
QStringList CommandsOf(const QString &synopsis) {
    static const QRegularExpression optional(QStringLiteral("\\s*\\[([^\\]]*)\\]"));
    QString bare = synopsis;
    bare.remove(optional);
    QString full = synopsis;
    QRegularExpressionMatch match;
    while ((match = optional.match(full)).hasMatch()) {
        const QString first = match.captured(1).section(QLatin1Char('|'), 0, 0).trimmed();
        full.replace(match.capturedStart(), match.capturedLength(), QLatin1Char(' ') + first);
    }
    const QList<std::pair<QString, QString>> values = {
        {QStringLiteral("S"), QStringLiteral("0.2")},
        {QStringLiteral("N"), QStringLiteral("2")},
        {QStringLiteral("V"), QStringLiteral("1")},
        {QStringLiteral("FILE"), QStringLiteral("synopsis.csv")},
        {QStringLiteral("CMD"), QStringLiteral("'F?'")}};
    QStringList commands;
    for (QString command : {bare, full}) {
        for (const auto &[placeholder, value] : values)
            command.replace(QRegularExpression(QStringLiteral("(?<=\\s)") + placeholder +
                                               QStringLiteral("(?=\\s|$)")),
                            value);
        commands << command.simplified();
    }
    commands.removeDuplicates();
    return commands;
}

} // namespace

class TestGuide : public QObject {
    Q_OBJECT

    QString m_terminal;
    QProcess m_simulator;
    // The window program as installed for a user: its copy with the usual parameters file.
    QTemporaryDir m_programFolder;

    // Runs command as a shell runs what the user pasted, in a folder of its own that stands for
    // the home folder too, with the programs just built first on the path and the simulator
    // standing for the instrument wherever the guide names a device. A command that serves until
    // it is stopped has to show it works (a line of output, a row in a file, or the window's name
    // on the bus) and then end cleanly on a termination request.
    void Run(QString command) {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        command.replace(QStringLiteral("/usr/bin/"), QString());
        command.replace(QStringLiteral("/dev/pts/5"), m_terminal);
        command.replace(QRegularExpression(QStringLiteral("/dev/serial/by-id/\\S+")), m_terminal);
        command.replace(QStringLiteral("%h"), home.path());
        QProcess shell;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PATH"), m_programFolder.path() +
                                                       QStringLiteral(":" PROGRAM_FOLDERS ":") +
                                                       environment.value(QStringLiteral("PATH")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
        // A new user's home: no settings, no recordings of an earlier run to offer back.
        environment.insert(QStringLiteral("HOME"), home.path());
        for (const char *variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"})
            environment.remove(QString::fromLatin1(variable));
        // Com1, the command line's default port, is the simulator too.
        environment.insert(QStringLiteral("AMPELIO_COM1"), m_terminal);
        shell.setProcessEnvironment(environment);
        shell.setWorkingDirectory(home.path());
        // The shell makes way for the program, which is then the one asked to end; variables
        // set before it on the line are exported first, as the line sets them for it.
        static const QRegularExpression assignments(QStringLiteral("^((?:\\w+=\\S*\\s+)*)"));
        const QRegularExpressionMatch leading = assignments.match(command);
        const QString exports =
            leading.capturedLength() > 0
                ? QStringLiteral("export ") + leading.captured(1) + QStringLiteral("; ")
                : QString();
        shell.start(QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"),
                     exports + QStringLiteral("exec ") + command.mid(leading.capturedLength())});
        QVERIFY2(shell.waitForStarted(), qPrintable(command));
        QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
        const auto windowOnBus = [&] {
            return bus && bus->isServiceRegistered(QStringLiteral("dde.Ampelio")).value();
        };
        const auto rowWritten = [&] {
            const QStringList files = QDir(home.path()).entryList(QDir::Files);
            return std::any_of(files.begin(), files.end(), [&](const QString &name) {
                QFile file(home.filePath(name));
                return file.open(QIODevice::ReadOnly) && file.readAll().count('\n') >= 2;
            });
        };
        QTRY_VERIFY2_WITH_TIMEOUT(shell.state() == QProcess::NotRunning ||
                                      shell.bytesAvailable() > 0 || windowOnBus() || rowWritten(),
                                  qPrintable(command), 30000);
        if (shell.state() != QProcess::NotRunning) {
            ::kill(pid_t(shell.processId()), SIGTERM);
            QVERIFY2(shell.waitForFinished(30000), qPrintable(command));
        }
        QVERIFY2(shell.exitStatus() == QProcess::NormalExit && shell.exitCode() == 0,
                 qPrintable(command + QStringLiteral(": exit ") +
                            QString::number(shell.exitCode()) + QLatin1Char(' ') +
                            QString::fromLocal8Bit(shell.readAllStandardError())));
        QTRY_VERIFY(!windowOnBus());
    }

private slots:
    void initTestCase() {
        QVERIFY(!GuideText().isEmpty());
        QVERIFY(!ProgramProcess::Copy(m_programFolder).isEmpty());
    }

    void everyColourComesWithTheColourBehindIt() {
        const QString text = GuideText();
        const QString style =
            text.section(QStringLiteral("<style>"), 1).section(QStringLiteral("</style>"), 0, 0);
        static const QRegularExpression rule(QStringLiteral("([^{}]+)\\{([^}]*)\\}"));
        int rules = 0;
        for (const QRegularExpressionMatch &match : rule.globalMatch(style)) {
            const QString body = match.captured(2);
            const bool colour =
                body.contains(QRegularExpression(QStringLiteral("(^|[;\\s])color:")));
            const bool background = body.contains(QStringLiteral("background"));
            QVERIFY2(colour == background, qPrintable(match.captured(1).trimmed()));
            ++rules;
        }
        QVERIFY(rules > 0);
    }

    void readableUnderAnyTheme_data() {
        QTest::addColumn<QPalette>("palette");
        QTest::newRow("light") << QPalette(Qt::black, Qt::white);
        QTest::newRow("dark") << DarkPalette();
    }
    void readableUnderAnyTheme() {
        QFETCH(QPalette, palette);
        // The theme's palette is the program's before the guide is read, as on a desktop.
        const QPalette before = QApplication::palette();
        QApplication::setPalette(palette);
        GuideWindow window(GuidePath);
        QApplication::setPalette(before);
        int checked = 0;
        for (QTextBlock block = window.document()->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (fragment.text().trimmed().isEmpty() || fragment.charFormat().isImageFormat())
                    continue;
                const Drawn drawn = ColoursOf(block, fragment, palette);
                QVERIFY2(ContrastRatio(drawn.text, drawn.background) >= 4.5,
                         qPrintable(fragment.text().left(60) + QStringLiteral(": ") +
                                    drawn.text.name() + QStringLiteral(" on ") +
                                    drawn.background.name()));
                ++checked;
            }
        }
        QVERIFY(checked > 100);
    }

    void thePictureFitsTheWindow_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("as opened") << 0;
        QTest::newRow("narrow") << 420;
        QTest::newRow("wide") << 1300;
    }
    void thePictureFitsTheWindow() {
        QFETCH(int, width);
        GuideWindow window(GuidePath);
        if (width > 0)
            window.resize(width, window.height());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const qreal page = window.viewport()->width();
        int pictures = 0;
        for (QTextBlock block = window.document()->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                if (!format.isImageFormat())
                    continue;
                const QTextImageFormat picture = format.toImageFormat();
                QTRY_VERIFY2(picture.width() <= page, qPrintable(picture.name()));
                // Never larger than drawn, and its proportions kept.
                QVERIFY(picture.width() <= 900);
                QCOMPARE(qRound(picture.height() * 900 / picture.width()), 520);
                ++pictures;
            }
        }
        QVERIFY(pictures > 0);
    }

    void theContentsLeadToTheirSections() {
        GuideWindow window(GuidePath);
        QStringList anchors;
        for (QTextBlock block = window.document()->begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it)
                anchors << it.fragment().charFormat().anchorNames();
        static const QRegularExpression link(QStringLiteral("href=\"#([^\"]+)\""));
        int links = 0;
        for (const QRegularExpressionMatch &match : link.globalMatch(GuideText())) {
            QVERIFY2(anchors.contains(match.captured(1)), qPrintable(match.captured(1)));
            ++links;
        }
        QVERIFY(links >= 10);
    }

    // The simulator stands for the instrument, started as the guide starts it, with no
    // arguments; it prints its terminal.
    void theGuidesCommandsRun_data() {
        QTest::addColumn<QString>("command");
        const QString text = GuideText();
        static const QRegularExpression pre(QStringLiteral("<pre>(.*?)</pre>"),
                                            QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression code(QStringLiteral("<code>(.*?)</code>"),
                                             QRegularExpression::DotMatchesEverythingOption);
        QStringList commands;
        for (const QRegularExpressionMatch &block : pre.globalMatch(text)) {
            for (QString line : Unescaped(block.captured(1)).split(QLatin1Char('\n'))) {
                line = line.section(QStringLiteral(" #"), 0, 0).trimmed();
                if (line.startsWith(QStringLiteral("ExecStart=")))
                    line = line.section(QLatin1Char('='), 1);
                if (line.endsWith(QLatin1Char('&')))
                    continue;
                if (!ProgramOf(line).isEmpty())
                    commands << line;
            }
        }
        for (const QRegularExpressionMatch &inline_ : code.globalMatch(text)) {
            const QString line = Unescaped(inline_.captured(1)).simplified();
            // A program's bare name is no command; with its arguments it is one.
            if (!ProgramOf(line).isEmpty() && line.contains(QLatin1Char(' ')))
                commands << CommandsOf(line);
        }
        commands.removeDuplicates();
        for (const QString &command : std::as_const(commands))
            QTest::newRow(qPrintable(command)) << command;
        QVERIFY(commands.size() >= 10);
    }
    void theGuidesCommandsRun() {
        QFETCH(QString, command);
        if (m_terminal.isEmpty()) {
            QVERIFY(GuideText().contains(QStringLiteral("<pre>kv5270-sim &amp;")));
            m_simulator.start(QStringLiteral(SIMULATOR_PROGRAM));
            QVERIFY(m_simulator.waitForStarted());
            QTRY_VERIFY(m_simulator.canReadLine());
            m_terminal = QString::fromLocal8Bit(m_simulator.readLine()).trimmed();
            QVERIFY(m_terminal.startsWith(QStringLiteral("/dev/pts/")));
        }
        Run(command);
    }

    // Each example file of the lab is shown in the guide as installed, but for its comments:
    // whole, or under its one top-level key, which the guide's text names.
    void theLabsFilesAreShownAsInstalled_data() {
        QTest::addColumn<QString>("name");
        const QStringList names =
            QDir(QStringLiteral(AMPELIO_RESOURCES "/lab")).entryList(QDir::Files, QDir::Name);
        for (const QString &name : names)
            QTest::newRow(qPrintable(name)) << name;
        QVERIFY(names.size() >= 5);
    }
    void theLabsFilesAreShownAsInstalled() {
        QFETCH(QString, name);
        QFile file(QStringLiteral(AMPELIO_RESOURCES "/lab/") + name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = WorkingLines(QString::fromUtf8(file.readAll()));
        QVERIFY(!lines.isEmpty());
        const QString text = GuideText();
        QStringList shown = lines;
        if (lines.first().endsWith(QLatin1Char(':')) &&
            !lines.first().startsWith(QLatin1Char(' ')) &&
            text.contains(QStringLiteral("under <code>%1</code>").arg(lines.first())))
            shown.removeFirst();
        static const QRegularExpression pre(QStringLiteral("<pre>(.*?)</pre>"),
                                            QRegularExpression::DotMatchesEverythingOption);
        for (const QRegularExpressionMatch &block : pre.globalMatch(text)) {
            if (WorkingLines(Unescaped(block.captured(1))) == shown)
                return;
        }
        QFAIL("the guide shows no block with the file's lines");
    }

    void cleanupTestCase() {
        m_simulator.terminate();
        m_simulator.waitForFinished();
    }
};

QTEST_MAIN(TestGuide)
#include "tst_guide.moc"

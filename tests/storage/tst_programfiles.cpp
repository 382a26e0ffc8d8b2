// The program's own files at start-up, on a real file system: a named pipe under one of their
// names holds nothing up, and the temporary files that a run cut short while writing them left
// behind are gone.
#include "NamedPipe.h"
#include "ScriptedPrompts.h"
#include "app/program/Program.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// No row writes a readable parameters file, so every start here gives these two prompts, the same
// as the restore test's no-file row.
const QStringList FirstStartMessages = {
    QStringLiteral("Reading parameters|Can't open the file."),
    QStringLiteral("Reading parameters|Bad format of file ,\rdefault values assumed.")};

} // namespace

class TestProgramFiles : public QObject {
    Q_OBJECT

private:
    // Separate folders for the program's files, the data home and the configuration, all emptied
    // by cleanup after each test.
    QTemporaryDir m_files;
    QTemporaryDir m_dataHome;
    QTemporaryDir m_config;
    ScriptedPrompts m_prompts;
    // Kept past Start so the checks can still query the program; reset in cleanup before its
    // folders are emptied.
    std::unique_ptr<Program> m_program;

    // The folder that a row names: the program's files, its recordings or its configuration.
    QString Folder(const QString &place) const {
        // Any place other than recordings and config means the program's files folder.
        if (place == QLatin1String("recordings"))
            return Recorder::DefaultFolder();
        return place == QLatin1String("config") ? m_config.path() : m_files.path();
    }
    void Start() {
        PortPlaces places;
        // The port assignments file is put in the configuration folder, where the config rows
        // place their files.
        places.assignmentsFile = m_config.filePath(QStringLiteral("ports.conf"));
        m_program = std::make_unique<Program>(m_prompts, m_files.path(), places);
        m_program->Start();
    }

private slots:
    void init() {
        QVERIFY(m_files.isValid() && m_dataHome.isValid() && m_config.isValid());
        // Set in every test before Recorder::DefaultFolder is asked for and made.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dataHome.path()));
        QVERIFY(QDir().mkpath(Recorder::DefaultFolder()));
        m_prompts.shown.clear();
    }
    void cleanup() {
        // The program goes first, then every entry is removed; QDir::System is needed to list the
        // named pipes that the pipe rows leave behind.
        m_program.reset();
        for (const char *place : {"files", "recordings", "config"}) {
            QDir folder(Folder(QLatin1String(place)));
            for (const QString &name : folder.entryList(QDir::AllEntries | QDir::System |
                                                        QDir::Hidden | QDir::NoDotAndDotDot))
                QVERIFY(folder.remove(name));
        }
    }

    void startNeverWaitsOnAPipe_data() {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("name");
        QTest::newRow("parameters") << "files"
                                    << "KV5270.PAR";
        QTest::newRow("the unstored list's place") << "recordings"
                                                   << "unstored-list";
        QTest::newRow("port assignments") << "config"
                                          << "ports.conf";
    }
    void startNeverWaitsOnAPipe() {
        QFETCH(QString, place);
        QFETCH(QString, name);
        {
            // The pipe exists only within this block, across the start.
            NamedPipe pipe(Folder(place) + QLatin1Char('/') + name);
            QVERIFY(pipe.IsMade());
            Start();
            QVERIFY(!pipe.WasWaitedOn());
        }
        // As on a first start: nothing restored, nothing offered back.
        QCOMPARE(m_prompts.Messages(), FirstStartMessages);
        // Port 1 has no assigned path, so nothing was taken from a pipe.
        QVERIFY(m_program->PortAssignmentList().AssignedPath(1).isEmpty());
    }

    void leftoversRemovedAtStart_data() {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("name");
        QTest::newRow("parameters") << "files"
                                    << "KV5270.PAR.AbCdEf";
        QTest::newRow("instrument setup") << "files"
                                          << "KV5270.CFG.QwErTy";
        QTest::newRow("the unstored list's place") << "recordings"
                                                   << "unstored-list.ZxCvBn";
        QTest::newRow("port assignments") << "config"
                                          << "ports.conf.AsDfGh";
    }
    void leftoversRemovedAtStart() {
        QFETCH(QString, place);
        QFETCH(QString, name);
        // A few bytes in a file named like one of the program's files plus a suffix, as a
        // cut-short write would leave.
        const QString path = Folder(place) + QLatin1Char('/') + name;
        QFile leftover(path);
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.write("cut short");
        leftover.close();
        Start();
        // Start removes the file and otherwise behaves as on a first start.
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(m_prompts.Messages(), FirstStartMessages);
    }
};

QTEST_MAIN(TestProgramFiles)
#include "tst_programfiles.moc"

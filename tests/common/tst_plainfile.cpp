// The program's files on a real file system: only plain files open, and none of what may stand
// under their names (a named pipe, a folder, a device) holds the program up; text files written
// through a temporary file, or in place where the folder takes none; a small file read whole only
// within its bound; the temporary files that a run cut short left behind, and only those, removed.
#include "NamedPipe.h"
#include "OrdinaryUser.h"
#include "PeakMemory.h"
#include "common/PlainFile.h"
#include "common/TextFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {

QByteArray ReadAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

bool WriteAll(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    // True only if opening succeeds and every byte is written; a short write counts as failure.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The C library's text for an errno value, in the local encoding; rows expect OpenPlainFile to
// report system failures with exactly this text.
QString ErrorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Read and write for everyone, or read only, whoever owns it.
QFileDevice::Permissions Access(bool writable) {
    const auto read = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const auto write = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return writable ? read | write : read;
}

// Folders also need the execute bits to be entered. A read-only folder built from these bits can
// still be listed and its files reached, but no name can be added to it or removed from it.
QFileDevice::Permissions FolderAccess(bool writable) {
    return Access(writable) | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
}

} // namespace

class TestPlainFile : public QObject {
    Q_OBJECT

private:
    // One folder serves the whole test object; init empties it before every test so that each row
    // starts from nothing.
    QTemporaryDir m_folder;
    QString Path(const QString &name) const { return m_folder.filePath(name); }

private slots:
    void init() {
        // Write access comes back first: an earlier row may have left the folder read-only, and
        // removing its entries needs write on it.
        QVERIFY(QFile::setPermissions(m_folder.path(), FolderAccess(true)));
        for (const QString &name :
             QDir(m_folder.path())
                 .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot))
            QVERIFY(QFile::remove(Path(name)) || QDir(Path(name)).removeRecursively());
    }
    // Write access is restored after each test, so the last row cannot leave a folder that
    // QTemporaryDir fails to delete.
    void cleanup() { QFile::setPermissions(m_folder.path(), FolderAccess(true)); }

    void opening_data() {
        QTest::addColumn<QString>("what"); // what stands under the name
        QTest::addColumn<int>("mode");
        // An empty expected reason means the open succeeds; otherwise it is the exact text
        // returned.
        QTest::addColumn<QString>("reason"); // empty when it opens

        const int read = QIODevice::ReadOnly;
        const int append = QIODevice::ReadWrite | QIODevice::Append;
        QTest::newRow("plain file, read") << "plain" << read << "";
        QTest::newRow("plain file, append") << "plain" << append << "";
        QTest::newRow("nothing, read") << "nothing" << read << ErrorText(ENOENT);
        QTest::newRow("nothing, append: made") << "nothing" << append << "";
        // A named pipe and a device are refused with NotPlainFile, whereas a missing name or a
        // folder fails with the system's own error text.
        QTest::newRow("named pipe, read") << "pipe" << read << NotPlainFile;
        QTest::newRow("named pipe, append") << "pipe" << append << NotPlainFile;
        QTest::newRow("folder, read") << "folder" << read << ErrorText(EISDIR);
        QTest::newRow("device, append") << "device" << append << NotPlainFile;
    }
    void opening() {
        QFETCH(QString, what);
        QFETCH(int, mode);
        QFETCH(QString, reason);
        QString path = Path(QStringLiteral("KV5270.CFG"));
        if (what == QLatin1String("plain"))
            QVERIFY(WriteAll(path, "first\r\nsecond\r\n"));
        if (what == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(path));
        if (what == QLatin1String("device"))
            path = QStringLiteral("/dev/null");
        // Held in an optional that lives to the end of the function, so the pipe exists for every
        // check below.
        std::optional<NamedPipe> pipe;
        if (what == QLatin1String("pipe"))
            QVERIFY(pipe.emplace(path).IsMade());

        QFile file(path);
        QCOMPARE(OpenPlainFile(file, QIODevice::OpenMode(mode)), reason);
        QCOMPARE(file.isOpen(), reason.isEmpty());
        // The pipe must not have been waited on, so refusing it did not block.
        if (pipe)
            QVERIFY(!pipe->WasWaitedOn());
        if (!file.isOpen())
            return;
        // In append mode the new line has to land after what is already there, or make up the
        // whole file when it was just made.
        if (mode & QIODevice::Append) {
            QCOMPARE(file.write("third\r\n"), 7);
            file.close();
            QVERIFY(ReadAll(path).endsWith("third\r\n"));
        } else {
            // The file is opened without the text flag, so the first line keeps its "\r\n".
            QCOMPARE(file.readLine(), QByteArray("first\r\n"));
        }
    }

    void writing_data() {
        QTest::addColumn<bool>("folderWritable");
        // A null array means there is no earlier file; an empty but non-null array would mean an
        // empty file, hence the isNull checks.
        QTest::addColumn<QByteArray>("earlier"); // null: no file yet
        QTest::addColumn<bool>("fileWritable");
        QTest::addColumn<bool>("written");

        QTest::newRow("new file") << true << QByteArray() << true << true;
        QTest::newRow("replaces the earlier file")
            << true << QByteArray("earlier\r\n") << true << true;
        // With the folder read-only no temporary can be made beside the file, so the existing file
        // is written in place. Its longer old text must not survive past the new end, as the exact
        // ReadAll comparison shows.
        QTest::newRow("read-only folder: written in place")
            << false << QByteArray("earlier, longer than what replaces it\r\n") << true << true;
        // A new file in a read-only folder cannot be made at all, so Commit is never reached and
        // nothing appears.
        QTest::newRow("read-only folder, new file") << false << QByteArray() << true << false;
        // The file's own read-only permission holds even though the folder would allow a temporary
        // to be renamed over it.
        QTest::newRow("read-only file") << true << QByteArray("earlier\r\n") << false << false;
    }
    void writing() {
        QFETCH(bool, folderWritable);
        QFETCH(QByteArray, earlier);
        QFETCH(bool, fileWritable);
        QFETCH(bool, written);
        const QString path = Path(QStringLiteral("KV5270.PAR"));
        if (!earlier.isNull()) {
            QVERIFY(WriteAll(path, earlier));
            QVERIFY(QFile::setPermissions(path, Access(fileWritable)));
        }
        QVERIFY(QFile::setPermissions(m_folder.path(), FolderAccess(folderWritable)));

        bool committed = false;
        {
            AsOrdinaryUser user(AsOrdinaryUser::Acts::InEverything);
            TextFileWriter file(path);
            if (file.Open()) {
                file.WriteLine(QStringLiteral("new"));
                // committed stays false when Open fails, so the row's expectation covers both
                // steps.
                committed = file.Commit();
            }
        }
        QCOMPARE(committed, written);
        // A failed write leaves the earlier bytes unchanged, or no file when there was none.
        QCOMPARE(ReadAll(path), written            ? QByteArray("new\r\n")
                                : earlier.isNull() ? QByteArray("<none>")
                                                   : earlier);
        // Afterwards the folder holds at most the target itself: no temporary is left, whether the
        // write succeeded or failed.
        QCOMPARE(QDir(m_folder.path()).entryList(QDir::Files),
                 written || !earlier.isNull() ? QStringList{"KV5270.PAR"} : QStringList());
    }

    void writingRefusesAPipe_data() {
        QTest::addColumn<bool>("folderWritable");
        QTest::newRow("writable folder") << true;
        QTest::newRow("read-only folder") << false;
    }
    void writingRefusesAPipe() {
        QFETCH(bool, folderWritable);
        const QString path = Path(QStringLiteral("KV5270.PAR"));
        // The pipe is made while the folder is still writable; only then are the rights of the row
        // applied.
        NamedPipe pipe(path);
        QVERIFY(pipe.IsMade());
        QVERIFY(QFile::setPermissions(m_folder.path(), FolderAccess(folderWritable)));
        {
            AsOrdinaryUser user(AsOrdinaryUser::Acts::InEverything);
            TextFileWriter file(path);
            QVERIFY(!file.Open());
            QCOMPARE(file.ErrorString(), NotPlainFile);
        }
        QVERIFY(!pipe.WasWaitedOn());
        // The pipe is still there afterwards and has not been replaced by a plain file.
        QVERIFY(QFileInfo(path).exists() && !QFileInfo(path).isFile());
    }

    void readingSmallFile_data() {
        QTest::addColumn<QString>("what"); // "plain" or "pipe"
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("read");

        // The same 4096 is passed to ReadSmallFile below; the rows sit one under, at, and one past
        // it.
        constexpr qint64 bound = 4096;
        QTest::newRow("within its bound") << "plain" << bound - 1 << true;
        QTest::newRow("at its bound") << "plain" << bound << true;
        QTest::newRow("one byte past its bound") << "plain" << bound + 1 << false;
        QTest::newRow("a gigabyte") << "plain" << (1LL << 30) << false;
        QTest::newRow("named pipe") << "pipe" << 0LL << false;
    }
    void readingSmallFile() {
        QFETCH(QString, what);
        QFETCH(qint64, size);
        QFETCH(bool, read);
        const QString path = Path(QStringLiteral("unstored-list"));
        std::optional<NamedPipe> pipe;
        if (what == QLatin1String("pipe")) {
            QVERIFY(pipe.emplace(path).IsMade());
        } else {
            // Zeros past its first line, which take no room on the disk.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("first\n") == 6);
            // Extending with resize adds zeros after "first\n" without writing them, so the
            // gigabyte row is cheap to set up.
            QVERIFY(file.resize(size));
        }

        // Made before the read so that RiseBytes measures only what ReadSmallFile takes.
        const PeakMemory memory;
        QVERIFY(memory.IsReset());
        const std::optional<QByteArray> bytes = ReadSmallFile(path, 4096);
        QCOMPARE(bytes.has_value(), read);
        if (read) {
            QCOMPARE(bytes->size(), size);
            QVERIFY(bytes->startsWith("first\n"));
        }
        // The rise must stay under 100 << 20 bytes, that is 104857600, far below the gigabyte
        // file, so an oversized file is refused without being read whole. The shift binds tighter
        // than '<'. The check is skipped where PeakMemory is not Meaningful.
        QVERIFY2(!PeakMemory::Meaningful || memory.RiseBytes() < 100 << 20,
                 QByteArray::number(memory.RiseBytes()));
        if (pipe)
            QVERIFY(!pipe->WasWaitedOn());
    }

    void leftovers_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("removed");

        // Only the target's name, a dot, and six letters that mix cases with no digit are removed.
        // Each of the other rows changes one of these, or the kind or owner of the entry.
        QTest::newRow("a temporary of the file") << "KV5270.PAR.AbCdEf"
                                                 << "plain" << true;
        QTest::newRow("the file itself") << "KV5270.PAR"
                                         << "plain" << false;
        QTest::newRow("a seventh letter") << "KV5270.PAR.AbCdEfG"
                                          << "plain" << false;
        QTest::newRow("a digit") << "KV5270.PAR.AbC1Ef"
                                 << "plain" << false;
        QTest::newRow("the user's backup, six letters in one case") << "KV5270.PAR.backup"
                                                                    << "plain" << false;
        QTest::newRow("in capitals") << "KV5270.PAR.BACKUP"
                                     << "plain" << false;
        QTest::newRow("another file's temporary") << "KV5270.CFG.AbCdEf"
                                                  << "plain" << false;
        // A link, a folder, or a file of another user is kept even when its name matches.
        QTest::newRow("a symbolic link") << "KV5270.PAR.QwErTy"
                                         << "link" << false;
        QTest::newRow("a folder") << "KV5270.PAR.ZxCvBn"
                                  << "folder" << false;
        // Only root can hand a file to another owner, so this row exists only when the tests run
        // as root.
        if (::geteuid() == 0)
            QTest::newRow("another user's") << "KV5270.PAR.AsDfGh"
                                            << "other user's" << false;
    }
    void leftovers() {
        QFETCH(QString, name);
        QFETCH(QString, what);
        QFETCH(bool, removed);
        const QString path = Path(name);
        if (what == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(path));
        else if (what == QLatin1String("link"))
            QVERIFY(WriteAll(Path(QStringLiteral("elsewhere")), "kept\r\n") &&
                    QFile::link(Path(QStringLiteral("elsewhere")), path));
        else
            QVERIFY(WriteAll(path, "left\r\n"));
        if (what == QLatin1String("other user's"))
            QCOMPARE(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);

        RemoveLeftoverTemporaries(Path(QStringLiteral("KV5270.PAR")));
        // exists() follows links and a removed link is neither existing nor a link, so both are
        // checked to see whether the link itself survived.
        QCOMPARE(QFileInfo(path).exists() || QFileInfo(path).isSymLink(), !removed);
    }
};

// No widgets are needed, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestPlainFile)
#include "tst_plainfile.moc"

/*
 * Tests the helpers that build paths to the program's own files. AppFilePath puts a name after the
 * executable's folder, and JoinPath does the same for any given folder, including the root.
 * ProgramFilesFolder chooses between a program folder and a data folder. The last test builds a
 * throwaway tree and sets its permissions. It then calls ProgramFilesFolder inside an
 * AsOrdinaryUser scope and checks which folder comes back, and whether the data folder now exists.
 */
#include "OrdinaryUser.h"
#include "common/AppFilePath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestAppFilePath : public QObject {
    Q_OBJECT
private slots:
    void joinsTheProgramFolderAndTheName() {
        const QString folder = QCoreApplication::applicationDirPath();
        // The expected value below adds its own '/', so a folder that already ended in one would
        // make the comparison fail for the wrong reason.
        QVERIFY(!folder.endsWith(QLatin1Char('/')));
        QCOMPARE(AppFilePath(QStringLiteral("KV5270.PAR")), folder + QStringLiteral("/KV5270.PAR"));
    }

    void joinPath_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("joined");
        QTest::newRow("folder") << "/home/user"
                                << "/home/user/KV5270.PAR";
        // A plain folder + '/' + name rule would give "//KV5270.PAR" here; this row pins that the
        // root's separator is not repeated.
        QTest::newRow("root keeps one separator") << "/"
                                                  << "/KV5270.PAR";
    }
    void joinPath() {
        QFETCH(QString, folder);
        QFETCH(QString, joined);
        QCOMPARE(JoinPath(folder, QStringLiteral("KV5270.PAR")), joined);
    }

    void folderOfTheProgramFiles_data() {
        QTest::addColumn<bool>("programFolderWritable");
        QTest::newRow("a build tree or an unpacked folder") << true;
        QTest::newRow("an installed program") << false;
    }
    void folderOfTheProgramFiles() {
        QFETCH(bool, programFolderWritable);
        // QTemporaryDir deletes the whole tree when it is destroyed at the end of the test.
        QTemporaryDir top;
        QDir(top.path()).mkdir("program");
        const QString program = top.filePath("program");
        const QString data = top.filePath("share/Ampelio");
        // The same rights for the group and the others, whatever groups the user is in.
        const auto readable = QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                              QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                              QFileDevice::ReadOther | QFileDevice::ExeOther;
        const auto writable =
            QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
        // The owner keeps write on the top folder so that share/Ampelio can be made under it and
        // the tree can still be deleted, while group and others cannot write it.
        QFile::setPermissions(top.path(), readable | QFileDevice::WriteOwner);
        QFile::setPermissions(program, programFolderWritable ? readable | writable : readable);
        QString folder;
        {
            // The guard covers only the one call; its destructor runs before the comparisons
            // below.
            AsOrdinaryUser user(AsOrdinaryUser::Acts::InChecks);
            folder = ProgramFilesFolder(program, data);
        }
        QCOMPARE(folder, programFolderWritable ? program : data);
        // The data folder is made only when it is used.
        QCOMPARE(QFileInfo(data).isDir(), !programFolderWritable);
    }
};

// The test needs no widgets, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestAppFilePath)
#include "tst_appfilepath.moc"

#include "AppFilePath.h"

#include <QCoreApplication>
#include <QtTest>

class TestAppFilePath : public QObject {
    Q_OBJECT
private slots:
    void joinsTheProgramFolderAndTheName() {
        const QString folder = QCoreApplication::applicationDirPath();
        QVERIFY(!folder.endsWith(QLatin1Char('/')));
        QCOMPARE(AppFilePath(QStringLiteral("KV5270.PAR")), folder + QStringLiteral("/KV5270.PAR"));
    }
};

QTEST_GUILESS_MAIN(TestAppFilePath)
#include "tst_appfilepath.moc"

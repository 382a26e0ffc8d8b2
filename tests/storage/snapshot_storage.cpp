// Not a test: saves pictures of the first start's two messages and of the file chooser, shown
// by the real program with its real dialogs, for a look at them.
// Usage: snapshot_storage folder-for-the-pictures
#include "DarkPalette.h"
#include "app/program/Program.h"
#include "app/window/QtPrompts.h"
#include "common/ProgramFont.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

int main(int argc, char *argv[]) {
    QApplication application(argc, argv);
    if (argc < 2)
        return 2;
    const QDir pictures(QString::fromLocal8Bit(argv[1]));
    QApplication::setFont(ProgramFont());
    UseSnapshotTheme();

    QTemporaryDir files;
    QDir(files.path()).mkpath(QStringLiteral("bench/2026"));
    QDir(files.path()).mkpath(QStringLiteral("archive"));
    for (const char *name : {"run1.MSU", "run2.msu", "notes.txt"}) {
        QFile file(files.filePath(QLatin1String(name)));
        file.open(QIODevice::WriteOnly);
    }

    // Each modal window is photographed, then answered with its default or closed.
    int shot = 0;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        ++shot;
        modal->grab().save(pictures.filePath(QStringLiteral("modal%1.png").arg(shot)));
        modal->screen()->grabWindow(0).save(
            pictures.filePath(QStringLiteral("screen%1.png").arg(shot)));
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->done(QDialog::Accepted);
        if (modal->objectName() == QLatin1String("FormFile"))
            QTimer::singleShot(200, &application, &QApplication::quit);
    });
    watcher.start(700);

    QtPrompts prompts;
    Program program(prompts, files.path());
    prompts.SetParentWindow(&program.MainWindow());
    program.Start();
    program.MainWindow().AppendListLine(QStringLiteral("0.01234\t1"));
    QTimer::singleShot(500, &application, [&] {
        program.MainWindow().findChild<QPushButton *>(QStringLiteral("BoutonSauve"))->click();
    });
    return QApplication::exec();
}

// Not a test: runs a short series against the simulated instrument (its readings wander) with
// both thresholds set, and saves a picture of the plot window. Usage: snapshot_plot plot.png;
// with SNAPSHOT_SCREEN=1, a picture of the whole screen, to see where the plot opened; with
// SNAPSHOT_CURSOR=1, the keyboard's cursor put on the fourth reading from the end.
#include "DarkPalette.h"
#include "Kv5270Simulator.h"
#include "ScriptedPrompts.h"
#include "app/program/Program.h"
#include "common/ProgramFont.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

int main(int argc, char *argv[]) {
    QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    QApplication application(argc, argv);
    if (argc < 2)
        return 2;
    QApplication::setFont(ProgramFont());
    UseSnapshotTheme();
    Kv5270Simulator simulator;
    if (!simulator.Start())
        return 1;
    ScriptedPrompts prompts;
    Program program(prompts);
    program.Start();
    MainForm &window = program.MainWindow();
    const auto child = [&window](const char *name) {
        return window.findChild<QWidget *>(QLatin1String(name));
    };
    qobject_cast<QComboBox *>(child("ComboComx"))->setEditText(simulator.TerminalPath());
    qobject_cast<QCheckBox *>(child("OneShootOption"))->setChecked(false);
    qobject_cast<QLineEdit *>(child("ZCompteMesures"))->setText(QStringLiteral("30"));
    qobject_cast<QLineEdit *>(child("ZValMax"))->setText(QStringLiteral("1.2362"));
    qobject_cast<QLineEdit *>(child("ZValMin"))->setText(QStringLiteral("1.2352"));
    qobject_cast<QCheckBox *>(child("CheckVMax"))->setChecked(true);
    qobject_cast<QCheckBox *>(child("CheckVMin"))->setChecked(true);
    qobject_cast<QComboBox *>(child("ChoixAction"))->setCurrentIndex(0);
    program.ListMenu().ShowPlot();
    qobject_cast<QPushButton *>(child("BoutonRun"))->click();

    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &application, [&] {
        if (program.AcquisitionFlags().AcqRunning == -1)
            return;
        // The last reading is drawn on the next turn of the event loop.
        QTimer::singleShot(100, &application, [&] {
            QWidget &plot = *program.ListMenu().Plot();
            if (qEnvironmentVariableIsSet("SNAPSHOT_CURSOR")) {
                // The chart lives in the plot library: found by its class's name.
                QWidget *chart = nullptr;
                for (QWidget *widget : plot.findChildren<QWidget *>()) {
                    if (widget->inherits("QChartView"))
                        chart = widget;
                }
                for (const Qt::Key key : {Qt::Key_End, Qt::Key_Left, Qt::Key_Left, Qt::Key_Left}) {
                    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
                    QApplication::sendEvent(chart, &press);
                }
            }
            const QPixmap picture = qEnvironmentVariableIsSet("SNAPSHOT_SCREEN")
                                        ? plot.screen()->grabWindow(0)
                                        : plot.grab();
            picture.save(QString::fromLocal8Bit(argv[1]));
            QApplication::quit();
        });
        poll.stop();
    });
    poll.start(500);
    return QApplication::exec();
}

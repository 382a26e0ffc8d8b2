// The program, in a process of its own, running a series on the given terminal: series_child
// PATH COUNT. It never ends by itself before the series does; tst_recording kills it midway.
#include "ScriptedPrompts.h"
#include "app/program/Program.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    // The same recordings folder as the test that restarts the program.
    QCoreApplication::setApplicationName(QStringLiteral("Ampelio"));
    if (argc != 3)
        return 2;
    ScriptedPrompts prompts;
    Program program(prompts);
    program.Start();
    QWidget &window = program.MainWindow();
    window.findChild<QComboBox *>(QStringLiteral("ComboComx"))
        ->setEditText(QString::fromLocal8Bit(argv[1]));
    window.findChild<QCheckBox *>(QStringLiteral("OneShootOption"))->setChecked(false);
    window.findChild<QLineEdit *>(QStringLiteral("ZCompteMesures"))
        ->setText(QString::fromLocal8Bit(argv[2]));
    window.findChild<QLineEdit *>(QStringLiteral("ZTemps2Mesures"))->setText(QStringLiteral("1"));
    window.findChild<QPushButton *>(QStringLiteral("BoutonRun"))->click();
    return QApplication::exec();
}

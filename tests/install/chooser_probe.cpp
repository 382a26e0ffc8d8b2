// Not a test: where the installed program's file chooser opens and what the CSV export suggests.
// It prints the chooser's folder, then the export's suggested path. tst_stagedinstall runs a
// copy of it from the installed program's folder, as a user who cannot write there.
#include "ScriptedPrompts.h"
#include "app/program/Program.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>

#include <cstdio>

int main(int argc, char *argv[]) {
    QApplication application(argc, argv);
    // The program's name, which its per-user folders are named after.
    QCoreApplication::setApplicationName(QStringLiteral("Ampelio"));
    ScriptedPrompts prompts;
    QString folder;
    prompts.whileModalShown = [&folder](QDialog &chooser) {
        folder = chooser.findChild<QLabel *>(QStringLiteral("NomRep"))->text();
    };
    Program program(prompts);
    program.MainWindow().AppendListLine(QStringLiteral("1.5\t1"));
    program.MeasurementStore().BoutonSauveClick();
    program.ListMenu().ExportCsv();
    std::printf("%s\n%s\n", qUtf8Printable(folder), qUtf8Printable(prompts.shown.last().text));
    return 0;
}

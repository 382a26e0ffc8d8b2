// A fresh program for each test: the real main window and modules, scripted prompts, the
// simulated instrument on a pseudo-terminal typed into the port list, and a recordings folder
// of its own (so no test finds another's list to give back).
#pragma once

#include "Kv5270Simulator.h"
#include "ScriptedPrompts.h"
#include "app/program/Program.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class ProgramFixture {
public:
    QTemporaryDir dataHome;
    ScriptedPrompts prompts;
    Kv5270Simulator simulator;
    // The program's files (the parameters file, the chooser's first folder), fresh per test.
    QTemporaryDir filesFolder;
    std::unique_ptr<Program> program;

    // Starts the simulator and the program; false when the terminal cannot be made.
    bool Start() {
        if (!simulator.Start() || !dataHome.isValid())
            return false;
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
        program = std::make_unique<Program>(prompts, filesFolder.path());
        program->Start();
        // The first start's messages about the missing parameters file are not these tests'.
        prompts.shown.clear();
        if (!QTest::qWaitForWindowActive(&Window()))
            return false;
        Child<QComboBox>("ComboComx")->setEditText(simulator.TerminalPath());
        return true;
    }

    // The program ends without its exit sequence and starts again on the same folders and
    // port, as after a crash.
    void Restart() {
        program.reset();
        prompts.shown.clear();
        program = std::make_unique<Program>(prompts, filesFolder.path());
        program->Start();
        Child<QComboBox>("ComboComx")->setEditText(simulator.TerminalPath());
    }

    MainForm &Window() { return program->MainWindow(); }

    template <class Widget> Widget *Child(const char *name) {
        return Window().findChild<Widget *>(QLatin1String(name));
    }
    QLineEdit *Entry(const char *name) { return Child<QLineEdit>(name); }

    QStringList ListLines() {
        QStringList lines;
        const QListWidget *list = Child<QListWidget>("ListMesures");
        for (int row = 0; row < list->count(); ++row)
            lines << list->item(row)->text();
        return lines;
    }

    QString RunCaption() {
        return Child<QPushButton>("BoutonRun")->property("programText").toString();
    }
    void ClickRun() { Child<QPushButton>("BoutonRun")->click(); }
    // One one-shot for each of the exact readings given.
    void TakeOneShots(const QStringList &readings) {
        simulator.QueueReadings(readings);
        for (int i = 0; i < readings.size(); ++i)
            ClickRun();
    }

    // The command lines the instrument received, in order.
    QStringList ReceivedLines() const {
        QStringList lines;
        for (const ReceivedCommand &command : simulator.Commands())
            lines << QString::fromLatin1(command.line);
        return lines;
    }

    // Times of the reading queries the instrument received.
    QList<std::chrono::steady_clock::time_point> ReadingTimes() const {
        QList<std::chrono::steady_clock::time_point> times;
        for (const ReceivedCommand &command : simulator.Commands()) {
            if (command.line == "S?")
                times << command.time;
        }
        return times;
    }
};

// The program that holds the device asked for, reached through its typed D-Bus interface: an
// `ampelio-cli serve` of that device (found by its bus name), or the running window when its
// port list names the device (the reading then shows in its list and recording, and the port
// stays the window's to share out). Each method that fails says why on standard error and gives
// the exit code.
#pragma once

#include "cli/ExitCode.h"
#include "link/InstrumentState.h"
#include "record/RecordedReading.h"

#include <QString>

#include <memory>

class Console;
class OrgAmpelioInstrument1Interface;
class QDBusError;

class WindowLink {
public:
    explicit WindowLink(Console &console);
    ~WindowLink();

    // True when the window runs on the session bus and its port is device.
    bool Serves(const QString &device);
    // True when a serve of device runs on the session bus, else as Serves.
    bool Reaches(const QString &device);

    int Measure(RecordedReading &reading);
    int Send(const QString &command, QString &reply);
    int ReadState(InstrumentCodes &codes);

private:
    int Failed(const QDBusError &error);

    Console &m_console;
    // Who answers, for the messages.
    QString m_holder = QStringLiteral("the running window");
    std::unique_ptr<OrgAmpelioInstrument1Interface> m_window;
};

// True when both paths reach the same device (a stable by-id name and the node it points to).
bool SameDevice(const QString &first, const QString &second);

/*
 * Runs the read, send, identify and state commands as a single exchange with the instrument. It
 * uses the window link when that reaches the device behind the port; otherwise OnOpenPort opens
 * the port, runs the exchange and closes it again. Each branch returns any non-done code from the
 * exchange as it is. It then prints the result and, for read and send, asks Usable whether a
 * script can use the reply. An unusable reply is therefore still printed before its exit code is
 * returned.
 */
#include "cli/InstrumentCommands.h"

#include "cli/CliOptions.h"
#include "cli/Console.h"
#include "cli/DirectLink.h"
#include "cli/ReadingText.h"
#include "cli/WindowLink.h"
#include "link/Reading.h"

#include <QDateTime>

namespace {

// One exchange on the port itself: opened and the instrument detected, then closed again.
template <class Exchange> int OnOpenPort(DirectLink &direct, Exchange exchange) {
    // When opening fails, the exchange never runs and Close is not called; the opening's code is
    // returned as it is.
    const int opened = direct.Open();
    if (opened != ExitDone)
        return opened;
    // The exchange's code is kept so the port is closed whatever the exchange returned.
    const int code = exchange();
    direct.Close();
    return code;
}

int Print(Console &console, const QString &text) {
    if (console.Print(text))
        return ExitDone;
    console.Complain(QStringLiteral("the output could not be written"));
    return ExitOutputFailed;
}

// ExitReplyUnusable, said on standard error, when the reply is of no use to a script: an
// instrument's error, or a reply to the reading query that is no reading.
int Usable(Console &console, const QString &command, const QString &reply) {
    // An "ERR" prefix counts as the instrument's error for every command checked here, the reading
    // query included.
    if (reply.startsWith(QLatin1String("ERR"))) {
        console.Complain(QStringLiteral("the instrument answered with an error: ") + reply);
        return ExitReplyUnusable;
    }
    // Only the reading query is checked for the form of a reading, so a raw "S?" given to send
    // gets the same check as read.
    if (command == QLatin1String("S?") &&
        ReadingInterpreter::FormOf(reply) == ReadingForm::NotAReading) {
        console.Complain(NotAReadingLine(reply));
        return ExitReplyUnusable;
    }
    return ExitDone;
}

} // namespace

int RunInstrumentCommand(const CliOptions &options, Console &console, Prompts &prompts) {
    DirectLink direct(console, prompts, options.port);
    WindowLink window(console);
    // When the window reaches the device, no port is opened by this process at all.
    const bool throughWindow = window.Reaches(direct.Device());

    switch (options.command) {
    case CliOptions::Command::Read: {
        RecordedReading reading;
        const int code = throughWindow ? window.Measure(reading) : OnOpenPort(direct, [&] {
            QString text;
            const int measured = direct.Measure(text);
            // The reply is wrapped with the current time so both paths hand the printers the same
            // RecordedReading.
            reading = MakeRecordedReading(text, {}, {}, false, 0, QDateTime::currentDateTime());
            return measured;
        });
        if (code != ExitDone)
            return code;
        const int printed =
            Print(console, options.json ? JsonReading(reading) : ReadableValue(reading));
        // A print failure wins over an unusable reading; otherwise the reading is checked only
        // after it is already on standard output.
        return printed != ExitDone ? printed
                                   : Usable(console, QStringLiteral("S?"), reading.reading);
    }
    case CliOptions::Command::Send:
    case CliOptions::Command::Identify: {
        const bool identify = options.command == CliOptions::Command::Identify;
        QString reply;
        int code = ExitDone;
        if (throughWindow) {
            code = window.Send(identify ? QStringLiteral("I?") : options.instrumentCommand, reply);
        } else if (identify) {
            // The opening itself asks "I?".
            code = OnOpenPort(direct, [&] {
                reply = direct.Identity();
                // The identity was taken while opening, so this exchange cannot fail on its own.
                return int(ExitDone);
            });
        } else {
            code = OnOpenPort(direct,
                              [&] { return direct.Transact(options.instrumentCommand, reply); });
        }
        if (code != ExitDone)
            return code;
        const int printed = Print(console, reply);
        // The identify reply is never passed to Usable, so an "ERR" answer to it still ends with
        // the printing's code.
        return printed != ExitDone || identify ? printed
                                               : Usable(console, options.instrumentCommand, reply);
    }
    case CliOptions::Command::State: {
        InstrumentCodes codes;
        const int code = throughWindow
                             ? window.ReadState(codes)
                             : OnOpenPort(direct, [&] { return direct.ReadState(codes); });
        if (code != ExitDone)
            return code;
        return Print(console, options.json ? JsonState(codes) : ReadableState(codes));
    }
    // These commands are run elsewhere; reaching here with one of them falls through to
    // ExitBadUsage.
    case CliOptions::Command::Log:
    case CliOptions::Command::Serve:
    case CliOptions::Command::Ports:
    case CliOptions::Command::Publish:
        break;
    }
    return ExitBadUsage;
}

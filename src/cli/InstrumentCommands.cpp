#include "InstrumentCommands.h"

#include "CliOptions.h"
#include "Console.h"
#include "DirectLink.h"
#include "ReadingText.h"
#include "WindowLink.h"

#include <QDateTime>

namespace {

// One exchange on the port itself: opened and the instrument detected, then closed again.
template <class Exchange> int OnOpenPort(DirectLink &direct, Exchange exchange) {
    const int opened = direct.Open();
    if (opened != ExitDone)
        return opened;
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

} // namespace

int RunInstrumentCommand(const CliOptions &options, Console &console, Prompts &prompts) {
    DirectLink direct(console, prompts);
    WindowLink window(console);
    const bool throughWindow = window.Serves(direct.Device());

    switch (options.command) {
    case CliOptions::Command::Read: {
        RecordedReading reading;
        const int code = throughWindow ? window.Measure(reading) : OnOpenPort(direct, [&] {
            QString text;
            const int measured = direct.Measure(text);
            reading = MakeRecordedReading(text, {}, {}, false, 0, QDateTime::currentDateTime());
            return measured;
        });
        if (code != ExitDone)
            return code;
        return Print(console, options.json ? JsonReading(reading) : ReadableValue(reading));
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
                return int(ExitDone);
            });
        } else {
            code = OnOpenPort(direct,
                              [&] { return direct.Transact(options.instrumentCommand, reply); });
        }
        return code != ExitDone ? code : Print(console, reply);
    }
    case CliOptions::Command::State: {
        InstrumentCodes codes;
        const int code = throughWindow ? window.ReadState(codes)
                                       : OnOpenPort(direct, [&] { return direct.ReadState(codes); });
        if (code != ExitDone)
            return code;
        return Print(console, options.json ? JsonState(codes) : ReadableState(codes));
    }
    case CliOptions::Command::Log:
        break;
    }
    return ExitBadUsage;
}

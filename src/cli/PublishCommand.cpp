#include "cli/PublishCommand.h"

#include "cli/BrokerPassword.h"
#include "cli/CliOptions.h"
#include "cli/Console.h"
#include "cli/ExitCode.h"
#include "cli/StopSignals.h"
#include "common/PlainFile.h"
#include "publish/BrokerPublisher.h"
#include "record/RecordingResume.h"

#include <QFile>
#include <QFileInfo>

namespace {

using Clock = std::chrono::steady_clock;

// How often the end is looked for.
constexpr auto LookPause = std::chrono::milliseconds(100);
// How long the end waits for the rows sent and not yet acknowledged.
constexpr auto PublishGrace = std::chrono::seconds(10);

// Why path is no recording to publish; empty when it is one.
QString Refusal(const QString &path) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !OpenForReading(file))
        return QStringLiteral("%1 cannot be read").arg(path);
    if (!InspectRecording(file.handle()).formatKnown)
        return QStringLiteral("%1 is not a recording of this format").arg(path);
    return QString();
}

} // namespace

int RunPublish(const CliOptions &options, Console &console) {
    QStringList recordings;
    for (const QString &path : options.publishFiles) {
        const QString refusal = Refusal(path);
        if (!refusal.isEmpty()) {
            console.Complain(refusal);
            return ExitBadUsage;
        }
        recordings << QFileInfo(path).absoluteFilePath();
    }
    BrokerSettings broker = *options.broker;
    // Named after the recording, as a log's after its device.
    if (broker.prefix.isEmpty())
        broker.prefix = DefaultTopicPrefix(QFileInfo(recordings.constLast()).completeBaseName());
    if (!ReadBrokerPassword(options, console, broker.password))
        return ExitBadUsage;
    BrokerPublisher publisher(broker, [&console](const QString &text) { console.Complain(text); });
    publisher.Start(recordings);
    while (options.follow || !publisher.Drained()) {
        if (!StopSignals::WaitUntil(Clock::now() + LookPause))
            break;
    }
    publisher.Finish(PublishGrace);
    return ExitDone;
}

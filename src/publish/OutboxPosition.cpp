#include "publish/OutboxPosition.h"

#include "common/PlainFile.h"
#include "common/TextFile.h"

#include <QStringList>

namespace {

// Four short lines.
constexpr qint64 MaxPositionBytes = 4096;

const QString BrokerKey = QStringLiteral("broker ");
const QString RunKey = QStringLiteral("run ");
const QString LineKey = QStringLiteral("line ");
const QString OffsetKey = QStringLiteral("offset ");

} // namespace

QString PositionPath(const QString &recording) {
    return recording + QStringLiteral(".published");
}

OutboxPosition ReadPosition(const QString &recording, const QString &broker) {
    OutboxPosition start{broker, QString(), 0, 0};
    const auto text = ReadSmallFile(PositionPath(recording), MaxPositionBytes);
    if (!text)
        return start;
    OutboxPosition kept;
    bool lineRead = false;
    bool offsetRead = false;
    // CRLF endings are accepted, unknown lines ignored, and a repeated key's last value wins.
    for (QString line : QString::fromUtf8(*text).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.startsWith(BrokerKey))
            kept.broker = line.mid(BrokerKey.size());
        else if (line.startsWith(RunKey))
            kept.run = line.mid(RunKey.size());
        else if (line.startsWith(LineKey))
            kept.line = line.mid(LineKey.size()).toLongLong(&lineRead);
        else if (line.startsWith(OffsetKey))
            kept.offset = line.mid(OffsetKey.size()).toLongLong(&offsetRead);
    }
    // "offset abc" leaves offsetRead false and gives the start; a file without its run line is
    // accepted with an empty run.
    if (kept.broker != broker || !lineRead || !offsetRead || kept.line < 0 || kept.offset < 0)
        return start;
    return kept;
}

bool WritePosition(const QString &recording, const OutboxPosition &position, QString &error) {
    TextFileWriter writer(PositionPath(recording));
    if (writer.Open()) {
        writer.WriteLine(BrokerKey + position.broker);
        writer.WriteLine(RunKey + position.run);
        writer.WriteLine(LineKey + QString::number(position.line));
        writer.WriteLine(OffsetKey + QString::number(position.offset));
        if (writer.Commit())
            return true;
    }
    // A failed Open or Commit both end here with the writer's error.
    error = writer.ErrorString();
    return false;
}

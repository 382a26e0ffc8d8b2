// How far the broker has acknowledged a recording's rows, kept in a small file beside it
// ("FILE.published") and replaced whole on each change, so that a run ended at any moment, even
// killed, leaves the old position or the new one: the rows after it are published again, and
// a consumer drops the repeats by their (run, seq).
#pragma once

#include <QString>

struct OutboxPosition {
    // The broker's address (BrokerSettings::Address()): another broker has had none of the rows.
    QString broker;
    // The run of the recording it was kept for: a file replaced by another recording under the
    // same name starts from its beginning.
    QString run;
    // The last acknowledged row's number, and the file's bytes up to its line end.
    qint64 line = 0;
    qint64 offset = 0;

    bool operator==(const OutboxPosition &) const = default;
};

QString PositionPath(const QString &recording);
// The position kept for recording and broker; the start when there is none, it names another
// broker or cannot be read.
OutboxPosition ReadPosition(const QString &recording, const QString &broker);
// False, with error, when it could not be written; the old one is then kept.
bool WritePosition(const QString &recording, const OutboxPosition &position, QString &error);

// CSV text after RFC 4180 (fields quoted where needed, CR LF between records) and the columns
// that the recorder and the export write: one reading a record, a dot as decimal separator
// whatever the user's locale.
#pragma once

#include "record/RecordedReading.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <optional>

// ISO 8601 with milliseconds and the offset always written as +hh:mm, also at UTC, so that every
// time names its zone the same way: the recordings' times, and those that scripts get.
QString IsoTimeWithOffset(const QDateTime &time);

// The column names, in order: the header row of every recording and export.
const QStringList &ReadingColumns();

// One record, CR LF included, in UTF-8.
QByteArray CsvRecord(const QStringList &fields);

// The fields of one record (a line without its line ending); empty when its quoting is broken.
std::optional<QStringList> ParseCsvRecord(const QString &line);

// The fields of a reading under ReadingColumns().
QStringList ReadingFields(const RecordedReading &reading);
// The reading back from its fields; empty when they do not hold one.
std::optional<RecordedReading> ReadingFromFields(const QStringList &fields, bool series);

// What a line of a recording holds: a reading; nothing to read (a blank line, a "#" line, the
// header row); or a line that does not parse, which is skipped as damaged.
enum class RecordingLine { Reading, Nothing, Damaged };

// No line that the recorder or the logger writes comes near this (a reading's line is about a
// hundred bytes): a longer one is damaged, and is not read into memory.
constexpr qsizetype MaxRecordingLineBytes = 64 * 1024;

// One line, without its LF (a CR before it is allowed); `reading` is set for a Reading.
RecordingLine ParseRecordingLine(QByteArray line, bool series, RecordedReading &reading);

// The readings of a CSV text; lines that hold none, damaged lines included, are skipped.
QList<RecordedReading> ParseReadings(const QByteArray &text, bool series);

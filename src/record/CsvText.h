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

// The columns of a recording. Current: its number in `line` and the list's text in `list`, at
// the end so that readers that take columns by name read earlier files alike. Early: the seven
// columns of recordings made before, whose `line` held the list's text (the window's) or the
// number (the log's); a file of that format goes on in it, so that its rows stay one table.
enum class RecordingFormat { Current, Early };

// The column names, in order: the header row of every recording and export.
const QStringList &ReadingColumns(RecordingFormat format = RecordingFormat::Current);

// One record, CR LF included, in UTF-8.
QByteArray CsvRecord(const QStringList &fields);

// The fields of one record (a line without its line ending); empty when its quoting is broken.
std::optional<QStringList> ParseCsvRecord(const QString &line);

// Numbers for other programs: a dot, no group separators, 15 significant digits (all that a
// decimal text carries through a double), whatever the user's locale.
QString PortableNumber(double value);

// The fields of a reading under ReadingColumns(format): its sequence in `line`.
QStringList ReadingFields(const RecordedReading &reading,
                          RecordingFormat format = RecordingFormat::Current);
// The reading back from the fields of a row of either format (told by their count); empty when
// they do not hold one. An early row's `line` is its list text, and its number when it is one.
std::optional<RecordedReading> ReadingFromFields(const QStringList &fields, bool series);

// A row's number as its `line` column holds it: digits alone; the highest number for digits
// beyond it; empty for any other text.
std::optional<qint64> RowNumber(QStringView text);

// What a line of a recording holds: a reading; nothing to read (a blank line, a "#" line of an
// early file, a header row); or a line that does not parse, which is skipped as damaged.
enum class RecordingLine { Reading, Nothing, Damaged };

// No line that the recorder or the logger writes comes near this (a reading's line is about a
// hundred bytes): a longer one is damaged, and is not read into memory.
constexpr qsizetype MaxRecordingLineBytes = 64 * 1024;

// One line, without its LF (a CR before it is allowed); `reading` is set for a Reading.
RecordingLine ParseRecordingLine(QByteArray line, bool series, RecordedReading &reading);

// The readings of a CSV text; lines that hold none, damaged lines included, are skipped.
QList<RecordedReading> ParseReadings(const QByteArray &text, bool series);

// Readings and the instrument's state as the command line prints them: a line for people, or
// one JSON object a line for programs. Numbers are written with a dot whatever the locale.
#pragma once

#include "link/InstrumentState.h"
#include "record/RecordedReading.h"

#include <QString>

// "0.01234 V"; an overload as the instrument sent it, with "(overload)"; a reply that is no
// reading quoted, with "(not a reading)".
QString ReadableValue(const RecordedReading &reading);
// A log's line: its number, time, value and mark, or the error of a reading that failed.
QString ReadableLogLine(const RecordedReading &row);

// time, value (null for an overload and a reply that is no reading), unit, reading, overload;
// for a log's row also seq (the number in its line) and mark ("+", "-", empty, "not a reading",
// or the error of a reading that failed).
QString JsonReading(const RecordedReading &reading);
QString JsonLogRow(const RecordedReading &row);

// One line a code: its name, number and meaning.
QString ReadableState(const InstrumentCodes &codes);
// The same keys as the typed D-Bus interface's State.
QString JsonState(const InstrumentCodes &codes);

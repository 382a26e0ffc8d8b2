// A logged reading as one JSON object: what `log --json` prints a line of and what goes to the
// broker, made in one place so that the two never differ.
#pragma once

#include "record/RecordedReading.h"

#include <QJsonObject>

// time, value (null for an overload and a reply that is no reading), unit, reading, overload.
QJsonObject ReadingObject(const RecordedReading &reading);
// ReadingObject and, for a log's row, seq (the number in its line) and mark ("+", "-", empty,
// "not a reading", or the error of a reading that failed).
QJsonObject LogRowObject(const RecordedReading &row);

// A stand-in for the status area in tests of the link: records status lines and repaints.
#pragma once

#include "common/StatusSink.h"

#include <QStringList>

class RecordingStatus : public StatusSink {
public:
    QStringList status; // lines since the last clearing
    int repaints = 0;

    void ShowStatus(const QString &text) override { status << text; }
    void ClearStatus() override { status.clear(); }
    void RepaintNow() override { ++repaints; }
};

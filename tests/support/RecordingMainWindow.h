// A stand-in for the main window in tests of the link: records status lines and DDE writes.
#pragma once

#include "common/MainWindowServices.h"

#include <QStringList>

class RecordingMainWindow : public MainWindowServices {
public:
    QStringList status;     // lines since the last clearing
    QStringList ddeReplies; // every text written into the DDE item
    int repaints = 0;
    bool locked = false;

    void ShowStatus(const QString &text) override { status << text; }
    void ClearStatus() override { status.clear(); }
    void RepaintNow() override { ++repaints; }
    void SetDdeReply(const QString &text) override { ddeReplies << text; }
    void LockMainControls() override { locked = true; }
    void UnlockMainControls() override { locked = false; }
};

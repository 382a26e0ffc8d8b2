// Where the link and the acquisition report what they are doing, as the lines of a status area:
// the window shows them in its status area, the command line on its terminal.
#pragma once

#include <QString>

class StatusSink {
public:
    virtual ~StatusSink() = default;

    // Prints text as the next status line.
    virtual void ShowStatus(const QString &text) = 0;
    void ShowReady() { ShowStatus(QStringLiteral("Ready")); }
    // Prints text as the next status line, one that tells of a failure: every failure is told
    // here, so that a front end can make it heard as well as shown.
    virtual void ShowFailure(const QString &text) { ShowStatus(text); }
    // Erases every status line; the next one goes to the top-left corner.
    virtual void ClearStatus() = 0;
    // Makes the lines so far visible before a blocking wait. A sink that shows each line as it
    // comes has nothing more to do.
    virtual void RepaintNow() {}
};

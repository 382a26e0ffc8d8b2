// The protocol module: command transactions with the instrument, the reading query, the identity
// check and the opening of the chosen port followed by that check. Every reply goes through its
// transaction, which never takes a reply as the answer to a command it does not answer.
#pragma once

#include "common/Prompts.h"
#include "common/StatusSink.h"
#include "link/ConnectionDoctor.h"
#include "link/DdeState.h"
#include "link/RS232.h"
#include "link/ReplyKinds.h"

#include <QString>

class Protocol : private LinkWatcher {
public:
    Protocol(RS232 &serial, StatusSink &status, Prompts &prompts, const DdeState &dde);
    ~Protocol() override;
    Protocol(const Protocol &) = delete;
    Protocol &operator=(const Protocol &) = delete;

    // A line that keeps handing over replies nobody asked for is not chased for ever: when it
    // is still out of step after this many "I?", the command fails without going out.
    static constexpr int MaxResynchronisations = 3;

    // 1 when the last reply ended with DC1.
    qint16 ReplyComplete = 0;
    // 1 when the last opening found the instrument; closing the port leaves it as it is.
    qint16 InstrumentPresent = 0;
    // The instrument's last complete reply to "I?", for the recordings' headers.
    QString IdentityReply;
    // OpenComPort's result at the last OpenAndDetect: 0 when the port opened.
    qint16 OpenResult = 0;
    // The line-error word that ended the last transaction; 0 when it ended without one.
    quint32 LastLineErrors = 0;

    // Sends a command line and waits for its reply. 1 = complete reply in reply; 0 = failure
    // (line error: nothing shown; time-out: "Response time-out occurs" unless DDE is active).
    // A reply recognisably answering another command is dropped, and the answer is read on
    // within the same time-out. Whole replies that came unasked are dropped before the command
    // goes out. On a line out of step, "I?" goes first and every reply up to the identity is
    // dropped; a command that is "I?" itself does that on its own.
    qint16 Transact(const QString &command, QString &reply);
    // "S?": 1 = the reading is in reading; 0 = failure, reading unchanged.
    qint16 QueryMeasure(QString &reading);
    // "I?": 1 = the reply contains "KV5270"; 0 = another reply; 2 = no complete reply.
    qint16 DetectInstrument();
    // The port name that the next opening opens, as the user chose or typed it ("Com1",
    // "/dev/ttyUSB0"); the front end tells it whenever it changes.
    void SetPort(const QString &port) { m_port = port; }
    const QString &Port() const { return m_port; }
    // Opens the port and detects the instrument. 1 = open and found; 0 = the port is closed.
    qint16 OpenAndDetect();

    RS232 &Serial() { return m_serial; }
    // After the lines of a port that does not open, the doctor adds one that says why.
    void UseDoctor(const ConnectionDoctor *doctor) { m_doctor = doctor; }

private:
    // Sends the command and reads its answer. resynchronising: every reply before the
    // identity is dropped, else only the stray ones.
    qint16 Exchange(const QString &command, bool resynchronising, QString &reply);
    quint32 ReadAnswer(ReplyKind asked, bool resynchronising, QString &reply);

    void WaitBegins() override;
    void WaitEnds() override;
    // The activity is over: its dropped replies are told, once.
    void PortClosed() override;

    RS232 &m_serial;
    StatusSink &m_status;
    Prompts &m_prompts;
    const DdeState &m_dde;
    const ConnectionDoctor *m_doctor = nullptr;
    QString m_port;
    // Replies dropped since the port was opened.
    int m_droppedReplies = 0;
};

/*
 * Runs command transactions with the instrument while keeping each reply matched to its command.
 * Transact drops whole replies that came unasked and brings an out-of-step line back with "I?".
 * Exchange sends the line, and ReadAnswer reads until a reply that answers it arrives. As the
 * serial layer's watcher it shows the wait pointer and reports dropped replies once per close.
 */
#include "link/Protocol.h"

#include "link/PortNames.h"

namespace {

const QString IdentityQuery = QStringLiteral("I?");

QString DroppedRepliesLine(int count) {
    if (count == 1)
        return QStringLiteral("1 stray reply from the instrument was dropped");
    return QStringLiteral("%1 stray replies from the instrument were dropped").arg(count);
}

} // namespace

Protocol::Protocol(RS232 &serial, StatusSink &status, Prompts &prompts, const DdeState &dde)
    : m_serial(serial)
    , m_status(status)
    , m_prompts(prompts)
    , m_dde(dde) {
    m_serial.UseWatcher(this);
}

Protocol::~Protocol() {
    // Unhooks only if still the registered watcher, leaving any later one in place.
    if (m_serial.Watcher() == this)
        m_serial.UseWatcher(nullptr);
}

qint16 Protocol::Transact(const QString &command, QString &reply) {
    // The instrument answers in order: once the identity's reply is in, and nothing has come
    // after it (the identity's own reply may come twice, or with an extra DC1), the line is in
    // step. A command that is "I?" itself resynchronises on its own.
    m_droppedReplies += m_serial.DropUnaskedReplies();
    // "I?" is itself the resynchronising query, so when the line is out of step it runs once in
    // that mode rather than behind another "I?".
    if (ReplyKinds::AskedBy(command) == ReplyKind::Identity)
        return Exchange(command, !m_serial.InStep(), reply);
    // With MaxResynchronisations at 3, a line still out of step after three identity replies fails
    // the command with 0, unsent.
    for (int round = 0; !m_serial.InStep(); ++round) {
        if (round == MaxResynchronisations)
            return 0;
        QString identity;
        if (Exchange(IdentityQuery, true, identity) != 1)
            return 0;
        m_droppedReplies += m_serial.DropUnaskedReplies();
    }
    return Exchange(command, false, reply);
}

qint16 Protocol::Exchange(const QString &command, bool resynchronising, QString &reply) {
    // Replies still owed to earlier lines are awaited and discarded first, so they cannot pass for
    // the identity.
    if (resynchronising)
        m_droppedReplies += m_serial.DropLateReplies();
    LastLineErrors = m_serial.SendLine(command);
    if (LastLineErrors != 0)
        return 0;
    // Reset here because ReadReplyBefore only ever sets it to 1.
    ReplyComplete = 0;
    m_prompts.ShowWaitPointer();
    LastLineErrors = ReadAnswer(ReplyKinds::AskedBy(command), resynchronising, reply);
    m_prompts.RestorePointer();
    if (LastLineErrors != 0)
        return 0;
    if (ReplyComplete == 1)
        return 1;
    if (m_dde.DdeActive == 0) {
        m_prompts.MessageBox(PromptIcon::Critical, PromptButtons::Ok,
                             QStringLiteral("Communications"),
                             QStringLiteral("Response time-out occurs"));
    }
    return 0;
}

quint32 Protocol::ReadAnswer(ReplyKind asked, bool resynchronising, QString &reply) {
    // One deadline for the answer, however many replies come before it.
    const auto deadline = m_serial.ReplyDeadline();
    for (;;) {
        const quint32 word = m_serial.ReadReplyBefore(deadline, reply, ReplyComplete);
        if (word != 0 || ReplyComplete != 1)
            return word;
        // While resynchronising, every reply other than the identity is dropped. Otherwise only
        // replies recognisably answering another command are dropped. Each drop clears
        // ReplyComplete and reads on against the same deadline.
        if (resynchronising) {
            if (ReplyKinds::KindOf(reply) == ReplyKind::Identity) {
                m_serial.Resynchronised();
                return 0;
            }
        } else if (!ReplyKinds::IsStray(asked, reply)) {
            m_serial.ReplyTaken();
            return 0;
        }
        ++m_droppedReplies;
        ReplyComplete = 0;
    }
}

void Protocol::WaitBegins() {
    m_prompts.ShowWaitPointer();
}

void Protocol::WaitEnds() {
    m_prompts.RestorePointer();
}

void Protocol::PortClosed() {
    // The count gathers drops from DropUnaskedReplies and ReadAnswer since the last close.
    if (m_droppedReplies > 0)
        m_status.ShowStatus(DroppedRepliesLine(m_droppedReplies));
    m_droppedReplies = 0;
}

qint16 Protocol::QueryMeasure(QString &reading) {
    QString reply;
    const qint16 result = Transact(QStringLiteral("S?"), reply);
    if (result == 1)
        reading = reply;
    return result;
}

qint16 Protocol::DetectInstrument() {
    m_status.ShowStatus(QStringLiteral("Searching instrument..."));
    m_status.RepaintNow();
    QString reply;
    // Any transaction failure (time-out, line error, closed port) maps to 2.
    if (Transact(IdentityQuery, reply) != 1)
        return 2;
    IdentityReply = reply;
    return ReplyKinds::KindOf(reply) == ReplyKind::Identity ? 1 : 0;
}

qint16 Protocol::OpenAndDetect() {
    m_status.ShowStatus(QStringLiteral("Opening ") + m_port + QStringLiteral(" in progress..."));
    const QString deviceName = DeviceNameOf(m_port);
    InstrumentPresent = 0;
    OpenResult = m_serial.OpenComPort(deviceName);
    if (OpenResult != 0) {
        m_status.ShowFailure(QStringLiteral("Failed opening ") + deviceName);
        if (m_doctor)
            m_doctor->Report(deviceName, m_status);
        return 0;
    }
    // Case 0 means something answered but not the instrument: the port closes and, outside DDE, a
    // box says so. Case 2 closes silently, since Exchange has already shown any time-out.
    switch (DetectInstrument()) {
    case 1:
        InstrumentPresent = 1;
        m_status.ShowStatus(QStringLiteral("Instrument present"));
        return 1;
    case 0:
        m_serial.CloseComPort();
        if (m_dde.DdeActive == 0) {
            m_prompts.MessageBox(PromptIcon::Critical, PromptButtons::Ok,
                                 QStringLiteral("Detection ") + ReplyKinds::InstrumentName,
                                 QStringLiteral("Can't find the instrument"));
        }
        break;
    default:
        m_serial.CloseComPort();
        break;
    }
    m_status.ShowFailure(QStringLiteral("Instrument absent"));
    return 0;
}

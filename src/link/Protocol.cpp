#include "Protocol.h"

namespace {

const QString InstrumentName = QStringLiteral("KV5270");

} // namespace

Protocol::Protocol(RS232 &serial, MainWindowServices &window, Prompts &prompts, const DdeState &dde)
    : m_serial(serial)
    , m_window(window)
    , m_prompts(prompts)
    , m_dde(dde) {}

qint16 Protocol::Transact(const QString &command, QString &reply) {
    LastLineErrors = m_serial.SendLine(command);
    if (LastLineErrors != 0)
        return 0;
    ReplyComplete = 0;
    m_prompts.ShowWaitPointer();
    LastLineErrors = m_serial.ReadReply(reply, ReplyComplete);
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

qint16 Protocol::QueryMeasure(QString &reading) {
    QString reply;
    const qint16 result = Transact(QStringLiteral("S?"), reply);
    if (result == 1)
        reading = reply;
    return result;
}

qint16 Protocol::DetectInstrument() {
    m_window.ShowStatus(QStringLiteral("Searching instrument..."));
    m_window.RepaintNow();
    QString reply;
    if (Transact(QStringLiteral("I?"), reply) != 1)
        return 2;
    IdentityReply = reply;
    return reply.contains(InstrumentName, Qt::CaseSensitive) ? 1 : 0;
}

qint16 Protocol::OpenAndDetect() {
    QString deviceName = m_window.PortText();
    m_window.ShowStatus(QStringLiteral("Opening ") + deviceName +
                        QStringLiteral(" in progress..."));
    deviceName += QLatin1Char(':');
    InstrumentPresent = 0;
    OpenResult = m_serial.OpenComPort(deviceName);
    if (OpenResult != 0) {
        m_window.ShowStatus(QStringLiteral("Failed opening ") + deviceName);
        if (m_doctor)
            m_doctor->Report(deviceName, m_window);
        return 0;
    }
    switch (DetectInstrument()) {
    case 1:
        InstrumentPresent = 1;
        m_window.ShowStatus(QStringLiteral("Instrument present"));
        return 1;
    case 0:
        m_serial.CloseComPort();
        if (m_dde.DdeActive == 0) {
            m_prompts.MessageBox(PromptIcon::Critical, PromptButtons::Ok,
                                 QStringLiteral("Detection ") + InstrumentName,
                                 QStringLiteral("Can't find the instrument"));
        }
        break;
    default:
        m_serial.CloseComPort();
        break;
    }
    m_window.ShowStatus(QStringLiteral("Instrument absent"));
    return 0;
}

/*
 * Serves the instrument and series interfaces on D-Bus. Each instrument method first asks PortBusy
 * whether a client may use the port now. It then runs its work through the InstrumentAccess inside
 * a ClientCommandScope, and Refuse turns any outcome but Done into a D-Bus error reply. Readings
 * from the list and the control panel go out through Announce as the Reading signal. Register
 * keeps the bus that RunningChanged later sends on.
 */
#include "dde/InstrumentService.h"

#include "Instrument1Adaptor.h"
#include "Series1Adaptor.h"
#include "common/BusNames.h"
#include "dde/ClientAccess.h"
#include "dde/InstrumentAccess.h"
#include "dde/SeriesControl.h"
#include "link/CommandLine.h"
#include "link/DdeState.h"
#include "link/InstrumentState.h"
#include "link/LinkFailure.h"
#include "link/PortNames.h"
#include "link/Protocol.h"
#include "link/RS232.h"
#include "link/Reading.h"
#include "record/CsvText.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDateTime>

#include <cmath>
#include <limits>

namespace {

// The double result when an error reply was sent or the reading carries no value, as an overload
// does.
constexpr double NoValue = std::numeric_limits<double>::quiet_NaN();
// Longer than any series needs, short enough that no clock arithmetic overflows.
constexpr double LongestInterval = 100.0 * 365 * 24 * 3600;

} // namespace

InstrumentService::InstrumentService(InstrumentAccess &access, Protocol &protocol, DdeState &dde,
                                     const ConnectionDoctor &doctor, QObject *parent)
    : QObject(parent)
    , m_access(access)
    , m_protocol(protocol)
    , m_dde(dde)
    , m_doctor(doctor) {
    // The adaptor belongs to the object and relays the Reading signal.
    new Instrument1Adaptor(this);
}

// Start and Stop reach m_series without a check and rely on this having run; Running alone
// tolerates its absence.
void InstrumentService::OfferSeries(SeriesControl &series) {
    m_series = &series;
    connect(&series, &SeriesControl::Started, this, &InstrumentService::Started);
    connect(&series, &SeriesControl::Ended, this, &InstrumentService::Ended);
    // Clients that watch properties see Running change without asking.
    connect(&series, &SeriesControl::Started, this, &InstrumentService::RunningChanged);
    connect(&series, &SeriesControl::Ended, this, &InstrumentService::RunningChanged);
    new Series1Adaptor(this);
}

// An empty name falls back to the default service name. The bus is kept even when the offer fails.
bool InstrumentService::Register(const QDBusConnection &bus, const QString &name) {
    m_bus = bus;
    return m_offer.Offer(bus, name.isEmpty() ? BusNames::Service() : name,
                         {{BusNames::ObjectPath(), this}});
}

void InstrumentService::RunningChanged() {
    // The standard properties signal built by hand: the interface, the changed values, then an
    // empty list of invalidated properties.
    QDBusMessage changed = QDBusMessage::createSignal(
        BusNames::ObjectPath(), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"));
    changed << QStringLiteral("org.ampelio.Series1")
            << QVariantMap{{QStringLiteral("Running"), Running()}} << QStringList();
    m_bus.send(changed);
}

QString InstrumentService::Device() const {
    return m_protocol.Serial().DevicePath(DeviceNameOf(m_protocol.Port()));
}

// On any refusal the out parameters are left untouched and NaN is returned. When the reading has
// no value, overload is true and the result is NaN.
double InstrumentService::Measure(QString &unit, QString &reading, bool &overload, QString &time) {
    if (PortBusy())
        return NoValue;
    TakenReading taken;
    const ClientSessionOutcome outcome = [&] {
        // The scope covers only the measurement itself, so DdeActive is back to 0 before errors
        // are sent or the reading is interpreted.
        const ClientCommandScope command(m_dde);
        return m_access.Measure(taken);
    }();
    if (outcome != ClientSessionOutcome::Done) {
        Refuse(outcome);
        return NoValue;
    }
    // In the window the line is in the list as for any one-shot; a script gets no number for it.
    if (ReadingInterpreter::FormOf(taken.reading) == ReadingForm::NotAReading) {
        sendErrorReply(BusNames::NotAReadingError(), NotAReadingLine(taken.reading));
        return NoValue;
    }
    const RecordedReading recorded = MakeRecordedReading(
        taken.reading, taken.listLine, taken.mark, false, OneShotSeconds(taken.time), taken.time);
    unit = recorded.unit;
    reading = recorded.reading;
    overload = !recorded.value;
    time = IsoTimeWithOffset(recorded.time);
    return recorded.value.value_or(NoValue);
}

QString InstrumentService::Send(const QString &command) {
    // "S?" is refused before the busy check, so a script is pointed to Measure even while the port
    // is held. Every other command must pass ScriptCommandRefusal before the port is looked at.
    if (command == QLatin1String("S?")) {
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("readings are taken with Measure"));
        return {};
    }
    if (const QString refusal = ScriptCommandRefusal(command); !refusal.isEmpty()) {
        sendErrorReply(QDBusError::InvalidArgs, refusal);
        return {};
    }
    if (PortBusy())
        return {};
    QString reply;
    const ClientSessionOutcome outcome =
        RunClientCommand([&] { return m_protocol.Transact(command, reply) == 1; });
    if (outcome != ClientSessionOutcome::Done) {
        Refuse(outcome);
        return {};
    }
    return reply;
}

QVariantMap InstrumentService::State() {
    if (PortBusy())
        return {};
    // Codes of their own, all 0 until read: the control panel's stay as it drew them.
    InstrumentState state(m_protocol);
    const ClientSessionOutcome outcome = RunClientCommand([&] {
        state.ReadInstrumentState();
        // A reply that names no known state leaves its code at 0; only a transaction that
        // failed is an error.
        return m_protocol.LastLineErrors == 0 && m_protocol.ReplyComplete == 1;
    });
    if (outcome != ClientSessionOutcome::Done) {
        Refuse(outcome);
        return {};
    }
    return state.CodesAndNames();
}

void InstrumentService::Start(double interval, uint count) {
    // NaN fails both comparisons, so isfinite must reject it first. An interval of 4e9 s exceeds
    // LongestInterval (3,153,600,000 s, a hundred years) and is refused too.
    if (!std::isfinite(interval) || interval < 0 || interval > LongestInterval) {
        sendErrorReply(QDBusError::InvalidArgs,
                       QStringLiteral("the interval is in seconds, 0 or more"));
        return;
    }
    // A running series is refused rather than restarted.
    if (m_series->Running()) {
        sendErrorReply(BusNames::SeriesRunningError(),
                       QStringLiteral("a series runs: stop it first"));
        return;
    }
    m_series->Start(interval, count);
}

void InstrumentService::Stop() {
    m_series->Stop();
}

bool InstrumentService::Running() const {
    return m_series && m_series->Running();
}

void InstrumentService::ListReadingAdded(const RecordedReading &reading) {
    // Until start-up has finished nothing is announced. After that each list reading is tagged
    // "series" or "one-shot" from its own flag.
    if (!m_started)
        return;
    Announce(reading, reading.series ? QStringLiteral("series") : QStringLiteral("one-shot"));
}

void InstrumentService::PanelReadingTaken(const QString &reading) {
    // A panel reading is not in the list: it is built with an empty list line and mark and stamped
    // with the current time.
    Announce(MakeRecordedReading(reading, {}, {}, false, 0, QDateTime::currentDateTime()),
             QStringLiteral("panel"));
}

void InstrumentService::Announce(const RecordedReading &reading, const QString &kind) {
    // A line that is not a reading carries NotAReadingMark in place of its threshold mark. A
    // missing value goes out as NaN.
    const QString mark = ReadingInterpreter::FormOf(reading.reading) == ReadingForm::NotAReading
                             ? NotAReadingMark
                             : reading.mark.trimmed();
    emit Reading(IsoTimeWithOffset(reading.time), reading.value.value_or(NoValue), reading.unit,
                 reading.reading, mark, kind);
}

// The matching error is sent here, so a caller that gets true only returns an empty result.
// !m_started is passed as the starting flag.
bool InstrumentService::PortBusy() {
    const ClientBusy busy = m_access.Busy(!m_started);
    if (busy == ClientBusy::No)
        return false;
    // Told at once: the detection may wait out the reply time-out.
    if (busy == ClientBusy::Detecting) {
        sendErrorReply(BusNames::NoInstrumentError(), DescribeDetection(Device()));
        return true;
    }
    sendErrorReply(BusNames::PortBusyError(),
                   busy == ClientBusy::PortHeld
                       ? QStringLiteral("the port is in use by the program: a series, the "
                                        "control panel or a measurement waiting in a message "
                                        "box holds it")
                       : QStringLiteral("the program is starting"));
    return true;
}

// The scope lasts for the whole session, so no message box shows whatever work does or however it
// ends.
ClientSessionOutcome InstrumentService::RunClientCommand(const std::function<bool()> &work) {
    const ClientCommandScope command(m_dde);
    return m_access.Run(work);
}

void InstrumentService::Refuse(ClientSessionOutcome outcome) {
    const QString &port = m_protocol.Port();
    switch (outcome) {
    case ClientSessionOutcome::PortUnavailable:
        sendErrorReply(BusNames::PortUnavailableError(),
                       DescribeUnopenedPort(m_doctor, port, Device()));
        break;
    case ClientSessionOutcome::NoInstrument:
        sendErrorReply(BusNames::NoInstrumentError(), DescribeMissingInstrument(port, Device()));
        break;
    case ClientSessionOutcome::Failed:
    // Done only shares a case so that every outcome is covered; the shown callers pass it only
    // outcomes other than Done.
    case ClientSessionOutcome::Done:
        sendErrorReply(BusNames::TimeoutError(), DescribeFailedTransaction(m_protocol));
        break;
    case ClientSessionOutcome::ListFull:
        sendErrorReply(QDBusError::LimitsExceeded,
                       QStringLiteral("the measurement list is full (32767 lines): store it, "
                                      "then delete the current set"));
        break;
    }
}

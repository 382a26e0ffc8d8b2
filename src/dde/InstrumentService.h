// The typed interface for scripts, served under the names of BusNames.h: a measurement, a
// command and the front panel's state as D-Bus types, whatever the user's locale; failures as
// D-Bus errors; a signal for every reading the program takes. Calls run on the GUI thread like
// any other event, through the same opening and detection as a command poked into the item.
#pragma once

#include "dde/BusOffer.h"
#include "dde/ClientSession.h"
#include "record/RecordedReading.h"

#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

class Acquisition;
class AcquisitionView;
class ConnectionDoctor;
class Protocol;
class RS232;
class StatusSink;
struct DdeState;

class InstrumentService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_PROPERTY(QString Device READ Device)
public:
    InstrumentService(StatusSink &status, AcquisitionView &view, Acquisition &acquisition,
                      Protocol &protocol, RS232 &serial, DdeState &dde,
                      const ConnectionDoctor &doctor, QObject *parent = nullptr);

    // Offers the object and takes the bus name; on failure the program runs on without them,
    // and ErrorString() says why.
    bool Register(const QDBusConnection &bus);
    QString ErrorString() const { return m_offer.ErrorString(); }

    // Until start-up has finished every call finds the port busy and no reading is announced:
    // the readings that come back into the list then were taken by an earlier run.
    void StartUpFinished() { m_started = true; }

    // The interface, called by its adaptor.
    double Measure(QString &unit, QString &reading, bool &overload, QString &time);
    QString Send(const QString &command);
    QVariantMap State();
    QString Device() const;

    // A reading put into the measurement list (a one-shot or a series reading), and one that
    // the control panel took.
    void ListReadingAdded(const RecordedReading &reading);
    void PanelReadingTaken(const QString &reading);

signals:
    void Reading(const QString &time, double value, const QString &unit, const QString &reading,
                 const QString &mark, const QString &kind);

private:
    // True, with the error sent, when the port is not free for a client's command.
    bool PortBusy();
    // Sends the error that tells why a command could not be carried out.
    void Refuse(ClientSessionOutcome outcome);
    ClientSessionOutcome RunClientCommand(const std::function<bool()> &work);
    void Announce(const RecordedReading &reading, const QString &kind);

    StatusSink &m_status;
    AcquisitionView &m_view;
    Acquisition &m_acquisition;
    Protocol &m_protocol;
    RS232 &m_serial;
    DdeState &m_dde;
    const ConnectionDoctor &m_doctor;
    bool m_started = false;
    BusOffer m_offer;
};

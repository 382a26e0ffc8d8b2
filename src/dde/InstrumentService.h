// The typed interface for scripts, served under the names of BusNames.h: a measurement, a
// command and the front panel's state as D-Bus types, whatever the user's locale; failures as
// D-Bus errors; a signal for every reading the program takes. Calls run on the main thread like
// any other event, through whoever holds the instrument (InstrumentAccess): the window, with the
// same opening and detection as a command poked into the item, or a headless service, which
// may offer timed series on the same object too.
#pragma once

#include "dde/BusOffer.h"
#include "dde/ClientSession.h"
#include "record/RecordedReading.h"

#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

class ConnectionDoctor;
class InstrumentAccess;
class Protocol;
class SeriesControl;
struct DdeState;

class InstrumentService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_PROPERTY(QString Device READ Device)
    Q_PROPERTY(bool Running READ Running)
public:
    InstrumentService(InstrumentAccess &access, Protocol &protocol, DdeState &dde,
                      const ConnectionDoctor &doctor, QObject *parent = nullptr);

    // Adds org.ampelio.Series1 to the object, run by series; before Register.
    void OfferSeries(SeriesControl &series);
    // Offers the object and takes the bus name (the window's own unless told); on failure the
    // program runs on without them, and ErrorString() says why.
    bool Register(const QDBusConnection &bus, const QString &name = QString());
    QString ErrorString() const { return m_offer.ErrorString(); }

    // Until start-up has finished every call finds the port busy and no reading is announced:
    // the readings that come back into the list then were taken by an earlier run.
    void StartUpFinished() { m_started = true; }

    // The interface, called by its adaptor.
    double Measure(QString &unit, QString &reading, bool &overload, QString &time);
    QString Send(const QString &command);
    QVariantMap State();
    QString Device() const;
    // org.ampelio.Series1, called by its adaptor.
    void Start(double interval, uint count);
    void Stop();
    bool Running() const;

    // A reading taken by the holder (a one-shot or a series reading: in the window, put into
    // the measurement list), and one that the control panel took.
    void ListReadingAdded(const RecordedReading &reading);
    void PanelReadingTaken(const QString &reading);

signals:
    void Reading(const QString &time, double value, const QString &unit, const QString &reading,
                 const QString &mark, const QString &kind);
    void Started(double interval, uint count);
    void Ended(uint taken, const QString &reason, const QString &message);

private:
    // True, with the error sent, when the port is not free for a client's command.
    bool PortBusy();
    // Sends the error that tells why a command could not be carried out.
    void Refuse(ClientSessionOutcome outcome);
    ClientSessionOutcome RunClientCommand(const std::function<bool()> &work);
    // org.freedesktop.DBus.Properties.PropertiesChanged for Running.
    void RunningChanged();
    void Announce(const RecordedReading &reading, const QString &kind);

    InstrumentAccess &m_access;
    Protocol &m_protocol;
    DdeState &m_dde;
    SeriesControl *m_series = nullptr;
    const ConnectionDoctor &m_doctor;
    bool m_started = false;
    QDBusConnection m_bus{QString()};
    BusOffer m_offer;
};

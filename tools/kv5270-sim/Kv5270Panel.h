// The simulated instrument's front panel: function, coupling, range and autoranging, beep, hold,
// offset and key lock, the commands that read and change them, and the readings it gives.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>

class Kv5270Panel {
public:
    enum class Function { Volt, Amp, MilliAmp, Ohm, Diode, Decibel, Celsius, Fahrenheit };
    enum class Coupling { Dc, Ac, AcDc };

    Kv5270Panel();

    // Carries out one command line and gives its reply text (the DC1 is the transport's).
    QString Execute(const QString &command);

    // The quantity at the probes for the current function, in its base unit: volts (voltage,
    // diode), amperes (both current functions), ohms, decibels, degrees C or degrees F.
    void SetInput(double value) { m_inputs[int(m_function)] = value; }
    double Input() const { return m_inputs[int(m_function)]; }
    // Texts given, in order, to the next "S?" queries instead of the measured reading.
    void QueueReadings(const QStringList &readings) { m_queuedReadings += readings; }
    void SetIdentity(const QString &identity) { m_identity = identity; }
    // On (the default), readings wander about the input as a real bench quantity does: a slow
    // drift of a few tenths of a percent with a little noise. Off, they give the input exactly.
    void SetWandering(bool on) { m_wandering = on; }

    QString Reading() const;
    Function CurrentFunction() const { return m_function; }
    Coupling CurrentCoupling() const { return m_coupling; }
    bool HasCoupling() const;
    bool AutoRange() const { return m_autoRange; }
    int RangeInUse() const; // 1-based
    int RangeCount() const;
    bool Beep() const { return m_beep; }
    bool Hold() const { return m_hold; }
    bool Offset() const { return m_offset; }
    bool KeysLocked() const { return m_keysLocked; }

private:
    struct Range {
        double fullScale;  // base units
        double multiplier; // base units to displayed units
        const char *unit;
        int decimals;
    };
    const QList<Range> &Ranges() const;
    double RelativeValue() const;
    double WanderingInput() const;
    QString MeasuredReading() const;
    QString ModeText() const;
    QString SetFunction(Function function);
    QString SetCoupling(Coupling coupling);
    QString StepRange(int step);

    Function m_function = Function::Volt;
    Coupling m_coupling = Coupling::Dc;
    bool m_autoRange = true;
    int m_manualRange = 1;
    bool m_beep = false;
    bool m_hold = false;
    QString m_heldReading;
    bool m_offset = false;
    double m_reference = 0;
    bool m_keysLocked = false;
    QString m_identity;
    QList<double> m_inputs;
    QStringList m_queuedReadings;
    bool m_wandering = true;
    std::chrono::steady_clock::time_point m_poweredOn = std::chrono::steady_clock::now();
};

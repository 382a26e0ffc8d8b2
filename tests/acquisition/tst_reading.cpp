/*
 * Checks how instrument replies are read. IsOverload, ReadingValueText and ParseUnit turn a reply
 * into a value text scaled to a base unit and record that unit in CurrentUnit. DisplayReading
 * swaps unit spellings for display signs. FormOf and ReadingValue classify a reply strictly and
 * give its exact number. The value text follows the default locale's decimal separator, so each of
 * its rows runs under both en_US and de_DE. FormOf and ReadingValue are checked under a French
 * locale to show that they ignore it.
 */
#include "link/Reading.h"

#include <QtTest>

class TestReading : public QObject {
    Q_OBJECT
private slots:
    // Rows set the default locale, so it is reset to C after each one.
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void valueText_data();
    void valueText();
    void overloadKeepsUnitOfEarlierReading();
    void display_data();
    void display();
    void form_data();
    void form();
};

void TestReading::valueText_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<float>("factor");
    QTest::addColumn<bool>("overload");
    QTest::addColumn<QString>("value"); // with "." for the decimal separator

    // One table, added once for each locale below.
    struct Row {
        const char *name;
        QString reading;
        QString unit;
        float factor;
        bool overload;
        const char *value;
    };
    const QString degree(QChar(0x00B0));
    // Each value is the reading divided by its factor, e.g. 12.34 mV / 1000 = 0.01234 V; 0.01 uA /
    // 1000 = 1E-05 mA is written in exponent form; replies beyond double range come back
    // unchanged.
    const QList<Row> rows = {
        {"millivolts", "12.34 mV", "V", 1000, false, "0.01234"},
        {"negative millivolts, leading blank", " -12.34 mV", "V", 1000, false, "-0.01234"},
        {"volts", "12 V", "V", 1, false, "12"},
        {"amperes", "1.5 A", "A", 1, false, "1.5"},
        {"kilohms below 1005", "1.005 KOhm", "Ohm", 1000, false, "1005"},
        {"megohms below 8200000", "8.2 MOhm", "Ohm", 1000000, false, "8200000"},
        {"ohms", "1.5 Ohm", "Ohm", 1, false, "1.5"},
        {"microamperes", "12.5 uA", "mA", 1000, false, "0.0125"},
        {"milliamperes", "-3.2 mA", "mA", 1, false, "-3.2"},
        {"decibel", "5.0 dB", "dB", 1, false, "5"},
        {"celsius", "23.5 C", degree + "C", 1, false, "23.5"},
        {"fahrenheit", "75.2 F", degree + "F", 1, false, "75.2"},
        {"exponent in the reading", "1.2E3 V", "V", 1, false, "1200"},
        {"tiny value in exponent form", "0.01 uA", "mA", 1000, false, "1E-05"},
        {"glued volt is no unit", "5V", "", 1, false, "5"},
        {"lower-case millivolt is no unit", "5 mv", "", 1, false, "5"},
        {"lower-case kilohm is no unit", "3.3 kOhm", "", 1, false, "3.3"},
        {"glued millivolt matches its ending", "12mV", "V", 1000, false, "0.012"},
        {"glued kilohm matches its ending", "3.3KOhm", "Ohm", 1000, false, "3300"},
        {"unit alone", " V", "V", 1, false, "0"},
        {"letter shorter than an ending", "V", "", 1, false, "0"},
        {"empty", "", "", 1, false, "0"},
        {"all blanks", "    ", "", 1, false, "0"},
        {"lower-case o is a number", "o.L", "", 1, false, "0"},
        {"overload", "O.L", "", 1, true, "O.L"},
        {"overload with leading blanks", "   O.L V", "", 1, true, "   O.L V"},
        // Numbers beyond double range stand for themselves, never for 0.
        {"beyond double", "1e400 V", "V", 1, false, "1e400 V"},
        {"beyond double, negative", " -1e400 mV", "V", 1000, false, " -1e400 mV"},
        {"beyond double without unit", "1e400", "", 1, false, "1e400"},
        {"beyond double once scaled", "1e308 KOhm", "Ohm", 1000, false, "1e308 KOhm"},
        {"largest double", "1.7976931348623157e308 Ohm", "Ohm", 1, false, "1.79769313486232E+308"},
        {"below double rounds to 0", "1e-400 V", "V", 1, false, "0"},
    };
    // Every row runs twice; under de_DE the expected dot becomes a comma, except in overload rows,
    // whose value is the reply itself.
    for (const char *locale : {"en_US", "de_DE"}) {
        for (const Row &row : rows) {
            QString value = QString::fromLatin1(row.value);
            if (!row.overload && QLatin1String(locale) == QLatin1String("de_DE"))
                value.replace(QLatin1Char('.'), QLatin1Char(','));
            QTest::addRow("%s, %s", locale, row.name)
                << QString::fromLatin1(locale) << row.reading << row.unit << row.factor
                << row.overload << value;
        }
    }
}

void TestReading::valueText() {
    QFETCH(QString, locale);
    QFETCH(QString, reading);
    QFETCH(QString, unit);
    QFETCH(float, factor);
    QFETCH(bool, overload);
    QFETCH(QString, value);
    QLocale::setDefault(QLocale(locale));

    QCOMPARE(ReadingInterpreter::IsOverload(reading), overload);

    ReadingInterpreter interpreter;
    // Preset so that an overload row can show CurrentUnit is left as it was.
    interpreter.CurrentUnit = QStringLiteral("dB");
    QCOMPARE(interpreter.ReadingValueText(reading), value);
    // An overload carries no unit: the earlier one stays.
    QCOMPARE(interpreter.CurrentUnit, overload ? QStringLiteral("dB") : unit);

    // A fresh interpreter shows ParseUnit alone returns the divisor and sets the unit, even for
    // replies it cannot scale.
    if (!overload) {
        ReadingInterpreter parser;
        QCOMPARE(parser.ParseUnit(reading), factor);
        QCOMPARE(parser.CurrentUnit, unit);
    }
}

void TestReading::overloadKeepsUnitOfEarlierReading() {
    ReadingInterpreter interpreter;
    // An overload comes back verbatim, and before any reading the unit stays empty.
    QCOMPARE(interpreter.ReadingValueText(QStringLiteral(" O.L")), QStringLiteral(" O.L"));
    QCOMPARE(interpreter.CurrentUnit, QString()); // none yet
    interpreter.ReadingValueText(QStringLiteral("2.5 KOhm"));
    // After 2.5 KOhm sets Ohm, an overload reply that mentions MOhm still leaves Ohm in place.
    QCOMPARE(interpreter.ReadingValueText(QStringLiteral("  O.L  MOhm")),
             QStringLiteral("  O.L  MOhm"));
    QCOMPARE(interpreter.CurrentUnit, QStringLiteral("Ohm"));
}

void TestReading::display_data() {
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QString>("display");
    const QString micro(QChar(0x00B5));
    const QString degree(QChar(0x00B0));
    QTest::newRow("microamperes") << "12.5 uA"
                                  << "12.5 " + micro + "A";
    QTest::newRow("only the first uA") << "1 uA uA"
                                       << "1 " + micro + "A uA";
    QTest::newRow("celsius") << "23.5 C"
                             << "23.5 " + degree + "C";
    QTest::newRow("fahrenheit") << "75.2 F"
                                << "75.2 " + degree + "F";
    // With both C and F present, only C receives the degree sign.
    QTest::newRow("celsius before fahrenheit") << "1 F 2 C"
                                               << "1 F 2 " + degree + "C";
    QTest::newRow("milliamperes unchanged") << "-3.2 mA"
                                            << "-3.2 mA";
    QTest::newRow("kilohms unchanged") << "1.005 KOhm"
                                       << "1.005 KOhm";
    QTest::newRow("overload unchanged") << " O.L"
                                        << " O.L";
    QTest::newRow("empty") << ""
                           << "";
}

void TestReading::display() {
    QFETCH(QString, reading);
    QFETCH(QString, display);
    QCOMPARE(ReadingInterpreter::DisplayReading(reading), display);
}

// Lets ReadingForm be a test-data column.
Q_DECLARE_METATYPE(ReadingForm)

void TestReading::form_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<ReadingForm>("form");
    QTest::addColumn<double>("value"); // NaN: none

    // NaN marks the rows where ReadingValue must give no value.
    const double none = qQNaN();
    const auto reading = ReadingForm::Reading;
    const auto neither = ReadingForm::NotAReading;
    QTest::newRow("millivolts") << "12.34 mV" << reading << 0.01234;
    QTest::newRow("leading blanks, sign") << "  -3.2 mA" << reading << -3.2;
    // KOhm is accepted without a blank, while V is refused without one, as the "5V" row shows.
    QTest::newRow("kilohms without blank, as the text shows") << "1.005KOhm" << reading << 1005.0;
    QTest::newRow("megohms, as the text shows") << "8.2 MOhm" << reading << 8200000.0;
    QTest::newRow("exponent") << "1.5E-3 V" << reading << 0.0015;
    QTest::newRow("degrees") << "23.5 C" << reading << 23.5;
    QTest::newRow("overload") << " O.L" << ReadingForm::Overload << none;
    QTest::newRow("garbage") << "garbage" << neither << none;
    QTest::newRow("empty") << "" << neither << none;
    QTest::newRow("two points") << "1.2.3 V" << neither << none;
    QTest::newRow("comma") << "1,5 V" << neither << none;
    QTest::newRow("nan") << "nan V" << neither << none;
    QTest::newRow("volts need their blank") << "5V" << neither << none;
    // The form is strict: one blank exactly, no trailing blank and a known unit spelling.
    QTest::newRow("two blanks") << "5  V" << neither << none;
    QTest::newRow("unknown unit") << "5 mv" << neither << none;
    QTest::newRow("unit alone") << " V" << neither << none;
    QTest::newRow("trailing blank") << "5 V " << neither << none;
    QTest::newRow("identity") << "KV5270 ID#6" << neither << none;
    QTest::newRow("state word") << "VOLT" << neither << none;
    // Out of double range is not a reading, though ReadingValueText keeps such a reply as its own
    // text.
    QTest::newRow("beyond double range") << "1e999 V" << neither << none;
}

void TestReading::form() {
    QFETCH(QString, reply);
    QFETCH(ReadingForm, form);
    QFETCH(double, value);
    // The value of a reading does not follow the user's locale.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    // FormOf and ReadingValue are static, so the checks need no interpreter state.
    QCOMPARE(ReadingInterpreter::FormOf(reply), form);
    const std::optional<double> got = ReadingInterpreter::ReadingValue(reply);
    QCOMPARE(got.has_value(), !qIsNaN(value));
    if (got)
        // Exact, digit for digit: the number the value text shows, not one an ulp beside it.
        QCOMPARE(QString::number(*got, 'g', 17), QString::number(value, 'g', 17));
}

QTEST_GUILESS_MAIN(TestReading)
#include "tst_reading.moc"

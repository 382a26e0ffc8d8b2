/*
 * Runs table-driven checks of the number text helpers. The helpers read a number at the start of a
 * reading that carries a unit, and judge and convert a whole entry under a given locale. They also
 * narrow a double to a float or a 16-bit integer, with an empty optional when the value does not
 * fit, and write a double in a short general form. Each test is a QtTest pair: the _data slot
 * declares typed columns and adds rows, and the slot with the plain name fetches one row per run.
 * A new case is one more row whose values match the column types in order.
 */
#include "common/NumberText.h"

#include <QtTest>

#include <cmath>

class TestNumberText : public QObject {
    Q_OBJECT
private slots:
    void leadingNumber_data();
    void leadingNumber();
    void numericText_data();
    void numericText();
    void single_data();
    void single();
    void int16_data();
    void int16();
    void generalFormat_data();
    void generalFormat();
};

void TestNumberText::leadingNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("millivolts") << " -12.34 mV" << -12.34;
    QTest::newRow("decibel") << "5.0 dB" << 5.0;
    QTest::newRow("glued unit") << "5V" << 5.0;
    // Spaces, tabs and line ends between digits are skipped instead of ending the number, so "1
    // 2\t3\n4" reads as 1234.
    QTest::newRow("blanks inside are skipped") << "1 2\t3\n4" << 1234.0;
    QTest::newRow("plus sign") << "+7" << 7.0;
    QTest::newRow("exponent") << "1.5E3x" << 1500.0;
    QTest::newRow("lower-case exponent, negative") << "2e-2" << 0.02;
    // An 'e' with no digits after it is not taken as an exponent; the digits before it still
    // count, giving 5.
    QTest::newRow("dangling exponent") << "5e" << 5.0;
    // Only the first point is a decimal point; the second ends the number, leaving 1.2.
    QTest::newRow("second point stops") << "1.2.3" << 1.2;
    // A comma is not a decimal point here: it ends the number, so only the 1 before it is read.
    QTest::newRow("comma stops") << "1,5" << 1.0;
    QTest::newRow("leading point") << ".5" << 0.5;
    QTest::newRow("range with AUTO") << "3 AUTO" << 3.0;
    // The number has to lead the text: letters first give 0, not the 3 found later.
    QTest::newRow("no number") << "AUTO 3" << 0.0;
    QTest::newRow("sign alone") << "-" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    // "O.L" begins with a letter, not a digit, so no number is found and the result is 0.
    QTest::newRow("overload") << " O.L" << 0.0;
    // Magnitudes beyond double range come out as infinity with the sign kept, whether written with
    // an exponent or as 400 digits; magnitudes below it underflow to 0.
    QTest::newRow("beyond double") << "1e400 V" << qInf();
    QTest::newRow("beyond double, negative") << "-1e400" << -qInf();
    QTest::newRow("400 digits") << QString(400, QLatin1Char('9')) << qInf();
    QTest::newRow("below double rounds to 0") << "1e-400" << 0.0;
}

void TestNumberText::leadingNumber() {
    QFETCH(QString, text);
    QFETCH(double, value);
    // QCOMPARE compares doubles fuzzily, so values such as -12.34 and 0.02 need not match bit for
    // bit.
    QCOMPARE(LeadingNumber(text), value);
}

void TestNumberText::numericText_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("numeric");
    QTest::addColumn<double>("value");
    QTest::newRow("plain") << "en_US"
                           << "12" << true << 12.0;
    QTest::newRow("blanks around") << "en_US"
                                   << "  7 " << true << 7.0;
    QTest::newRow("decimal point") << "en_US"
                                   << "12.5" << true << 12.5;
    QTest::newRow("leading point") << "en_US"
                                   << ".5" << true << 0.5;
    QTest::newRow("signs") << "en_US"
                           << "-10" << true << -10.0;
    QTest::newRow("plus") << "en_US"
                          << "+3" << true << 3.0;
    QTest::newRow("exponent") << "en_US"
                              << "1e3" << true << 1000.0;
    // Under en_US the comma is the group separator, yet it is refused rather than skipped, so
    // "1,5" and "1,000" are not numbers at all.
    QTest::newRow("group separator refused") << "en_US"
                                             << "1,5" << false << 0.0;
    QTest::newRow("grouped thousands refused") << "en_US"
                                               << "1,000" << false << 0.0;
    // Unlike LeadingNumber, the whole text after trimming must be a number: a unit, letters, an
    // inner blank or an empty text makes it non-numeric.
    QTest::newRow("unit") << "en_US"
                          << "5s" << false << 0.0;
    QTest::newRow("letters") << "en_US"
                             << "abc" << false << 0.0;
    QTest::newRow("empty") << "en_US"
                           << "" << false << 0.0;
    QTest::newRow("blanks only") << "en_US"
                                 << "   " << false << 0.0;
    QTest::newRow("inner blank") << "en_US"
                                 << "1 2" << false << 0.0;
    // An infinity word and a value beyond double range are both refused, so every accepted row
    // converts to a finite value.
    QTest::newRow("infinity word") << "en_US"
                                   << "inf" << false << 0.0;
    QTest::newRow("too large for double") << "en_US"
                                          << "1e400" << false << 0.0;
    // The locale's decimal separator decides: de_DE takes the comma and refuses the point.
    QTest::newRow("comma locale, comma") << "de_DE"
                                         << "1,5" << true << 1.5;
    QTest::newRow("comma locale, point refused") << "de_DE"
                                                 << "1.5" << false << 0.0;
    QTest::newRow("comma locale, exponent") << "fr_FR"
                                            << "-2,5E2" << true << -250.0;
    // The exponent mark in either case under every locale, whatever the locale's own mark.
    for (const char *locale : {"en_US", "de_DE", "sv_SE"}) {
        // addRow formats the row name, so each locale in the loop gets its own four rows.
        QTest::addRow("%s, lower-case exponent", locale) << locale << "1e3" << true << 1000.0;
        QTest::addRow("%s, upper-case exponent", locale) << locale << "1E3" << true << 1000.0;
        QTest::addRow("%s, negative exponent", locale) << locale << "5e-1" << true << 0.5;
        // A trailing 'e' with no digits makes the text non-numeric here, whereas LeadingNumber
        // reads the digits before it.
        QTest::addRow("%s, exponent without digits", locale) << locale << "1e" << false << 0.0;
    }
    QTest::newRow("Swedish, comma and exponent") << "sv_SE"
                                                 << "-2,5e2" << true << -250.0;
    // The minus in this row is the character U+2212, which the row name calls the locale's own
    // sign; it is accepted as well as the ASCII hyphen.
    QTest::newRow("Swedish, its own minus sign") << "sv_SE"
                                                 << "\u22121,5" << true << -1.5;
    QTest::newRow("Swedish, point refused") << "sv_SE"
                                            << "1.5" << false << 0.0;
}

void TestNumberText::numericText() {
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(bool, numeric);
    QFETCH(double, value);
    const QLocale userLocale(locale);
    // Both helpers must agree on each row: IsNumericText's verdict equals whether TextToDouble
    // returns a value.
    QCOMPARE(IsNumericText(text, userLocale), numeric);
    const std::optional<double> converted = TextToDouble(text, userLocale);
    QCOMPARE(converted.has_value(), numeric);
    // The value is checked only for numeric rows, since an empty optional must not be
    // dereferenced.
    if (numeric)
        QCOMPARE(*converted, value);
}

void TestNumberText::single_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fits");
    QTest::newRow("ordinary") << "0.1" << true;
    // 3.4e38 lies just under the largest finite float, about 3.40282e38, while 1e39 lies above it,
    // so that row must give no value instead of an infinity.
    QTest::newRow("largest single") << "3.4e38" << true;
    QTest::newRow("beyond single") << "1e39" << false;
    QTest::newRow("not numeric") << "x" << false;
}

void TestNumberText::single() {
    QFETCH(QString, text);
    QFETCH(bool, fits);
    // The English locale is fixed so the point is the decimal separator for every row.
    const std::optional<float> value = TextToSingle(text, QLocale(QLocale::English));
    QCOMPARE(value.has_value(), fits);
    // Only the 0.1 row has its value compared, against the float literal nearest to 0.1.
    if (text == QLatin1String("0.1"))
        QCOMPARE(*value, 0.1f);
}

void TestNumberText::int16_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<int>("result");
    // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, 12.5 gives 12 and -2.5 gives -2.
    // Other fractions go to the nearest integer, so 2.6 gives 3.
    QTest::newRow("2.5 to even") << 2.5 << true << 2;
    QTest::newRow("3.5 to even") << 3.5 << true << 4;
    QTest::newRow("12.5") << 12.5 << true << 12;
    QTest::newRow("13.5") << 13.5 << true << 14;
    QTest::newRow("-2.5") << -2.5 << true << -2;
    QTest::newRow("nearest") << 2.6 << true << 3;
    QTest::newRow("top") << 32767.0 << true << 32767;
    QTest::newRow("bottom") << -32768.0 << true << -32768;
    // The range is checked after rounding: 32767.5 rounds to even 32768, past the top, so it does
    // not fit, while -32768.5 rounds to even -32768 and does.
    QTest::newRow("32767.5 rounds out") << 32767.5 << false << 0;
    QTest::newRow("-32768.5 to even stays") << -32768.5 << true << -32768;
    QTest::newRow("too large") << 100000.0 << false << 0;
    QTest::newRow("too small") << -32769.0 << false << 0;
}

void TestNumberText::int16() {
    QFETCH(double, value);
    QFETCH(bool, fits);
    QFETCH(int, result);
    const std::optional<qint16> converted = ToInt16(value);
    QCOMPARE(converted.has_value(), fits);
    // Cast to int so that both sides of the comparison have the type of the int result column.
    if (fits)
        QCOMPARE(int(*converted), result);
}

void TestNumberText::generalFormat_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("small decimal") << "en_US" << 0.0125 << "0.0125";
    QTest::newRow("million and a half") << "en_US" << 1500000.0 << "1500000";
    // Products such as 1.005 * 1000 are not exact in binary; the expected text shows that the
    // printed digits hide that small error.
    QTest::newRow("1.005 x 1000") << "en_US" << 1.005 * 1000 << "1005";
    QTest::newRow("8.2 x 1000000") << "en_US" << 8.2 * 1000000 << "8200000";
    QTest::newRow("12.34 / 1000") << "en_US" << 12.34 / 1000 << "0.01234";
    QTest::newRow("negative") << "en_US" << -3.2 << "-3.2";
    QTest::newRow("whole") << "en_US" << 5.0 << "5";
    QTest::newRow("zero") << "en_US" << 0.0 << "0";
    // Negative zero loses its sign and prints like 0.
    QTest::newRow("negative zero") << "en_US" << -0.0 << "0";
    QTest::newRow("15 digits kept") << "en_US" << 123456789.012345 << "123456789.012345";
    // 0.1 + 0.2 is slightly above 0.3 in binary but prints as 0.3, while the 15 significant digits
    // of 123456789.012345 all survive.
    QTest::newRow("16th digit rounded") << "en_US" << 0.1 + 0.2 << "0.3";
    QTest::newRow("1E-4 plain") << "en_US" << 0.0001 << "0.0001";
    // Exponent form starts below 1E-4 and at 1E15: the mantissa comes with a signed exponent of at
    // least two digits, as in 1.5E-05 and 1E+15, while 0.0001 and 999999999999999 stay plain.
    QTest::newRow("below 1E-4") << "en_US" << 0.000015 << "1.5E-05";
    QTest::newRow("just below 1E15") << "en_US" << 999999999999999.0 << "999999999999999";
    QTest::newRow("1E15") << "en_US" << 1e15 << "1E+15";
    QTest::newRow("large negative") << "en_US" << -2.5e20 << "-2.5E+20";
    // No group separator is written under any locale; only the decimal separator follows the
    // locale, as the de_DE rows show.
    QTest::newRow("no group separator") << "en_US" << 1234567.5 << "1234567.5";
    QTest::newRow("comma locale") << "de_DE" << 0.0125 << "0,0125";
    QTest::newRow("comma locale, no grouping") << "de_DE" << 1234.5 << "1234,5";
    QTest::newRow("comma locale, exponent") << "fr_FR" << 1.5e-5 << "1,5E-05";
}

void TestNumberText::generalFormat() {
    QFETCH(QString, locale);
    QFETCH(double, value);
    QFETCH(QString, text);
    // A QLocale is built from each row's name, so the same value can be checked under several
    // locales.
    QCOMPARE(GeneralNumberFormat(value, QLocale(locale)), text);
}

// No widgets are needed, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestNumberText)
#include "tst_numbertext.moc"

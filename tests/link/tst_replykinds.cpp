// What a reply recognisably answers, and when it is stray for the command sent: readings,
// identities and the exact state words, against replies of no recognisable form.
#include "link/ReplyKinds.h"

#include <QtTest>

// Registers the enum with Qt's meta-type system, which the ReplyKind columns of the data tables
// need in order to hold it and to let QFETCH and QTEST read it back.
Q_DECLARE_METATYPE(ReplyKind)

class ReplyKindsTest : public QObject {
    Q_OBJECT

private slots:
    void kindOfReply_data();
    void kindOfReply();
    void askedByCommand_data();
    void askedByCommand();
    void strayForTheCommand_data();
    void strayForTheCommand();
};

// The rows mark the edges of each form. A reading is a number followed by a known unit, with or
// without a blank before the unit. It may have leading blanks and a sign. An identity holds the
// upper-case name KV5270 anywhere in the text. Function, display and mode words count only when
// they match exactly, so letter case and a trailing blank turn them into Other.
void ReplyKindsTest::kindOfReply_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<ReplyKind>("kind");

    QTest::newRow("volts") << "1.2345 V" << ReplyKind::Reading;
    QTest::newRow("blanks, sign, millivolts") << "  -12.34 mV" << ReplyKind::Reading;
    QTest::newRow("kilohms without blank") << "1.005KOhm" << ReplyKind::Reading;
    QTest::newRow("decibels") << "-3.50 dB" << ReplyKind::Reading;
    QTest::newRow("degrees") << "23.5 C" << ReplyKind::Reading;
    // "O.L" has no number in it, so an overload is Other even though the instrument sends it in
    // place of a reading.
    QTest::newRow("overload") << "O.L" << ReplyKind::Other;
    QTest::newRow("number alone") << "3" << ReplyKind::Other;
    QTest::newRow("range") << "3 AUTO" << ReplyKind::Other;
    // A number with a unit outside the known set is not a reading, just as a number with no unit
    // is not one.
    QTest::newRow("unknown unit") << "1.5 W" << ReplyKind::Other;
    QTest::newRow("setting done") << "OK" << ReplyKind::Other;
    QTest::newRow("refused") << "ERR" << ReplyKind::Other;
    QTest::newRow("empty") << "" << ReplyKind::Other;
    QTest::newRow("identity") << "KV5270 DIGITAL MULTIMETER SIMULATED V1.0" << ReplyKind::Identity;
    QTest::newRow("name inside") << "#KV5270#" << ReplyKind::Identity;
    QTest::newRow("name in lower case") << "kv5270 multimeter" << ReplyKind::Other;
    // A neighbouring model name fails because the match is on the exact KV5270, not on the letters
    // KV alone.
    QTest::newRow("another model") << "KV5271 MULTIMETER" << ReplyKind::Other;
    QTest::newRow("function") << "VOLT" << ReplyKind::Function;
    QTest::newRow("function DB") << "DB" << ReplyKind::Function;
    QTest::newRow("function degrees F") << "TDGF" << ReplyKind::Function;
    QTest::newRow("function in lower case") << "volt" << ReplyKind::Other;
    QTest::newRow("function and blank") << "VOLT " << ReplyKind::Other;
    QTest::newRow("display") << "NORMAL" << ReplyKind::Display;
    // Display words may be joined with '+', as in "HOLD+REF".
    QTest::newRow("display hold and ref") << "HOLD+REF" << ReplyKind::Display;
    // A mode is an optional coupling word, a single blank, then the beep state. "BEEP-ON" alone
    // passes, while "AC" alone or two blanks do not.
    QTest::newRow("mode") << "DC BEEP-ON" << ReplyKind::Mode;
    QTest::newRow("mode ac+dc") << "AC+DC BEEP-OFF" << ReplyKind::Mode;
    QTest::newRow("mode without coupling") << "BEEP-ON" << ReplyKind::Mode;
    QTest::newRow("mode with two blanks") << "DC  BEEP-ON" << ReplyKind::Other;
    QTest::newRow("mode, coupling alone") << "AC" << ReplyKind::Other;
}

void ReplyKindsTest::kindOfReply() {
    QFETCH(QString, reply);
    QTEST(ReplyKinds::KindOf(reply), "kind");
}

// Only the five state and reading queries expect a form of their own. R?, settings such as VO and
// anything else map to Other. The query must start the text exactly, in upper case. When the text
// holds several lines split by CR, only the first line decides, so "S?\rF?" asks for a reading. A
// tab after the query spoils the match.
void ReplyKindsTest::askedByCommand_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<ReplyKind>("kind");

    QTest::newRow("reading") << "S?" << ReplyKind::Reading;
    QTest::newRow("identity") << "I?" << ReplyKind::Identity;
    QTest::newRow("function") << "F?" << ReplyKind::Function;
    QTest::newRow("mode") << "M?" << ReplyKind::Mode;
    QTest::newRow("display") << "D?" << ReplyKind::Display;
    QTest::newRow("range") << "R?" << ReplyKind::Other;
    QTest::newRow("setting") << "VO" << ReplyKind::Other;
    QTest::newRow("lower case") << "s?" << ReplyKind::Other;
    QTest::newRow("leading blank") << " S?" << ReplyKind::Other;
    QTest::newRow("empty") << "" << ReplyKind::Other;
    QTest::newRow("first of two lines") << "S?\rF?" << ReplyKind::Reading;
    QTest::newRow("first of two lines, function") << "F?\rS?" << ReplyKind::Function;
    QTest::newRow("line ending in a tab") << "S?\t" << ReplyKind::Other;
}

void ReplyKindsTest::askedByCommand() {
    QFETCH(QString, command);
    QTEST(ReplyKinds::AskedBy(command), "kind");
}

// The rows show that a reply is stray only when it has a recognisable form and that form is not
// the one the command asks for. Replies of no form, such as "garbage", "O.L", "OK" or "KV5271",
// are never stray. When the command expects Other, as R?, VO or "HELLO" do, any recognisable reply
// is stray: an identity, a reading or the function word AMP.
void ReplyKindsTest::strayForTheCommand_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("stray");

    QTest::newRow("reading for S?") << "S?"
                                    << "1.5 V" << false;
    QTest::newRow("function for S?") << "S?"
                                     << "VOLT" << true;
    QTest::newRow("identity for S?") << "S?"
                                     << "KV5270 MULTIMETER" << true;
    QTest::newRow("garbage for S?") << "S?"
                                    << "garbage" << false;
    QTest::newRow("overload for S?") << "S?"
                                     << "O.L" << false;
    QTest::newRow("reading for F?") << "F?"
                                    << "1.5 V" << true;
    QTest::newRow("display for F?") << "F?"
                                    << "NORMAL" << true;
    QTest::newRow("no known word for F?") << "F?"
                                          << "OK" << false;
    QTest::newRow("mode for I?") << "I?"
                                 << "DC BEEP-ON" << true;
    QTest::newRow("another model for I?") << "I?"
                                          << "KV5271" << false;
    QTest::newRow("mode for M?") << "M?"
                                 << "BEEP-OFF" << false;
    QTest::newRow("function for M?") << "M?"
                                     << "DB" << true;
    QTest::newRow("display for D?") << "D?"
                                    << "HOLD" << false;
    QTest::newRow("range for R?") << "R?"
                                  << "3 AUTO" << false;
    QTest::newRow("identity for R?") << "R?"
                                     << "KV5270" << true;
    QTest::newRow("done for a setting") << "VO"
                                        << "OK" << false;
    QTest::newRow("reading for a setting") << "VO"
                                           << "1.5 V" << true;
    QTest::newRow("function for a poked text") << "HELLO"
                                               << "AMP" << true;
    // With two lines only the first, S?, sets the expectation, so a reading fits and VOLT, a
    // function word, is stray.
    QTest::newRow("reading for S? then F?") << "S?\rF?"
                                            << "1.5 V" << false;
    QTest::newRow("function for S? then F?") << "S?\rF?"
                                             << "VOLT" << true;
}

void ReplyKindsTest::strayForTheCommand() {
    QFETCH(QString, command);
    QFETCH(QString, reply);
    // The expected kind is taken through AskedBy, so these rows also follow its first-line rule.
    QTEST(ReplyKinds::IsStray(ReplyKinds::AskedBy(command), reply), "stray");
}

// Runs the slots without building a Qt application object, which these text checks do not need.
QTEST_APPLESS_MAIN(ReplyKindsTest)
#include "tst_replykinds.moc"

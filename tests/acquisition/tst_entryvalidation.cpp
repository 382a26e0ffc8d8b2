// The entry validation: the checks of the count, the delay and the thresholds and the exit's
// re-check over a stand-in for the boxes; the focus and Enter key events of the real window.
#include "KeptEntryView.h"
#include "PostedEvents.h"
#include "ProgramFixture.h"
#include "acquisition/EntryValidation.h"

#include <QApplication>
#include <QtTest>

namespace {

// Expected prompts as Messages() reports them: a title, a bar, then the message.
const QString ThresholdsBadFormat =
    QStringLiteral("Measurements thresholds|Bad format (must be numeric).");
const QString MinNotBelowMax =
    QStringLiteral("Measurements thresholds|The min value must be lower than the max value.");
const QString CountOutOfRange =
    QStringLiteral("Count of measures|Value out of range (allowed interval : [1,9999])");
const QString CountBadFormat = QStringLiteral("Count of measures|Bad format (must be numeric).");
const QString DelayOutOfRange = QStringLiteral(
    "Delay between two successive measures|Value out of range (allowed interval : [1,65])");
const QString DelayBadFormat = QStringLiteral(
    "Delay between two successive measures|Bad format (must be only numeric, without unit)");

} // namespace

class TestEntryValidation : public QObject {
    Q_OBJECT
private slots:
    // Dot-decimal US English is the default for every row that does not name its own locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void init();
    void cleanup();

    void flagsClearAfterStartAndRiseOnChange();
    void count_data();
    void count();
    void delay_data();
    void delay();
    void thresholds_data();
    void thresholds();
    void enterWithGoodTextKeepsFocus();
    void enterWithBadTextWarnsAndKeepsFlag();
    void leavingMinIntoMaxWarnsOnce();
    void badCountTakesFocusBack();
    void testSaisieOkWithoutEditsSaysNothing();
    void testSaisieOkLooksOnlyAtFirstEditedBox();
    void testSaisieOkRefusesBadEdit();

private:
    // The validation alone, its boxes holding what a first start leaves in them, not edited.
    struct ValidationModule {
        ScriptedPrompts prompts;
        KeptEntryView view;
        AcquisitionState state;
        EntryValidation validation{view, prompts, state};

        // The texts are set straight into the view before the change hook exists, so these
        // starting values raise no flag.
        ValidationModule() {
            view.texts = {{EntryBox::Max, QStringLiteral("10")},
                          {EntryBox::Min, QStringLiteral("-10")},
                          {EntryBox::Count, QStringLiteral("100")},
                          {EntryBox::Delay, QStringLiteral("1")}};
            // Routes every later SetEntryText to OnChange, as the real window's edits do, so a
            // test's own edit raises that box's flag.
            view.changed = [this](EntryBox box) { validation.OnChange(box); };
        }
    };
    // Valid only between init and cleanup, which create and destroy the module for each test
    // function and each data row.
    ValidationModule &M() { return *m_module; }

    // The whole program, for the window's own events.
    void StartProgram() {
        // Only the tests that need the real window's focus and key events start the whole program;
        // cleanup destroys it.
        m_fixture = std::make_unique<ProgramFixture>();
        QVERIFY(m_fixture->Start());
    }
    // The program's own validation object, wired to its real line edits, so its flags follow what
    // those edits receive.
    EntryValidation &Validation() { return m_fixture->program->EntryChecks(); }
    QWidget *FocusedWidget() { return QApplication::focusWidget(); }

    std::unique_ptr<ValidationModule> m_module;
    std::unique_ptr<ProgramFixture> m_fixture;
};

void TestEntryValidation::init() {
    // A fresh module per row, so the prompts shown and the flags of one row never leak into the
    // next.
    m_module = std::make_unique<ValidationModule>();
}

void TestEntryValidation::cleanup() {
    // The program goes first; the locale is then restored because the delay and threshold rows
    // change the default.
    m_fixture.reset();
    m_module.reset();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestEntryValidation::flagsClearAfterStartAndRiseOnChange() {
    StartProgram();
    EntryValidation &validation = Validation();
    // After a start, every flag and the busy mark read 0: nothing counts as edited yet.
    QCOMPARE(validation.MaxChanged, 0);
    QCOMPARE(validation.MinChanged, 0);
    QCOMPARE(validation.CountChanged, 0);
    QCOMPARE(validation.DelayChanged, 0);
    QCOMPARE(validation.ValidationBusy, 0);

    // Setting text in the minimum and delay edits raises only those two flags; the other two stay
    // at 0.
    m_fixture->Entry("ZValMin")->setText(QStringLiteral("3"));
    m_fixture->Entry("ZTemps2Mesures")->setText(QStringLiteral("2"));
    QCOMPARE(validation.MinChanged, 1);
    QCOMPARE(validation.DelayChanged, 1);
    QCOMPARE(validation.MaxChanged, 0);
    QCOMPARE(validation.CountChanged, 0);
}

void TestEntryValidation::count_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message"); // empty: valid
    QTest::addColumn<QString>("kept");
    // Half values round to even: 12.5 gives 12, 13.5 gives 14, and the text is written back as the
    // whole number.
    QTest::newRow("12.5 to even") << "12.5"
                                  << ""
                                  << "12";
    QTest::newRow("13.5 to even") << "13.5"
                                  << ""
                                  << "14";
    QTest::newRow("exponent") << "1e3"
                              << ""
                              << "1000";
    QTest::newRow("leading blank") << " 7"
                                   << ""
                                   << "7";
    QTest::newRow("largest") << "9999"
                             << ""
                             << "9999";
    QTest::newRow("smallest") << "1"
                              << ""
                              << "1";
    // 0.5 rounds to even, giving 0, which falls below the range [1,9999].
    QTest::newRow("0.5 to even is 0") << "0.5" << CountOutOfRange << "";
    QTest::newRow("zero") << "0" << CountOutOfRange << "";
    QTest::newRow("negative") << "-5" << CountOutOfRange << "";
    // 1e5 is 100000, above 9999; 9e99 is also reported as out of range, not as a bad format.
    QTest::newRow("beyond the count") << "1e5" << CountOutOfRange << "";
    QTest::newRow("beyond 16 bits by far") << "9e99" << CountOutOfRange << "";
    QTest::newRow("letters") << "abc" << CountBadFormat << "";
    QTest::newRow("empty") << "" << CountBadFormat << "";
    // Under a dot locale, "1,5" is refused as not numeric.
    QTest::newRow("comma under a dot locale") << "1,5" << CountBadFormat << "";
}

void TestEntryValidation::count() {
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(QString, kept);
    // Preset away from every kept value, so a passing row proves that ValidateCount wrote the new
    // count.
    M().state.RemainingCount = 4321;
    M().view.SetEntryText(EntryBox::Count, text);

    // -1 means accepted and 0 means refused.
    const qint16 result = M().validation.ValidateCount();
    if (message.isEmpty()) {
        QCOMPARE(result, qint16(-1));
        QCOMPARE(M().view.EntryText(EntryBox::Count), kept);
        QCOMPARE(M().state.RemainingCount, kept.toShort());
        QVERIFY(M().prompts.shown.isEmpty());
    } else {
        QCOMPARE(result, qint16(0));
        // A refused text is left in the box for the user to correct.
        QCOMPARE(M().view.EntryText(EntryBox::Count), text); // the bad text stays
        QCOMPARE(M().prompts.Messages(), QStringList{message});
        // A single warning box with only an Ok button.
        QCOMPARE(M().prompts.shown.first().icon, PromptIcon::Warning);
        QCOMPARE(M().prompts.shown.first().buttons, PromptButtons::Ok);
    }
}

void TestEntryValidation::delay_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("kept");
    // Unlike the count, a half here goes up: .5 gives 1, while .4 gives 0 and is refused; the
    // range is [1,65].
    QTest::newRow("half goes up") << "en_US"
                                  << ".5"
                                  << ""
                                  << "1";
    QTest::newRow("65") << "en_US"
                        << "65"
                        << ""
                        << "65";
    QTest::newRow("blank and digit") << "en_US"
                                     << " 9"
                                     << ""
                                     << "9";
    QTest::newRow("66") << "en_US"
                        << "66" << DelayOutOfRange << "";
    QTest::newRow("zero") << "en_US"
                          << "0" << DelayOutOfRange << "";
    QTest::newRow("-1") << "en_US"
                        << "-1" << DelayOutOfRange << "";
    QTest::newRow("0.4 rounds to 0") << "en_US"
                                     << ".4" << DelayOutOfRange << "";
    // A trailing unit makes the delay a bad format, not an out-of-range value.
    QTest::newRow("unit") << "en_US"
                          << "5s" << DelayBadFormat << "";
    QTest::newRow("empty") << "en_US"
                           << "" << DelayBadFormat << "";
    // Under de_DE the comma is the separator: ",5" gives 1 and ".5" is refused.
    QTest::newRow("comma locale half") << "de_DE"
                                       << ",5"
                                       << ""
                                       << "1";
    QTest::newRow("comma locale refuses point") << "de_DE"
                                                << ".5" << DelayBadFormat << "";
}

void TestEntryValidation::delay() {
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(QString, kept);
    QLocale::setDefault(QLocale(locale));
    // 99 is outside [1,65], so a passing row shows the delay was written by the check.
    M().state.DelaySeconds = 99;
    M().view.SetEntryText(EntryBox::Delay, text);

    const qint16 result = M().validation.ValidateDelay();
    if (message.isEmpty()) {
        QCOMPARE(result, qint16(-1));
        QCOMPARE(M().view.EntryText(EntryBox::Delay), kept);
        QCOMPARE(M().state.DelaySeconds, kept.toShort());
        QVERIFY(M().prompts.shown.isEmpty());
    } else {
        QCOMPARE(result, qint16(0));
        QCOMPARE(M().view.EntryText(EntryBox::Delay), text);
        QCOMPARE(M().prompts.Messages(), QStringList{message});
    }
}

void TestEntryValidation::thresholds_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("maximum");
    QTest::addColumn<QString>("minimum");
    QTest::addColumn<QString>("leaving"); // the box whose focus check runs
    QTest::addColumn<QString>("message"); // empty: passes
    // Equal thresholds are refused: the minimum must be strictly lower than the maximum.
    QTest::newRow("equal refused") << "en_US"
                                   << "5"
                                   << "5"
                                   << "ZValMin" << MinNotBelowMax;
    // Not the restored "10": the text must change to count as an edit.
    QTest::newRow("max below min") << "en_US"
                                   << "12"
                                   << "20"
                                   << "ZValMax" << MinNotBelowMax;
    // The maximum keeps its start text, so its flag was never raised and stays 0.
    QTest::newRow("10 and -10") << "en_US"
                                << "10"
                                << "-10"
                                << "ZValMax"
                                << "";
    QTest::newRow("exponent") << "en_US"
                              << "1e3"
                              << "0"
                              << "ZValMax"
                              << "";
    QTest::newRow("letters") << "en_US"
                             << "abc"
                             << "0"
                             << "ZValMax" << ThresholdsBadFormat;
    QTest::newRow("empty") << "en_US"
                           << ""
                           << "0"
                           << "ZValMax" << ThresholdsBadFormat;
    // 1e39 is beyond the largest single-precision float, about 3.4e38, so it counts as a bad
    // format.
    QTest::newRow("beyond single precision") << "en_US"
                                             << "1e39"
                                             << "0"
                                             << "ZValMax" << ThresholdsBadFormat;
    // Leaving the minimum checks only that box's own format; a bad maximum neither blocks the
    // minimum nor raises a warning here.
    QTest::newRow("other box not numeric is its own business") << "en_US"
                                                               << "abc"
                                                               << "4"
                                                               << "ZValMin"
                                                               << "";
    QTest::newRow("other box beyond single is its own business") << "en_US"
                                                                 << "-1e39"
                                                                 << "4"
                                                                 << "ZValMin"
                                                                 << "";
    QTest::newRow("comma locale") << "de_DE"
                                  << "1,5"
                                  << "1"
                                  << "ZValMax"
                                  << "";
    QTest::newRow("comma locale, point") << "de_DE"
                                         << "1.5"
                                         << "1"
                                         << "ZValMax" << ThresholdsBadFormat;
    QTest::newRow("comma under a dot locale") << "en_US"
                                              << "1,5"
                                              << "1"
                                              << "ZValMax" << ThresholdsBadFormat;
    // Swedish uses a comma and takes a lower-case exponent: 2500 is above 1000, so the pair
    // passes.
    QTest::newRow("Swedish, lower-case exponent") << "sv_SE"
                                                  << "2,5e3"
                                                  << "1e3"
                                                  << "ZValMax"
                                                  << "";
}

void TestEntryValidation::thresholds() {
    QFETCH(QString, locale);
    QFETCH(QString, maximum);
    QFETCH(QString, minimum);
    QFETCH(QString, leaving);
    QFETCH(QString, message);
    QLocale::setDefault(QLocale(locale));
    M().view.SetEntryText(EntryBox::Max, maximum);
    M().view.SetEntryText(EntryBox::Min, minimum);
    const EntryBox box = leaving == QLatin1String("ZValMax") ? EntryBox::Max : EntryBox::Min;

    // Runs the check the window runs when focus leaves that box.
    M().validation.OnLostFocus(box);

    EntryValidation &validation = M().validation;
    // On refusal, the box's flag stays 1 and focus is sent back to it; on a pass, the flag is
    // cleared.
    const qint16 flag = box == EntryBox::Max ? validation.MaxChanged : validation.MinChanged;
    if (message.isEmpty()) {
        QVERIFY(M().prompts.shown.isEmpty());
        QCOMPARE(flag, qint16(0));
    } else {
        QCOMPARE(M().prompts.Messages(), QStringList{message});
        QCOMPARE(flag, qint16(1));
        QCOMPARE(M().view.focused, std::optional<EntryBox>(box));
    }
    // The busy mark is back to 0 in every row, refused or not.
    QCOMPARE(validation.ValidationBusy, qint16(0));
}

void TestEntryValidation::enterWithGoodTextKeepsFocus() {
    StartProgram();
    QLineEdit *box = m_fixture->Entry("ZCompteMesures");
    box->setFocus();
    QTRY_COMPARE(FocusedWidget(), box);
    box->setText(QStringLiteral("12.5"));
    QCOMPARE(Validation().CountChanged, qint16(1));

    // Return runs the count check on the spot: 12.5 rounds to even and becomes 12, the flag
    // clears, focus stays and nothing is shown.
    QTest::keyClick(box, Qt::Key_Return);

    QCOMPARE(box->text(), QStringLiteral("12"));
    QCOMPARE(Validation().CountChanged, qint16(0));
    QCOMPARE(FocusedWidget(), box);
    QVERIFY(m_fixture->prompts.shown.isEmpty());
}

void TestEntryValidation::enterWithBadTextWarnsAndKeepsFlag() {
    StartProgram();
    QLineEdit *box = m_fixture->Entry("ZTemps2Mesures");
    box->setFocus();
    QTRY_COMPARE(FocusedWidget(), box);
    box->setText(QStringLiteral("5s"));

    // Enter runs the check just as Return does; "5s" is refused, its text and flag are kept, and
    // focus stays in the delay box.
    QTest::keyClick(box, Qt::Key_Enter);

    QCOMPARE(m_fixture->prompts.Messages(), QStringList{DelayBadFormat});
    QCOMPARE(box->text(), QStringLiteral("5s"));
    QCOMPARE(Validation().DelayChanged, qint16(1));
    QCOMPARE(FocusedWidget(), box);
}

void TestEntryValidation::leavingMinIntoMaxWarnsOnce() {
    StartProgram();
    QLineEdit *minimum = m_fixture->Entry("ZValMin");
    QLineEdit *maximum = m_fixture->Entry("ZValMax");
    maximum->setText(QStringLiteral("12"));
    minimum->setText(QStringLiteral("20"));
    minimum->setFocus();
    QTRY_COMPARE(FocusedWidget(), minimum);

    // A click into the maximum box takes the focus from the minimum box.
    QTest::mouseClick(maximum, Qt::LeftButton);
    // The check runs from the focus events, after the click returns, so the test waits for the
    // prompt to appear.
    QTRY_VERIFY(!m_fixture->prompts.shown.isEmpty());
    // Whatever the focus moves queued has run too: a second check would have warned by now.
    QVERIFY(PostedEventsDelivered());

    QCOMPARE(m_fixture->prompts.Messages(), QStringList{MinNotBelowMax});
    // The minimum takes focus back, and its flag stays raised for the next check.
    QCOMPARE(FocusedWidget(), minimum);
    QCOMPARE(Validation().MinChanged, qint16(1));
    // The maximum box lost the focus while the minimum took it back, but was not checked.
    QCOMPARE(Validation().MaxChanged, qint16(1));
    // The mark is cleared again once the check is done.
    QCOMPARE(Validation().ValidationBusy, qint16(0));
}

void TestEntryValidation::badCountTakesFocusBack() {
    StartProgram();
    QLineEdit *count = m_fixture->Entry("ZCompteMesures");
    count->setText(QStringLiteral("0"));
    count->setFocus();
    QTRY_COMPARE(FocusedWidget(), count);

    // Tab moves focus to the delay box; the refused count then pulls it back, which the retry
    // waits for.
    m_fixture->Entry("ZTemps2Mesures")->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(FocusedWidget(), count);

    // Exactly one warning, for the 0 below the range.
    QCOMPARE(m_fixture->prompts.Messages(), QStringList{CountOutOfRange});
    QCOMPARE(Validation().CountChanged, qint16(1));
    QCOMPARE(Validation().ValidationBusy, qint16(0));
}

void TestEntryValidation::testSaisieOkWithoutEditsSaysNothing() {
    M().view.SetEntryText(EntryBox::Count, QStringLiteral("abc"));
    // With the flag cleared, TestSaisieOk never reads the count box, so the bad text goes unseen
    // and 1 means all is well.
    M().validation.CountChanged = 0; // as if restored at start-up
    QCOMPARE(M().validation.TestSaisieOk(), qint16(1));
    QVERIFY(M().prompts.shown.isEmpty());
}

void TestEntryValidation::testSaisieOkLooksOnlyAtFirstEditedBox() {
    M().view.SetEntryText(EntryBox::Count, QStringLiteral("abc"));
    M().view.SetEntryText(EntryBox::Max, QStringLiteral("9"));
    M().view.SetEntryText(EntryBox::Min, QStringLiteral("2"));
    // The count edit raised its flag through the change hook.
    QCOMPARE(M().validation.CountChanged, qint16(1));

    // The minimum is looked at before the maximum and the count: 2 is below 9, so it passes and
    // its flag clears. The call then returns 1 without checking the other flagged boxes, the bad
    // count included.
    QCOMPARE(M().validation.TestSaisieOk(), qint16(1));
    QVERIFY(M().prompts.shown.isEmpty());
    QCOMPARE(M().validation.MinChanged, qint16(0));
    QCOMPARE(M().validation.MaxChanged, qint16(1));
    QCOMPARE(M().validation.CountChanged, qint16(1));
}

void TestEntryValidation::testSaisieOkRefusesBadEdit() {
    M().view.SetEntryText(EntryBox::Delay, QStringLiteral("99"));
    // 99 is above the delay range: the result is 0, one warning is shown and focus goes to the
    // delay box.
    QCOMPARE(M().validation.TestSaisieOk(), qint16(0));
    QCOMPARE(M().prompts.Messages(), QStringList{DelayOutOfRange});
    QCOMPARE(M().view.focused, std::optional<EntryBox>(EntryBox::Delay));

    M().view.SetEntryText(EntryBox::Delay, QStringLiteral("7"));
    // Once the delay is valid, the same call passes and clears the delay's flag.
    QCOMPARE(M().validation.TestSaisieOk(), qint16(1));
    QCOMPARE(M().validation.DelayChanged, qint16(0));
}

QTEST_MAIN(TestEntryValidation)
#include "tst_entryvalidation.moc"

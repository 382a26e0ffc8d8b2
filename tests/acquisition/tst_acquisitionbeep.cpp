// The beep of the acquisition, on the real link to the simulated instrument and a fake view: it
// is asked only where a series reading crosses a threshold whose action is "To stop", just
// before the question, and nowhere else.
#include "LinkFixture.h"
#include "acquisition/Acquisition.h"
#include "acquisition/AcquisitionState.h"
#include "acquisition/EntryValidation.h"
#include "link/Reading.h"

#include <QHash>
#include <QTimer>
#include <QtTest>

namespace {

// The main window's controls as the acquisition sees them.
class FakeView : public AcquisitionView {
public:
    // Texts that EntryText reads back; a box never set reads as an empty QString, since
    // QHash::value gives a default-constructed value.
    QHash<EntryBox, QString> entries;
    QStringList lines;
    QString title;
    bool oneShot = false;
    bool maxChecked = false;
    // Returned by ActionIndex; the rows use 1 where their names say "to stop" and 0 where they say
    // "to mark".
    int action = 0;
    // The acquisition's timer is owned here and lent by reference, so it must not outlive this
    // view.
    QTimer timer;

    QString EntryText(EntryBox box) const override { return entries.value(box); }
    void SetEntryText(EntryBox box, const QString &text) override { entries[box] = text; }
    void FocusEntry(EntryBox) override {}
    int ListCount() const override { return int(lines.size()); }
    void AppendListLine(const QString &line) override { lines << line; }
    void ClearList() override { lines.clear(); }
    QString ListTitle() const override { return title; }
    void SetListTitle(const QString &text) override { title = text; }
    void SetRunCaption(const QString &) override {}
    bool OneShotChecked() const override { return oneShot; }
    void SetOneShotChecked(bool checked) override { oneShot = checked; }
    bool MaxThresholdChecked() const override { return maxChecked; }
    // The minimum threshold is never checked, so only a reading above the maximum can cross a
    // threshold in these rows.
    bool MinThresholdChecked() const override { return false; }
    int ActionIndex() const override { return action; }
    QTimer &TimerAcq() override { return timer; }
};

// Writes what the acquisition asks of the window into a journal shared with the prompts.
class JournalWindow : public WindowServices {
public:
    explicit JournalWindow(QStringList &journal)
        : m_journal(journal) {}
    void SetDdeReply(const QString &) override {}
    void LockMainControls() override {}
    void UnlockMainControls() override {}
    // Only the beep leaves a trace, and it goes into the same list the prompt hook writes, so the
    // journal keeps the order of beep and question.
    void Beep() override { m_journal << QStringLiteral("beep"); }

private:
    // A reference to a list owned by the caller, which must outlive this window.
    QStringList &m_journal;
};

} // namespace

class AcquisitionBeepTest : public QObject {
    Q_OBJECT
private slots:
    void beepOnlyBeforeTheStopQuestion_data();
    void beepOnlyBeforeTheStopQuestion();
};

void AcquisitionBeepTest::beepOnlyBeforeTheStopQuestion_data() {
    QTest::addColumn<bool>("oneShot");
    QTest::addColumn<QString>("reading");
    QTest::addColumn<bool>("maxChecked");
    QTest::addColumn<int>("action");
    QTest::addColumn<QStringList>("journal");

    // The journal of the one stopping row: the beep first, then the question box with its title.
    const QStringList stopped{QStringLiteral("beep"),
                              QStringLiteral("box Measurements thresholds")};
    // With the maximum entry at 1, the reading 7.25 is above it.
    QTest::newRow("series, over the maximum, to stop") << false << "7.25 V" << true << 1 << stopped;
    QTest::newRow("series, over the maximum, to mark")
        << false << "7.25 V" << true << 0 << QStringList();
    // 0.25 lies between the minimum 0 and the maximum 1, so nothing is crossed.
    QTest::newRow("series, under the maximum, to stop")
        << false << "0.25 V" << true << 1 << QStringList();
    QTest::newRow("series, no threshold checked, to stop")
        << false << "7.25 V" << false << 1 << QStringList();
    // An overload reply gives no number to compare, so even with the stop action nothing is asked.
    QTest::newRow("series, overload, to stop") << false << "OL V" << true << 1 << QStringList();
    // The same crossing in a one-shot reading asks nothing: only series readings lead to the
    // question.
    QTest::newRow("one-shot, over the maximum, to stop")
        << true << "7.25 V" << true << 1 << QStringList();
}

void AcquisitionBeepTest::beepOnlyBeforeTheStopQuestion() {
    QFETCH(bool, oneShot);
    QFETCH(QString, reading);
    QFETCH(bool, maxChecked);
    QFETCH(int, action);
    QFETCH(QStringList, journal);

    LinkFixture link;
    link.simulator.SetPacing(false);
    // If the simulator cannot start, the test fails with the simulator's own error text.
    QVERIFY2(link.simulator.Start(), qPrintable(link.simulator.ErrorString()));
    link.link.SetPort(link.simulator.TerminalPath());
    // One queued reply, matching the count entry of 1 set below.
    link.simulator.QueueReadings({reading});

    QStringList asked;
    // Each prompt is recorded while it is open, into the list the window's beep also writes.
    link.prompts.whileOpen = [&asked](const ShownPrompt &box) {
        asked << QStringLiteral("box ") + box.title;
    };
    // The only scripted answer, used by the one prompt the stopping row raises.
    link.prompts.answers = {PromptAnswer::Cancel};
    FakeView view;
    view.oneShot = oneShot;
    view.maxChecked = maxChecked;
    view.action = action;
    // Maximum 1 and minimum 0 frame the readings above; count 1 and delay 1 make the series a
    // single reading.
    view.entries = {{EntryBox::Max, QStringLiteral("1")},
                    {EntryBox::Min, QStringLiteral("0")},
                    {EntryBox::Count, QStringLiteral("1")},
                    {EntryBox::Delay, QStringLiteral("1")}};
    JournalWindow window(asked);
    ReadingInterpreter interpreter;
    AcquisitionState state;
    EntryValidation validation(view, link.prompts, state);
    Acquisition acquisition(view, link.window, window, link.link, link.serial, interpreter,
                            validation, link.prompts, link.dde, state);

    // The checks follow at once, so the whole run, prompts included, ends before this call
    // returns.
    acquisition.BoutonRunClick();

    // The reading was taken whatever followed it, and the port was given back.
    QCOMPARE(view.lines.size(), 1);
    // Whether it stopped, marked or took the reading quietly, the run ends with AcqRunning at 0
    // and ComHandle at -1.
    QCOMPARE(state.AcqRunning, qint16(0));
    QCOMPARE(link.serial.ComHandle, -1);
    QCOMPARE(asked, journal);
}

QTEST_GUILESS_MAIN(AcquisitionBeepTest)
#include "tst_acquisitionbeep.moc"

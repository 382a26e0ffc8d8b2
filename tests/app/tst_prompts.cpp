// The real message box: wide enough for its whole title, its texts and buttons at regular
// weight under the program's bold application font, and its escape answer when closed another
// way than by a button; the hourglass over the windows.
#include "app/window/QtPrompts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include <memory>

// The ways a box goes away other than by one of its buttons.
enum class Closing { Escape, WindowClosed, Hidden };

// Shows boxes through QtPrompts itself; the modal call blocks, so each test acts on the box from a
// timer that runs inside the box's own event loop.
class TestPrompts : public QObject {
    Q_OBJECT

    // Closes the first message box that shows, the given way; the flag says it happened.
    std::shared_ptr<bool> CloseOnceShown(Closing closing) {
        // Shared so the flag outlives this call: the timer's lambda sets it and the test reads it
        // after the box is gone.
        auto closed = std::make_shared<bool>(false);
        // Parented to the test object, so a timer that never finds a box is still deleted with it.
        auto *look = new QTimer(this);
        look->setInterval(10);
        connect(look, &QTimer::timeout, this, [look, closed, closing] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // No visible modal box yet: keep polling on the next tick.
            if (!box || !box->isVisible())
                return;
            // Deletion is deferred because the timer is still inside its own timeout; stopping it
            // keeps a later tick from closing a second box.
            look->deleteLater();
            look->stop();
            *closed = true;
            switch (closing) {
            case Closing::Escape:
                QTest::keyClick(box, Qt::Key_Escape);
                break;
            case Closing::WindowClosed:
                box->close();
                break;
            case Closing::Hidden:
                box->hide();
                break;
            }
        });
        look->start();
        return closed;
    }

private slots:
    void messageBoxReadsLikeThePlatforms_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("short text, long title") << "Delay between two successive measures"
                                                << "Check whether the value isn't too low.";
        QTest::newRow("title of one word") << "Communications"
                                           << "Response time-out occurs";
    }
    void messageBoxReadsLikeThePlatforms() {
        QFETCH(QString, title);
        QFETCH(QString, text);
        // The bold application font is set program-wide before the box is built, so the check
        // below tests that the box and its Ok button come out regular despite it.
        QFont bold = QApplication::font();
        bold.setBold(true);
        QApplication::setFont(bold);

        QtPrompts prompts;
        bool shown = false;
        int width = 0;
        // Starts true, so the check at the end fails unless the lambda actually looked at a shown
        // box.
        bool boldSeen = true;
        // A zero-delay shot fires only once MessageBox's modal loop runs, when the box is already
        // the active modal widget; there is one try, and without a box shown stays false.
        QTimer::singleShot(0, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            shown = true;
            width = box->width();
            boldSeen = box->font().bold() || box->button(QMessageBox::Ok)->font().bold();
            box->button(QMessageBox::Ok)->click();
        });
        QCOMPARE(prompts.MessageBox(PromptIcon::Critical, PromptButtons::Ok, title, text),
                 PromptAnswer::Ok);
        QVERIFY(shown);
        QVERIFY2(width >= MessageBoxTitleWidth(title), qPrintable(QString::number(width)));
        // A second bound: the box must be wider than the title set in the system title font in
        // bold.
        QFont titleFont = QFontDatabase::systemFont(QFontDatabase::TitleFont);
        titleFont.setBold(true);
        QVERIFY(width > QFontMetrics(titleFont).horizontalAdvance(title));
        QVERIFY(!boldSeen);
    }

    // A box closed without its buttons answers what its Cancel or No would: the callers go on
    // only on Ok or Yes.
    void closedBoxGivesItsEscapeAnswer_data() {
        QTest::addColumn<PromptButtons>("buttons");
        QTest::addColumn<Closing>("closing");
        QTest::addColumn<PromptAnswer>("answer");
        // Each button set is crossed with the three ways of closing, giving nine rows.
        const struct {
            const char *name;
            PromptButtons buttons;
            PromptAnswer answer;
        } kinds[] = {{"Ok", PromptButtons::Ok, PromptAnswer::Ok},
                     {"Ok Cancel", PromptButtons::OkCancel, PromptAnswer::Cancel},
                     {"Yes No", PromptButtons::YesNo, PromptAnswer::No}};
        for (const auto &kind : kinds) {
            QTest::addRow("%s, Escape", kind.name)
                << kind.buttons << Closing::Escape << kind.answer;
            QTest::addRow("%s, window closed", kind.name)
                << kind.buttons << Closing::WindowClosed << kind.answer;
            QTest::addRow("%s, hidden by the program", kind.name)
                << kind.buttons << Closing::Hidden << kind.answer;
        }
    }
    void closedBoxGivesItsEscapeAnswer() {
        QFETCH(PromptButtons, buttons);
        QFETCH(Closing, closing);
        QFETCH(PromptAnswer, answer);
        QtPrompts prompts;
        // Armed before the call because MessageBox does not return until the box is gone.
        const auto closed = CloseOnceShown(closing);
        QCOMPARE(prompts.MessageBox(PromptIcon::Question, buttons, QStringLiteral("Question"),
                                    QStringLiteral("Go on ?")),
                 answer);
        // Proves the answer came from the scripted close and not from some other way out of the
        // box.
        QVERIFY(*closed);
    }

    void waitPointerCoversTheWindowsUntilRestored() {
        QtPrompts prompts;
        // Nothing else sets an override cursor here, so restoring must leave none at all.
        prompts.ShowWaitPointer();
        const QCursor *cursor = QGuiApplication::overrideCursor();
        QVERIFY(cursor);
        QCOMPARE(cursor->shape(), Qt::WaitCursor);
        prompts.RestorePointer();
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }
};

// QTEST_MAIN builds a QApplication, which the real message boxes and cursors need.
QTEST_MAIN(TestPrompts)
#include "tst_prompts.moc"

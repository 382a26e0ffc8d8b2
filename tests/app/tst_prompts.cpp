// The real message box: wide enough for its whole title, its texts and buttons at regular
// weight under the program's bold application font; the hourglass over the windows.
#include "QtPrompts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

class TestPrompts : public QObject {
    Q_OBJECT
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
        QFont bold = QApplication::font();
        bold.setBold(true);
        QApplication::setFont(bold);

        QtPrompts prompts;
        bool shown = false;
        int width = 0;
        bool boldSeen = true;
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
        QFont titleFont = QFontDatabase::systemFont(QFontDatabase::TitleFont);
        titleFont.setBold(true);
        QVERIFY(width > QFontMetrics(titleFont).horizontalAdvance(title));
        QVERIFY(!boldSeen);
    }

    void waitPointerCoversTheWindowsUntilRestored() {
        QtPrompts prompts;
        prompts.ShowWaitPointer();
        const QCursor *cursor = QGuiApplication::overrideCursor();
        QVERIFY(cursor);
        QCOMPARE(cursor->shape(), Qt::WaitCursor);
        prompts.RestorePointer();
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }
};

QTEST_MAIN(TestPrompts)
#include "tst_prompts.moc"

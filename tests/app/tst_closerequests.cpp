// When a request to end the program is acted on: after start-up, with nothing open that waits
// for the user, once, and never while the exit sequence runs; the control panel is closed for it.
#include "app/program/CloseRequests.h"

#include <QCloseEvent>
#include <QDialog>
#include <QWindow>
#include <QtTest>

class TestCloseRequests : public QObject {
    Q_OBJECT
private:
    int m_closes = 0;
    std::unique_ptr<CloseRequests> m_requests;

    CloseRequests &Requests() { return *m_requests; }
    // Lets the event loop act on what it may.
    static void Settle() { QCoreApplication::processEvents(); }

private slots:
    void init() {
        m_closes = 0;
        m_requests = std::make_unique<CloseRequests>([this] {
            ++m_closes;
            return true;
        });
    }

    void waitsForTheEndOfStartUp() {
        Requests().Request();
        Settle();
        QCOMPARE(m_closes, 0);
        QVERIFY(!Requests().MayActNow());
        Requests().StartUpFinished();
        // Not from inside start-up's last step: from the event loop.
        QCOMPARE(m_closes, 0);
        QTRY_COMPARE(m_closes, 1);
        Settle();
        QCOMPARE(m_closes, 1);
    }

    void waitsUntilTheLastBoxIsClosed() {
        Requests().StartUpFinished();
        Requests().ModalOpened(nullptr);
        Requests().ModalOpened(nullptr);
        Requests().Request();
        Requests().Request();
        Settle();
        Requests().ModalClosed();
        Settle();
        QCOMPARE(m_closes, 0);
        Requests().ModalClosed();
        QTRY_COMPARE(m_closes, 1);
        Settle();
        QCOMPARE(m_closes, 1);
    }

    void closesThePanelOnceNothingIsOpenAboveIt() {
        Requests().StartUpFinished();
        QDialog panel;
        panel.show();
        Requests().ModalOpened(&panel);
        Requests().ModalOpened(nullptr);
        Requests().Request();
        Settle();
        QVERIFY(panel.isVisible());
        // The panel's own box closed: then the panel, as its close box does.
        Requests().ModalClosed();
        QTRY_VERIFY(!panel.isVisible());
        QCOMPARE(panel.result(), int(QDialog::Rejected));
        QCOMPARE(m_closes, 0);
        Requests().ModalClosed();
        QTRY_COMPARE(m_closes, 1);
    }

    void droppedWhileTheExitRuns() {
        Requests().StartUpFinished();
        Requests().ModalOpened(nullptr);
        Requests().Request();
        {
            // The user's own close of the window runs the exit: it does what was asked.
            const CloseRequests::ExitRunning running(Requests());
            QVERIFY(!Requests().MayActNow());
            Requests().ModalClosed();
            Requests().ModalOpened(nullptr);
            Requests().Request();
            Requests().ModalClosed();
            Settle();
        }
        Settle();
        QCOMPARE(m_closes, 0);
        QVERIFY(Requests().MayActNow());
    }

    void windowClosesDroppedWhileTheExitRuns_data() {
        QTest::addColumn<bool>("shownFirst"); // its platform window made before it is watched
        QTest::newRow("watched, then shown") << false;
        QTest::newRow("shown, then watched") << true;
    }

    // What the window system hands the platform window for its close box: dropped during the
    // exit, whatever Qt lets through; taken as ever before and after it.
    void windowClosesDroppedWhileTheExitRuns() {
        QFETCH(bool, shownFirst);
        Requests().StartUpFinished();
        QWidget window;
        if (shownFirst)
            window.show();
        Requests().WatchMainWindow(window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCloseEvent during;
        {
            const CloseRequests::ExitRunning running(Requests());
            QCoreApplication::sendEvent(window.windowHandle(), &during);
        }
        QVERIFY(!during.isAccepted());
        QVERIFY(window.isVisible());
        QCloseEvent after;
        QCoreApplication::sendEvent(window.windowHandle(), &after);
        QVERIFY(after.isAccepted());
        QVERIFY(!window.isVisible());
    }
};

QTEST_MAIN(TestCloseRequests)
#include "tst_closerequests.moc"

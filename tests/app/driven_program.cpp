// The real program, run exactly as main() runs it, with a hand for tests that drive it from
// another process: it tells on standard output of each box and modal window as it opens and
// closes, and takes commands on standard input, one a line:
//   ping              answered "pong" once the commands before it have been carried out
//   click NAME        clicks the control named NAME (object name, or a button's caption) in the
//                     open box or modal window, else in the main window
//   type NAME TEXT    puts TEXT into the text box named NAME ("*" for the first one)
//   close             the main window's close box, or a window manager's close, as the window
//                     system delivers it to the window
// Output lines: "shown TITLE|TEXT" and "closed TITLE", the box's line breaks given as CR.
#include "app/program/ProgramMain.h"
#include "common/ProductName.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTest>

#include <cstdio>
#include <unistd.h>

namespace {

class Hand : public QObject {
public:
    Hand()
        : m_input(STDIN_FILENO, QSocketNotifier::Read) {
        qApp->installEventFilter(this);
        connect(&m_input, &QSocketNotifier::activated, this, &Hand::ReadInput);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (dialog && dialog->isWindow()) {
            if (event->type() == QEvent::Show)
                Say("shown " + dialog->windowTitle() + '|' + TextOf(*dialog));
            else if (event->type() == QEvent::Hide)
                Say("closed " + dialog->windowTitle());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static QString TextOf(const QDialog &dialog) {
        QString text;
        if (const auto *box = qobject_cast<const QMessageBox *>(&dialog))
            text = box->text();
        else if (const auto *input = qobject_cast<const QInputDialog *>(&dialog))
            text = input->labelText();
        return text.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    }

    static void Say(const QString &line) {
        std::fprintf(stdout, "%s\n", line.toUtf8().constData());
        std::fflush(stdout);
    }

    void ReadInput() {
        char bytes[4096];
        const ssize_t count = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (count <= 0) {
            m_input.setEnabled(false);
            return;
        }
        m_pending.append(bytes, count);
        qsizetype end;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(m_pending.left(end));
            m_pending.remove(0, end + 1);
            Carry(line);
        }
    }

    static QWidget *MainWindow() {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->objectName() == QLatin1String("MAINFORM"))
                return window;
        }
        return nullptr;
    }

    // The open box or modal window, else the main window.
    static QWidget *Place() {
        if (QWidget *modal = QApplication::activeModalWidget())
            return modal;
        return MainWindow();
    }

    // What the window system hands the main window's platform window for a click on its close
    // box: a close event, which Qt lets through even past a modal box while the window is
    // inside its own close().
    static void CloseMainWindow() {
        QWidget *window = MainWindow();
        if (!window || !window->windowHandle()) {
            Say(QStringLiteral("no main window"));
            return;
        }
        QCloseEvent event;
        QCoreApplication::sendEvent(window->windowHandle(), &event);
    }

    static QWidget *Control(const QString &name) {
        QWidget *place = Place();
        if (!place)
            return nullptr;
        if (QWidget *named = place->findChild<QWidget *>(name))
            return named;
        for (QAbstractButton *button : place->findChildren<QAbstractButton *>()) {
            if (button->text().remove(QLatin1Char('&')) == name)
                return button;
        }
        return nullptr;
    }

    void Carry(const QString &line) {
        const QString command = line.section(QLatin1Char(' '), 0, 0);
        const QString name = line.section(QLatin1Char(' '), 1, 1);
        if (command == QLatin1String("ping")) {
            // Queued like the clicks: after every click asked for before it.
            QMetaObject::invokeMethod(
                this, [] { Say(QStringLiteral("pong")); }, Qt::QueuedConnection);
        } else if (command == QLatin1String("click")) {
            QWidget *control = Control(name);
            if (!control) {
                Say("no control " + name);
                return;
            }
            // Later, from the event loop: a click that opens a box returns only once it closes.
            QMetaObject::invokeMethod(
                control, [control] { QTest::mouseClick(control, Qt::LeftButton); },
                Qt::QueuedConnection);
        } else if (command == QLatin1String("close")) {
            // From the event loop, as the window system's event comes.
            QMetaObject::invokeMethod(this, &Hand::CloseMainWindow, Qt::QueuedConnection);
        } else if (command == QLatin1String("type")) {
            QWidget *place = Place();
            QLineEdit *entry = name == QLatin1String("*") && place
                                   ? place->findChild<QLineEdit *>()
                                   : qobject_cast<QLineEdit *>(Control(name));
            if (!entry) {
                Say("no text box " + name);
                return;
            }
            entry->setText(line.section(QLatin1Char(' '), 2));
        } else {
            Say("unknown " + line);
        }
    }

    QSocketNotifier m_input;
    QByteArray m_pending;
};

} // namespace

int main(int argc, char *argv[]) {
    // The real program's name, so that its per-user folders are the real program's.
    QCoreApplication::setApplicationName(ProductName());
    QApplication application(argc, argv);
    Hand hand;
    return RunProgram();
}

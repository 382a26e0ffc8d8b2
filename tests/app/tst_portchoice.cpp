// The port list's context menu and the assignment dialog through the real window: a symbolic
// link in a by-id folder stands in for a USB adapter, the simulated instrument behind it.
#include "Kv5270Simulator.h"
#include "ScriptedPrompts.h"
#include "app/program/Program.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QHelpEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

class PortChoiceTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void contextMenuAssignsADevice_data();
    void contextMenuAssignsADevice();
    void tooltipFollowsTheDevice();

private:
    std::unique_ptr<Program> StartProgram();
    // What the entry at index shows as its tooltip now.
    static QString Tooltip(QComboBox &ports, int index);

    std::unique_ptr<QTemporaryDir> m_root;
    Kv5270Simulator m_simulator;
    QString m_adapter;
    PortPlaces m_places;
    ScriptedPrompts m_prompts;
};

void PortChoiceTest::init() {
    qunsetenv("AMPELIO_COM2");
    m_root = std::make_unique<QTemporaryDir>();
    const QString byId = m_root->filePath(QStringLiteral("by-id"));
    QVERIFY(QDir().mkpath(byId));
    m_adapter = byId + QStringLiteral("/usb-FTDI_FT232R_USB_UART_A1-if00-port0");
    m_simulator.SetPacing(false);
    QVERIFY2(m_simulator.Start(m_adapter), qPrintable(m_simulator.ErrorString()));
    m_places.assignmentsFile = m_root->filePath(QStringLiteral("config/ports.conf"));
    m_places.scanner = SerialPortScanner(byId, m_root->filePath(QStringLiteral("dev")),
                                         m_root->filePath(QStringLiteral("sys")));
    m_prompts = ScriptedPrompts();
}

void PortChoiceTest::cleanup() {
    m_simulator.Stop();
    qunsetenv("AMPELIO_COM2");
}

std::unique_ptr<Program> PortChoiceTest::StartProgram() {
    auto program = std::make_unique<Program>(m_prompts, m_root->path(), m_places);
    program->Start();
    if (!QTest::qWaitForWindowActive(&program->MainWindow()))
        return nullptr;
    // The start's word on a missing parameters file is not what these tests look at.
    m_prompts.shown.clear();
    return program;
}

QString PortChoiceTest::Tooltip(QComboBox &ports, int index) {
    // Asking for a tooltip is when it is worked out.
    QHelpEvent ask(QEvent::ToolTip, QPoint(2, 2), ports.mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(&ports, &ask);
    return ports.itemData(index, Qt::ToolTipRole).toString();
}

void PortChoiceTest::contextMenuAssignsADevice_data() {
    QTest::addColumn<bool>("menuKey");
    QTest::newRow("right click") << false;
    QTest::newRow("Menu key") << true;
}

// Chosen in one run, the adapter is what "Com2" opens in the next.
void PortChoiceTest::contextMenuAssignsADevice() {
    QFETCH(bool, menuKey);
    auto program = StartProgram();
    QVERIFY(program);
    QComboBox &ports = program->MainWindow().PortList();
    ports.setCurrentIndex(1);
    QLineEdit *text = ports.lineEdit();
    // What the platform delivers for a right click, or for the Menu key to the focused text.
    const QPoint inside(4, 4);
    QContextMenuEvent ask(menuKey ? QContextMenuEvent::Keyboard : QContextMenuEvent::Mouse, inside,
                          text->mapToGlobal(inside));
    QApplication::sendEvent(text, &ask);
    QMenu *menu = nullptr;
    QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
    QStringList assignEntries;
    for (const QAction *action : menu->actions()) {
        if (action->text().startsWith(QLatin1String("Assign")))
            assignEntries << action->text();
    }
    QCOMPARE(assignEntries, (QStringList{QStringLiteral("Assign a device to Com1…"),
                                         QStringLiteral("Assign a device to Com2…"),
                                         QStringLiteral("Assign a device to Com3…"),
                                         QStringLiteral("Assign a device to Com4…")}));
    QVERIFY(menu->defaultAction());
    QCOMPARE(menu->defaultAction()->text(), QStringLiteral("Assign a device to Com2…"));
    // From the keyboard, one Return takes the default entry; by the mouse, nothing is taken.
    QCOMPARE(menu->activeAction(), menuKey ? menu->defaultAction() : nullptr);

    QStringList rows;
    m_prompts.modalResults = {QDialog::Accepted};
    m_prompts.whileOpen = [&rows, &program](const ShownPrompt &) {
        auto *dialog =
            program->MainWindow().findChild<QDialog *>(QStringLiteral("PortAssignmentDialog"));
        if (!dialog)
            return;
        auto *devices = dialog->findChild<QListWidget *>(QStringLiteral("Devices"));
        for (int row = 0; row < devices->count(); ++row)
            rows << devices->item(row)->text();
        devices->setCurrentRow(1);
    };
    QAction *assign = menu->defaultAction();
    menu->close();
    assign->trigger();

    QCOMPARE(m_prompts.shown.size(), 1);
    QCOMPARE(m_prompts.shown.first().title, QStringLiteral("Assign a device to Com2"));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.first(), QStringLiteral("default (/dev/ttyS1)"));
    QVERIFY2(rows.last().startsWith(QLatin1String("FTDI FT232R USB UART A1 (")),
             qPrintable(rows.last()));
    QCOMPARE(program->PortAssignmentList().AssignedPath(2), m_adapter);

    // A normal end, as main's: no list is left to give back at the next start.
    program->Recordings().NormalExit();
    program.reset();
    m_prompts = ScriptedPrompts();
    program = StartProgram();
    QVERIFY(program);
    // The link opens the port list's text, a typed name exactly as typed.
    QLineEdit *typed = program->MainWindow().PortList().lineEdit();
    typed->selectAll();
    QTest::keyClicks(typed, QStringLiteral("/dev/ttyUSB0 "));
    QCOMPARE(program->LinkProtocol().Port(), QStringLiteral("/dev/ttyUSB0 "));
    program->MainWindow().PortList().setCurrentIndex(1);
    QCOMPARE(program->LinkProtocol().Port(), QStringLiteral("Com2"));
    program->MainWindow().findChild<QPushButton *>(QStringLiteral("BoutonRun"))->click();
    QTRY_COMPARE(program->MainWindow().ListCount(), 1);
    QVERIFY(m_prompts.shown.isEmpty());
}

void PortChoiceTest::tooltipFollowsTheDevice() {
    auto program = StartProgram();
    QVERIFY(program);
    QComboBox &ports = program->MainWindow().PortList();
    QCOMPARE(Tooltip(ports, 1), QStringLiteral("Opens /dev/ttyS1 (default%1)")
                                    .arg(QFileInfo::exists(QStringLiteral("/dev/ttyS1"))
                                             ? QString()
                                             : QStringLiteral(", not present now")));
    QVERIFY(program->PortAssignmentList().Assign(2, m_adapter));
    const QString terminal = QFileInfo(m_simulator.TerminalPath()).canonicalFilePath();
    QCOMPARE(Tooltip(ports, 1),
             QStringLiteral("Opens %1 (your assignment, now %2)").arg(m_adapter, terminal));

    // Unplugged while the program runs.
    QVERIFY(QFile::remove(m_adapter));
    QCOMPARE(Tooltip(ports, 1),
             QStringLiteral("Opens %1 (your assignment, not present now)").arg(m_adapter));
    ports.setCurrentIndex(1);
    QVERIFY(ports.toolTip().startsWith(Tooltip(ports, 1)));

    qputenv("AMPELIO_COM2", terminal.toLocal8Bit());
    QCOMPARE(Tooltip(ports, 1), QStringLiteral("Opens %1 (from AMPELIO_COM2)").arg(terminal));
}

QTEST_MAIN(PortChoiceTest)
#include "tst_portchoice.moc"

// The windows under a dark desktop theme: wherever the program fixes a background or a text
// colour, the colour that it leaves to the theme stays readable against it; what the program
// fixes both colours of looks the same under any theme.
#include "DarkPalette.h"
#include "RecordingStatus.h"
#include "ScriptedPrompts.h"
#include "app/window/MainForm.h"
#include "common/ReadableColours.h"
#include "link/DdeState.h"
#include "link/InstrumentState.h"
#include "link/Protocol.h"
#include "panel/Ctrl5270.h"
#include "panel/InstrumentSetupFile.h"
#include "storage/FormFile.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

struct Drawn {
    QColor background;
    QColor text;
    bool operator==(const Drawn &other) const {
        return background == other.background && text == other.text;
    }
};

// The colours each named control of window draws its text in, and the background under it.
QMap<QString, Drawn> Colours(QWidget &window, QPalette::ColorGroup group) {
    QMap<QString, Drawn> colours;
    const QList<QWidget *> widgets = window.findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        if (widget->objectName().isEmpty() || !widget->isVisibleTo(&window))
            continue;
        QPalette::ColorRole background = QPalette::Window;
        QPalette::ColorRole text = QPalette::WindowText;
        const auto *combo = qobject_cast<QComboBox *>(widget);
        if (qobject_cast<QLineEdit *>(widget) || qobject_cast<QAbstractItemView *>(widget) ||
            (combo && combo->isEditable())) {
            background = QPalette::Base;
            text = QPalette::Text;
        } else if (combo || (qobject_cast<QAbstractButton *>(widget) &&
                             QString::fromLatin1(widget->metaObject()->className()) ==
                                 QLatin1String("QPushButton"))) {
            background = QPalette::Button;
            text = QPalette::ButtonText;
        } else if (!qobject_cast<QLabel *>(widget) && !qobject_cast<QAbstractButton *>(widget) &&
                   !qobject_cast<QGroupBox *>(widget)) {
            continue;
        }
        colours.insert(widget->objectName(), {widget->palette().color(group, background),
                                              widget->palette().color(group, text)});
    }
    return colours;
}

} // namespace

class TestTheme : public QObject {
    Q_OBJECT

private:
    ScriptedPrompts m_prompts;
    QTemporaryDir m_folder;

    // Each window as the program builds it: the main window, the control panel, the chooser.
    void ForEachWindow(const std::function<void(const QString &, QWidget &)> &look) {
        MainForm main(m_prompts);
        main.FillMainFormText();
        look(QStringLiteral("main window"), main);

        RS232 serial;
        RecordingStatus window;
        DdeState dde;
        Protocol link(serial, window, m_prompts, dde);
        InstrumentState state(link);
        InstrumentSetupFile setup(m_folder.filePath(QStringLiteral("KV5270.CFG")), state,
                                  m_prompts);
        Ctrl5270 panel(link, state, setup);
        panel.FillFormText();
        look(QStringLiteral("control panel"), panel);

        QString savePath;
        FormFile chooser(m_prompts, savePath, m_folder.path());
        look(QStringLiteral("chooser"), chooser);
    }

private slots:
    void cleanup() { QApplication::setPalette(QApplication::style()->standardPalette()); }

    void textStaysReadableUnderADarkTheme_data() {
        QTest::addColumn<int>("groupNumber");
        QTest::newRow("active") << int(QPalette::Active);
        QTest::newRow("inactive") << int(QPalette::Inactive);
    }
    void textStaysReadableUnderADarkTheme() {
        QFETCH(int, groupNumber);
        const auto group = QPalette::ColorGroup(groupNumber);
        QMap<QString, QMap<QString, Drawn>> light;
        ForEachWindow([&](const QString &name, QWidget &window) {
            light.insert(name, Colours(window, group));
        });
        QApplication::setPalette(DarkPalette());
        int checked = 0;
        ForEachWindow([&](const QString &name, QWidget &window) {
            const QMap<QString, Drawn> dark = Colours(window, group);
            for (auto it = dark.cbegin(); it != dark.cend(); ++it) {
                // The layout gives these both colours, less contrasting than readable text
                // should be: they look as they always did, under any theme.
                if (name == QLatin1String("main window") &&
                    QStringList{"LabelImage", "ListMesures", "OneShootOption"}.contains(it.key())) {
                    QCOMPARE(light.value(name).value(it.key()), it.value());
                    continue;
                }
                ++checked;
                QVERIFY2(ContrastRatio(it.value().background, it.value().text) >= 4.5,
                         qPrintable(name + ": " + it.key() + " " + it.value().text.name() + " on " +
                                    it.value().background.name()));
            }
        });
        // Every label, box, list and button of the three windows but those three.
        QVERIFY2(checked >= 50, qPrintable(QString::number(checked)));
    }

    void disabledEntriesStayVisible() {
        QApplication::setPalette(DarkPalette());
        MainForm main(m_prompts);
        main.FillMainFormText();
        main.LockMainControls();
        auto *entry = main.findChild<QLineEdit *>(QStringLiteral("ZValMax"));
        QCOMPARE(entry->palette().color(QPalette::Disabled, QPalette::Base), QColor(Qt::white));
        QVERIFY(ContrastRatio(entry->palette().color(QPalette::Disabled, QPalette::Base),
                              entry->palette().color(QPalette::Disabled, QPalette::Text)) >= 1.5);
    }
};

QTEST_MAIN(TestTheme)
#include "tst_theme.moc"

// The control panel's option buttons under a light and a dark desktop theme, loaded from the
// simulated instrument: the panel's face is its own under any theme, so each option's indicator
// looks as under a light theme, and the selected option's mark stands out from an unselected
// option's indicator as a graphic must (3:1).
#include "DarkPalette.h"
#include "LinkFixture.h"
#include "common/ReadableColours.h"
#include "link/InstrumentState.h"
#include "panel/Ctrl5270.h"
#include "panel/InstrumentSetupFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Each option button of the panel's frames, by name: the picture of its indicator as the button
// draws itself, and whether it is selected.
struct Indicator {
    QImage picture;
    bool selected = false;
};

QMap<QString, Indicator> Indicators(const QPalette &theme) {
    const QPalette before = QApplication::palette();
    const auto restore = qScopeGuard([&] { QApplication::setPalette(before); });
    QApplication::setPalette(theme);
    QMap<QString, Indicator> indicators;
    LinkFixture fixture;
    if (!fixture.Open())
        return indicators;
    // Voltage, AC coupling, beep on, manual range: one option selected in each frame, boxes
    // checked and not.
    fixture.simulator.PressKeys({QStringLiteral("AC"), QStringLiteral("BY"), QStringLiteral("AN")});
    InstrumentState state(fixture.link);
    QTemporaryDir folder;
    InstrumentSetupFile setup(folder.filePath(QStringLiteral("KV5270.CFG")), state,
                              fixture.prompts);
    if (state.ReadInstrumentState() != -1)
        return indicators;
    Ctrl5270 panel(fixture.link, state, setup);
    panel.Load();
    panel.show();
    if (!QTest::qWaitForWindowExposed(&panel))
        return indicators;
    const QList<QAbstractButton *> options = panel.findChildren<QAbstractButton *>();
    for (QAbstractButton *option : options) {
        const bool radio = qobject_cast<QRadioButton *>(option);
        if (!radio && !qobject_cast<QCheckBox *>(option))
            continue;
        QStyleOptionButton style;
        style.initFrom(option);
        const QRect area = option->style()->subElementRect(
            radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &style, option);
        const QImage picture = option->grab().toImage();
        const qreal scale = picture.devicePixelRatio();
        const QRect scaled((QPointF(area.topLeft()) * scale).toPoint(),
                           (QSizeF(area.size()) * scale).toSize());
        indicators.insert(option->objectName(), {picture.copy(scaled), option->isChecked()});
    }
    return indicators;
}

QColor Middle(const QImage &picture) {
    return picture.pixelColor(picture.width() / 2, picture.height() / 2);
}

} // namespace

class PanelColoursTest : public QObject {
    Q_OBJECT
private slots:
    void selectedOptionsStandOut_data();
    void selectedOptionsStandOut();
};

void PanelColoursTest::selectedOptionsStandOut_data() {
    QTest::addColumn<QPalette>("theme");
    QTest::newRow("light theme") << QApplication::palette();
    QTest::newRow("dark theme") << DarkPalette();
}

void PanelColoursTest::selectedOptionsStandOut() {
    QFETCH(QPalette, theme);
    const QMap<QString, Indicator> light = Indicators(QApplication::palette());
    const QMap<QString, Indicator> shown = Indicators(theme);
    // Three couplings, eight functions and five check boxes.
    QCOMPARE(shown.size(), 16);
    QCOMPARE(shown.keys(), light.keys());
    QStringList selected;
    for (auto option = shown.cbegin(); option != shown.cend(); ++option) {
        QVERIFY2(option->picture == light.value(option.key()).picture,
                 qPrintable(option.key() +
                            QLatin1String(" is drawn otherwise than under a light "
                                          "theme, middle ") +
                            Middle(option->picture).name() + QLatin1String(" for ") +
                            Middle(light.value(option.key()).picture).name()));
        if (option->selected)
            selected << option.key();
    }
    QCOMPARE(selected, QStringList({"ACMode", "BeepMode", "LockMode", "VoltOption"}));
    for (const QString &name : {QStringLiteral("ACMode"), QStringLiteral("VoltOption")}) {
        const QColor mark = Middle(shown.value(name).picture);
        const QColor empty = Middle(shown.value(QStringLiteral("DCMode")).picture);
        QVERIFY2(ContrastRatio(mark, empty) >= 3.0,
                 qPrintable(name + QLatin1String(": ") + mark.name() + QLatin1String(" against ") +
                            empty.name()));
    }
}

QTEST_MAIN(PanelColoursTest)
#include "tst_panelcolours.moc"

/*
 * Shows one combo entry per unit of PlotData::Units, in that order. m_units keeps the raw unit
 * strings, so the index of an activated entry maps back to the unit sent by Chosen. Show rebuilds
 * the entries only when the list of units changes.
 */
#include "plot/UnitChoice.h"

#include "record/PlotData.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

UnitChoice::UnitChoice(QWidget *parent)
    : QWidget(parent)
    , m_choice(new QComboBox(this))
    , m_notShown(new QLabel(this)) {
    m_choice->setObjectName(QStringLiteral("UnitChoice"));
    m_notShown->setObjectName(QStringLiteral("NotShown"));
    auto *caption = new QLabel(QStringLiteral("&Unit:"), this);
    caption->setBuddy(m_choice);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(caption);
    row->addWidget(m_choice);
    row->addWidget(m_notShown, 1);
    connect(m_choice, &QComboBox::activated, this,
            [this](int index) { emit Chosen(m_units.at(index)); });
    // Hidden until Show finds more than one unit.
    hide();
}

void UnitChoice::Show(const PlotData &plot, const QString &shown) {
    QStringList units;
    qsizetype others = 0;
    for (const UnitSeries &series : plot.Units()) {
        units << series.unit;
        // The counts of every series except the shown one are summed. With V (10 readings) and A
        // (4) and V shown, the label says 4.
        others += series.unit == shown ? 0 : series.readings.Count();
    }
    if (units != m_units) {
        m_units = units;
        m_choice->clear();
        for (const QString &unit : std::as_const(m_units))
            m_choice->addItem(unit.isEmpty() ? QStringLiteral("(none)") : unit);
    }
    // A shown unit missing from the list gives indexOf -1, which leaves no entry selected.
    m_choice->setCurrentIndex(int(m_units.indexOf(shown)));
    m_notShown->setText(QStringLiteral("%1 readings in other units not shown").arg(others));
    setVisible(m_units.size() > 1);
}

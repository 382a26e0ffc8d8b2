// The choice of unit above the chart, for readings in more than one unit (the function changed
// during a log): one unit is plotted at a time, the readings in the others are counted. Hidden
// while the readings have a single unit.
#pragma once

#include <QWidget>

class PlotData;
class QComboBox;
class QLabel;

class UnitChoice : public QWidget {
    Q_OBJECT
public:
    explicit UnitChoice(QWidget *parent);

    // The units of the readings, `shown` the one plotted.
    void Show(const PlotData &plot, const QString &shown);

signals:
    // The user chose a unit.
    void Chosen(const QString &unit);

private:
    QComboBox *m_choice = nullptr;
    QLabel *m_notShown = nullptr;
    QStringList m_units;
};

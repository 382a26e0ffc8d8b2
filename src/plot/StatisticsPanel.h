// The statistics beside the plot, one row each, the value labels named for tests and selectable
// for copying; a recording's window adds the count of damaged lines it skipped.
#pragma once

#include <QWidget>

class QFormLayout;
class QLabel;

class StatisticsPanel : public QWidget {
    Q_OBJECT
public:
    explicit StatisticsPanel(QWidget *parent);

    // The texts in the order of the rows (those of StatisticsTexts).
    void Show(const QStringList &texts);
    // Adds the row of skipped lines, or updates it.
    void ShowSkippedLines(int count);

private:
    QLabel *AddRow(const QString &name, const QString &caption);

    QFormLayout *m_form = nullptr;
    QList<QLabel *> m_values;
    QLabel *m_skipped = nullptr;
};

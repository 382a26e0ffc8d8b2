/*
 * Builds a form with one selectable value label for each entry of StatisticRows, in that order.
 * Show matches its texts to those labels by position. The skipped-lines row is added after them on
 * the first call to ShowSkippedLines and reused afterwards.
 */
#include "plot/StatisticsPanel.h"

#include <QFormLayout>
#include <QLabel>

namespace {

// Statistics rows: object name of the value label, caption.
const QList<QPair<QString, QString>> StatisticRows = {
    {QStringLiteral("count"), QStringLiteral("Count")},
    {QStringLiteral("minimum"), QStringLiteral("Minimum")},
    {QStringLiteral("maximum"), QStringLiteral("Maximum")},
    {QStringLiteral("mean"), QStringLiteral("Mean")},
    {QStringLiteral("deviation"), QStringLiteral("Standard deviation")},
    {QStringLiteral("above"), QStringLiteral("At or above the maximum (+)")},
    {QStringLiteral("below"), QStringLiteral("At or below the minimum (-)")},
    {QStringLiteral("overloads"), QStringLiteral("Overloads")},
};

} // namespace

StatisticsPanel::StatisticsPanel(QWidget *parent)
    : QWidget(parent)
    , m_form(new QFormLayout(this)) {
    // m_values keeps the labels in StatisticRows order, which is the order Show's texts must
    // follow.
    for (const auto &[name, caption] : StatisticRows)
        m_values << AddRow(name, caption);
}

QLabel *StatisticsPanel::AddRow(const QString &name, const QString &caption) {
    auto *value = new QLabel(this);
    value->setObjectName(name);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Room for the longest value a reading can give, so that the texts are never cut.
    value->setMinimumWidth(
        value->fontMetrics().horizontalAdvance(QStringLiteral("-999.999999999 kOhm")));
    m_form->addRow(caption, value);
    return value;
}

void StatisticsPanel::Show(const QStringList &texts) {
    // Only indexes present in both lists are touched: extra texts are ignored and labels without a
    // text keep what they show. A label whose text already matches is left alone.
    for (qsizetype i = 0; i < m_values.size() && i < texts.size(); ++i) {
        if (m_values.at(i)->text() != texts.at(i))
            m_values.at(i)->setText(texts.at(i));
    }
}

void StatisticsPanel::ShowSkippedLines(int count) {
    // The row is created once and stays last in the form. It is not in m_values, so Show never
    // writes to it.
    if (!m_skipped)
        m_skipped = AddRow(QStringLiteral("skipped"), QStringLiteral("Damaged lines skipped"));
    m_skipped->setText(QString::number(count));
}

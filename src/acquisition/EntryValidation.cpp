#include "acquisition/EntryValidation.h"

#include "common/NumberText.h"

#include <QCoreApplication>

#include <cmath>

namespace {

const QString ThresholdsTitle = QStringLiteral("Measurements thresholds");
const QString CountTitle = QStringLiteral("Count of measures");
const QString DelayTitle = QStringLiteral("Delay between two successive measures");
const QString BadFormat = QStringLiteral("Bad format (must be numeric).");

} // namespace

EntryValidation::EntryValidation(EntryView &view, Prompts &prompts, AcquisitionState &state)
    : m_view(view)
    , m_prompts(prompts)
    , m_state(state) {}

qint16 EntryValidation::CheckNumeric(const QString &text) {
    // A threshold beyond single precision could be neither kept nor compared: it is refused
    // here, by the box's own check, like any other text that gives no threshold.
    if (TextToSingle(text))
        return 1;
    ShowWarning(ThresholdsTitle, BadFormat);
    return 0;
}

qint16 EntryValidation::CheckMinBelowMax() {
    const std::optional<float> maximum = TextToSingle(m_view.EntryText(EntryBox::Max));
    const std::optional<float> minimum = TextToSingle(m_view.EntryText(EntryBox::Min));
    // Only two thresholds can be compared. A box without one is refused by its own check, when
    // it is left and when a series starts, so nothing is said about it here.
    if (!maximum || !minimum)
        return 1;
    if (*maximum <= *minimum) {
        ShowWarning(ThresholdsTitle,
                    QStringLiteral("The min value must be lower than the max value."));
        return 0;
    }
    return 1;
}

qint16 EntryValidation::ValidateCount() {
    QString message = BadFormat;
    if (const std::optional<double> value = TextToDouble(m_view.EntryText(EntryBox::Count))) {
        // Halves go to the even neighbour; a value beyond 16 bits is simply out of range.
        const std::optional<qint16> count = ToInt16(*value);
        if (count && *count >= 1 && *count <= 9999) {
            m_state.RemainingCount = *count;
            m_view.SetEntryText(EntryBox::Count, QString::number(*count));
            return -1;
        }
        message = QStringLiteral("Value out of range (allowed interval : [1,9999])");
    }
    ShowWarning(CountTitle, message);
    return 0;
}

qint16 EntryValidation::ValidateDelay() {
    const QString text = m_view.EntryText(EntryBox::Delay);
    QString message = QStringLiteral("Bad format (must be only numeric, without unit)");
    if (IsNumericText(text)) {
        // Positive halves go up: the single value plus one half, truncated toward zero.
        if (const std::optional<float> seconds = TextToSingle(text)) {
            const double delay = std::trunc(double(*seconds) + 0.5);
            if (delay >= 1 && delay <= 65) {
                m_state.DelaySeconds = qint16(delay);
                m_view.SetEntryText(EntryBox::Delay, QString::number(m_state.DelaySeconds));
                return -1;
            }
        }
        message = QStringLiteral("Value out of range (allowed interval : [1,65])");
    }
    ShowWarning(DelayTitle, message);
    return 0;
}

qint16 EntryValidation::TestSaisieOk() {
    for (const EntryBox box : {EntryBox::Min, EntryBox::Max, EntryBox::Count, EntryBox::Delay}) {
        const qint16 &flag = ChangedFlag(box);
        if (flag == 1) {
            OnLostFocus(box);
            return flag == 0 ? 1 : 0;
        }
    }
    return 1;
}

void EntryValidation::OnChange(EntryBox box) {
    ChangedFlag(box) = 1;
}

void EntryValidation::OnLostFocus(EntryBox box) {
    if (ValidationBusy == 1)
        return;
    const bool threshold = box == EntryBox::Max || box == EntryBox::Min;
    bool passed = false;
    if (threshold)
        passed = CheckNumeric(m_view.EntryText(box)) == 1 && CheckMinBelowMax() == 1;
    else if (box == EntryBox::Count)
        passed = ValidateCount() == -1;
    else
        passed = ValidateDelay() == -1;

    if (passed) {
        // After the validators' rewrite of the box, which has just raised the flag again.
        ChangedFlag(box) = 0;
        return;
    }
    ValidationBusy = 1;
    m_view.FocusEntry(box);
    // Putting the focus back takes it from the box the user went to; when that is the other
    // threshold box, its check must find the guard raised, so those events run before it drops.
    if (threshold)
        QCoreApplication::processEvents();
    ValidationBusy = 0;
}

void EntryValidation::OnEnterPressed(EntryBox box) {
    OnLostFocus(box);
}

qint16 &EntryValidation::ChangedFlag(EntryBox box) {
    switch (box) {
    case EntryBox::Max:
        return MaxChanged;
    case EntryBox::Min:
        return MinChanged;
    case EntryBox::Count:
        return CountChanged;
    case EntryBox::Delay:
        break;
    }
    return DelayChanged;
}

void EntryValidation::ShowWarning(const QString &title, const QString &text) {
    m_prompts.MessageBox(PromptIcon::Warning, PromptButtons::Ok, title, text);
}

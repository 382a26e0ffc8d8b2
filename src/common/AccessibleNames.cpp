/*
 * Names a window's controls for assistive technologies: each entry's control and label are looked
 * up by object name, the label becomes the control's buddy, and the given name is set. A missing
 * object is warned about; a missing control skips its entry.
 */
#include "common/AccessibleNames.h"

#include <QComboBox>
#include <QLabel>

namespace {

template <class Widget> Widget *Find(QWidget &form, const char *name) {
    auto *widget = form.findChild<Widget *>(QLatin1String(name));
    if (!widget)
        qWarning("NameControls: %s has no %s", qPrintable(form.objectName()), name);
    return widget;
}

} // namespace

void NameControls(QWidget &form, std::initializer_list<ControlName> names) {
    for (const ControlName &entry : names) {
        auto *control = Find<QWidget>(form, entry.control);
        if (!control)
            continue;
        if (entry.label) {
            if (auto *label = Find<QLabel>(form, entry.label))
                label->setBuddy(control);
        }
        // With a null name the buddy label, if any, names the control alone.
        if (!entry.name)
            continue;
        control->setAccessibleName(QString::fromUtf8(entry.name));
        // On Linux a combo box's name is its current text: its description says what it is.
        if (qobject_cast<QComboBox *>(control))
            control->setAccessibleDescription(control->accessibleName());
    }
}

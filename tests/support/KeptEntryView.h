// A stand-in for the main window's four entry boxes in tests of the entry validation alone:
// their texts as plain values, where the focus was last put, and a text that changes raising
// the box's Change handling as the window's boxes do.
#pragma once

#include "common/EntryView.h"

#include <QHash>

#include <functional>
#include <optional>

class KeptEntryView : public EntryView {
public:
    QHash<EntryBox, QString> texts;
    std::optional<EntryBox> focused;
    // The box's Change handling, run when its text changes.
    std::function<void(EntryBox)> changed;

    QString EntryText(EntryBox box) const override { return texts.value(box); }
    void SetEntryText(EntryBox box, const QString &text) override {
        if (texts.value(box) == text)
            return;
        texts[box] = text;
        if (changed)
            changed(box);
    }
    void FocusEntry(EntryBox box) override { focused = box; }
};

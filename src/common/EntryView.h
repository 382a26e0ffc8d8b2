// The four entry boxes of the series settings and what the modules that check or fill them need
// of them. The main window implements it; the modules never touch its widgets directly.
#pragma once

#include <QString>

enum class EntryBox { Max, Min, Count, Delay };

class EntryView {
public:
    virtual ~EntryView() = default;

    virtual QString EntryText(EntryBox box) const = 0;
    // Writing a box raises its Change handling, as a user's typing does. The text is kept
    // whole: the box's typing limit holds for the user's typing only.
    virtual void SetEntryText(EntryBox box, const QString &text) = 0;
    virtual void FocusEntry(EntryBox box) = 0;
};

// The DDE item ZoneDDE as the command handling and the D-Bus service reach it: its text, and a
// write from outside (a poke), which runs the item's Change.
#pragma once

#include <QString>

class DdeItem {
public:
    virtual ~DdeItem() = default;

    virtual QString DdeItemText() const = 0;
    // Replaces the item's text and runs its Change, also when the text is the one it holds: a
    // client that pokes the same command twice wants it carried out twice.
    virtual void PokeDdeItem(const QString &text) = 0;
};

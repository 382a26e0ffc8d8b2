// A stand-in for the main window in tests of the parameters and measurement files alone: the
// title, the series settings and the list as plain values.
#pragma once

#include "storage/StorageView.h"

class KeptStorageView : public StorageView {
public:
    QString title = QStringLiteral("Ampelio - KV5270 multimeter control software");
    // As the window holds them before any restore: no port or action selected, the delay and
    // count boxes at "1" and "100", the thresholds at "0".
    SeriesSettings settings{.maximum = QStringLiteral("0"),
                            .minimum = QStringLiteral("0"),
                            .count = QStringLiteral("100"),
                            .delay = QStringLiteral("1")};
    QStringList listLines;
    QString listTitle = QStringLiteral("MEASUREMENTS");

    QString WindowTitle() const override { return title; }
    SeriesSettings Settings() const override { return settings; }
    void ApplySettings(const SeriesSettings &given) override { settings = given; }
    QStringList ListLines() const override { return listLines; }
    QString ListTitle() const override { return listTitle; }
};

// Opens the user's guide: through the starter program under "WinDir" when there is one, else
// with the desktop's document viewer. Nothing is ever reported: a failure leaves things as they
// were.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class GuideOpener {
public:
    // Hands a document to the desktop's viewer; replaceable so that tests open nothing real.
    std::function<bool(const QUrl &)> openDocument;

    GuideOpener();

    // The guide is looked up in programFolder, else (an installed program) in the installed data
    // folder, <prefix>/share/ampelio for a program in <prefix>/bin.
    void Open(const QString &programFolder, const QString &guideName) const;
};

// Opens the user's guide: through the starter program under "WinDir" when there is one, else
// with the desktop's document viewer, else, on a desktop without a viewer for HTML files, in a
// window of the program's own. Nothing is ever reported: a failure leaves things as they were.
#pragma once

#include "app/guide/GuideWindow.h"

#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

// Whether the desktop has a viewer for HTML files: xdg-open on the PATH, and a default
// application for text/html that xdg-mime names. The desktop's opener reports success as soon
// as xdg-open starts, even when nothing then shows the file.
bool DesktopOpensHtml();

class GuideOpener {
public:
    // Hands a document to the desktop's viewer; false when no viewer takes it. Replaceable so
    // that tests open nothing real.
    std::function<bool(const QUrl &)> openDocument;

    // The program's own guide window is a window of windowParent, and closes with it.
    explicit GuideOpener(QWidget *windowParent = nullptr);

    // The guide is looked up in programFolder, else (an installed program) in the installed data
    // folder, <prefix>/share/ampelio for a program in <prefix>/bin.
    void Open(const QString &programFolder, const QString &guideName);

    // The program's own guide window while it is open, else null.
    GuideWindow *Window() const { return m_window; }

private:
    QWidget *m_windowParent;
    QPointer<GuideWindow> m_window;
};

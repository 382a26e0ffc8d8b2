// The program's own window for the guide, for desktops that have no viewer for HTML files:
// Qt's text browser reads the guide as it is, its pictures and links within it included.
#pragma once

#include <QTextBrowser>

class GuideWindow : public QTextBrowser {
    Q_OBJECT
public:
    // A window of parent, which it closes with; it frees itself when closed.
    GuideWindow(const QString &guidePath, QWidget *parent = nullptr);
};

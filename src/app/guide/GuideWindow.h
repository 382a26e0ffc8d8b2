// The program's own window for the guide, for desktops that have no viewer for HTML files:
// Qt's text browser reads the guide as it is, its pictures and links within it included.
#pragma once

#include <QTextBrowser>

class GuideWindow : public QTextBrowser {
    Q_OBJECT
public:
    // A window of parent, which it closes with; it frees itself when closed.
    GuideWindow(const QString &guidePath, QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Shrinks every picture wider than the page to the page's width, keeping its proportions,
    // as the file's "max-width: 100%" does in a web browser, which Qt's rich text does not read.
    void FitPictures();
};

#include "app/guide/GuideWindow.h"

#include "app/window/WindowKeys.h"
#include "common/ProductName.h"

#include <QUrl>

GuideWindow::GuideWindow(const QString &guidePath, QWidget *parent)
    : QTextBrowser(parent) {
    setWindowFlags(Qt::Window);
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("GuideWindow"));
    setWindowTitle(ProductName() + QStringLiteral(" - Guide"));
    setAccessibleName(QStringLiteral("Guide"));
    // Links to the web go to the desktop; links within the guide stay here.
    setOpenExternalLinks(true);
    setSource(QUrl::fromLocalFile(guidePath));
    resize(760, 640);
    CloseWithKeys(*this);
}

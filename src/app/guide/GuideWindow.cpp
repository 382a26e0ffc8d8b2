/*
 * Shows the guide in a text browser that is a top-level window of its own and frees itself when
 * closed, then keeps the guide's pictures within the page. Each resize first lets the browser lay
 * itself out, then FitPictures walks every fragment of the document and gives each picture the
 * smaller of its own width and the page's, with its height scaled to match.
 */
#include "app/guide/GuideWindow.h"

#include "app/window/WindowKeys.h"
#include "common/ProductName.h"

#include <QImage>
#include <QPixmap>
#include <QTextBlock>
#include <QTextCursor>
#include <QUrl>

GuideWindow::GuideWindow(const QString &guidePath, QWidget *parent)
    : QTextBrowser(parent) {
    // Qt::Window makes it a window of its own even with a parent, rather than a child drawn inside
    // the parent.
    setWindowFlags(Qt::Window);
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("GuideWindow"));
    setWindowTitle(ProductName() + QStringLiteral(" - Guide"));
    setAccessibleName(QStringLiteral("Guide"));
    // Links to the web go to the desktop; links within the guide stay here.
    setOpenExternalLinks(true);
    // Relative links and picture paths in the guide resolve against this file's folder.
    setSource(QUrl::fromLocalFile(guidePath));
    resize(760, 640);
    CloseWithKeys(*this);
}

namespace {

// A picture's own size, however the document holds it: the file's bytes until it is first drawn.
QSize NaturalSize(const QVariant &resource) {
    // An empty size, from unreadable bytes or an unknown resource, makes FitPictures leave the
    // picture alone.
    if (resource.typeId() == QMetaType::QImage)
        return resource.value<QImage>().size();
    if (resource.typeId() == QMetaType::QPixmap)
        return resource.value<QPixmap>().size();
    return QImage::fromData(resource.toByteArray()).size();
}

} // namespace

void GuideWindow::resizeEvent(QResizeEvent *event) {
    QTextBrowser::resizeEvent(event);
    FitPictures();
}

void GuideWindow::FitPictures() {
    QTextDocument &guide = *document();
    // The width text can take: the viewport less the document margin on each side, so a 700-pixel
    // viewport with margin 4 leaves 692.
    const qreal page = viewport()->width() - 2 * guide.documentMargin();
    for (QTextBlock block = guide.begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextFragment piece = fragment.fragment();
            if (!piece.charFormat().isImageFormat())
                continue;
            QTextImageFormat picture = piece.charFormat().toImageFormat();
            const QSize natural =
                NaturalSize(guide.resource(QTextDocument::ImageResource, QUrl(picture.name())));
            if (natural.isEmpty())
                continue;
            // At least 1, so a viewport narrower than its margins never gives a zero or negative
            // width; a 1200-wide picture on that 692 page gets 692, and a 300-wide one stays 300.
            const qreal width = qMin<qreal>(natural.width(), qMax<qreal>(page, 1));
            // A picture already at its width is skipped, so a resize that changes nothing does not
            // rewrite the document.
            if (qFuzzyCompare(picture.width(), width))
                continue;
            picture.setWidth(width);
            // The height follows the width in proportion: 1200×900 shown 692 wide becomes 519
            // high.
            picture.setHeight(width * natural.height() / natural.width());
            // The new format is applied through a cursor that selects this fragment's characters.
            QTextCursor cursor(&guide);
            cursor.setPosition(piece.position());
            cursor.setPosition(piece.position() + piece.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(picture);
        }
    }
}

#include "storage/DirectoryList.h"

#include <QDir>
#include <QFileInfo>
#include <QStyle>

namespace {

constexpr int PathRole = Qt::UserRole;

QTreeWidgetItem *FolderItem(const QString &name, const QString &path, const QIcon &icon) {
    auto *item = new QTreeWidgetItem(QStringList{name});
    item->setData(0, PathRole, path);
    item->setIcon(0, icon);
    return item;
}

} // namespace

DirectoryList::DirectoryList(QWidget *parent)
    : QTreeWidget(parent) {
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setIndentation(8);
    // A flat list of folders: no expand or collapse marks.
    setStyleSheet(QStringLiteral("QTreeView::branch { image: none; border-image: none; }"));
    // The list is rebuilt once the view has finished with the event that opened the folder.
    connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) {
        const QString path = item->data(0, PathRole).toString();
        QMetaObject::invokeMethod(
            this, [this, path] { SetPath(path); }, Qt::QueuedConnection);
    });
}

bool DirectoryList::SetPath(const QString &folder) {
    const QFileInfo info(folder);
    QDir dir(info.absoluteFilePath());
    if (!info.isDir() || !dir.isReadable())
        return false;
    const QStringList subfolders =
        dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    m_path = QDir::cleanPath(dir.absolutePath());

    clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    // The chain of folders from the root down to the current one, each a child of the last.
    QTreeWidgetItem *current = FolderItem(QStringLiteral("/"), QStringLiteral("/"), open);
    addTopLevelItem(current);
    QString path;
    for (const QString &name : m_path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + name;
        auto *item = FolderItem(name, path, open);
        current->addChild(item);
        current = item;
    }
    for (const QString &name : subfolders)
        current->addChild(FolderItem(name, QDir(m_path).filePath(name), closed));
    expandAll();
    setCurrentItem(current);
    emit Changed();
    return true;
}

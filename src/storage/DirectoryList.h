// The chooser's directory list Dir5270, in the style of a classic folder list: the folders of
// the current path from the root down, then its subfolders, each indented one step below its
// parent. A double-click or Enter on a folder makes it the current path.
#pragma once

#include <QTreeWidget>

class DirectoryList : public QTreeWidget {
    Q_OBJECT
public:
    explicit DirectoryList(QWidget *parent = nullptr);

    QString Path() const { return m_path; }
    // Makes folder the current path; false, and nothing changes, when it cannot be listed.
    bool SetPath(const QString &folder);

signals:
    // The current path changed.
    void Changed();

private:
    QString m_path;
};

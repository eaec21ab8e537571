#pragma once
// The shell folder tree: a synchronous model of folders rooted at a desktop node that holds the desktop
// folder, the home folder and "/". Children are listed when a node is first expanded; nothing watches the
// file system.
#include <QStandardItemModel>
#include <QTreeView>

namespace platform {

class TShellTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit TShellTreeView(QWidget* parent = nullptr);

    // The file-system path of the selected folder; for the desktop node, the desktop folder's path.
    QString Path() const;
    // Selects the node of an existing folder, expanding the way to it; false when it is not reachable.
    bool SelectPath(const QString& path);

signals:
    // The selection moved to another node (the class library's OnChange).
    void Change();

private:
    QStandardItem* AddFolderNode(QStandardItem* parent, const QString& caption, const QString& path);
    void FillChildren(QStandardItem* item);
    QStandardItemModel model_;
};

}  // namespace platform

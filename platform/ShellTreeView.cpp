/*
 * Builds a folder tree in a QStandardItemModel whose items carry their path and a listed flag in
 * custom roles. A folder node with a visible subfolder gets one empty placeholder child, which
 * shows its expander. The first expansion replaces that placeholder with the listed folders.
 * SelectPath uses the same lazy listing to walk down from the "/" node.
 */
#include "ShellTreeView.h"

#include "FileSystem.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QStyle>

namespace platform {

namespace {
constexpr int kPathRole = Qt::UserRole + 1;
// True once the node's children are real folders rather than the placeholder.
constexpr int kFilledRole = Qt::UserRole + 2;

// Hidden folders and the dot entries do not count, matching what FillChildren lists.
bool HasSubFolder(const QString& path) {
    for (const DirEntry& e : ListDirectory(path))
        if (e.isDirectory && !e.hidden && e.name != QStringLiteral(".") && e.name != QStringLiteral("..")) return true;
    return false;
}

QString Join(const QString& folder, const QString& name) {
    // Avoids a doubled slash under the root: "/" and "usr" give "/usr", while "/home/a" and "b"
    // give "/home/a/b".
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}
}  // namespace

TShellTreeView::TShellTreeView(QWidget* parent) : QTreeView(parent) {
    setModel(&model_);
    setHeaderHidden(true);
    setRootIsDecorated(false);  // no lines at the root
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setContextMenuPolicy(Qt::PreventContextMenu);

    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    auto* root = new QStandardItem(QApplication::style()->standardIcon(QStyle::SP_DesktopIcon), QStringLiteral("桌面"));
    root->setData(desktop, kPathRole);
    // The root is marked as listed, so expanding it never replaces its fixed nodes with the
    // desktop folder's contents.
    root->setData(true, kFilledRole);
    model_.appendRow(root);
    if (DirectoryExists(desktop)) AddFolderNode(root, QStringLiteral("桌面文件夹"), desktop);
    AddFolderNode(root, QStringLiteral("主文件夹"), QDir::homePath());
    AddFolderNode(root, QStringLiteral("文件系统"), QStringLiteral("/"));

    // Lists a node's folders when it is first expanded; FillChildren ignores any later expansion.
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) { FillChildren(model_.itemFromIndex(index)); });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { emit Change(); });
    expand(root->index());
    setCurrentIndex(root->index());
}

QStandardItem* TShellTreeView::AddFolderNode(QStandardItem* parent, const QString& caption, const QString& path) {
    auto* item = new QStandardItem(QApplication::style()->standardIcon(QStyle::SP_DirIcon), caption);
    item->setData(path, kPathRole);
    item->setData(false, kFilledRole);
    // A placeholder child lets the node show its expander until it is listed.
    if (HasSubFolder(path)) item->appendRow(new QStandardItem());
    parent->appendRow(item);
    return item;
}

void TShellTreeView::FillChildren(QStandardItem* item) {
    // Thanks to the flag, repeated calls from expansion or from SelectPath cost nothing.
    if (!item || item->data(kFilledRole).toBool()) return;
    item->setData(true, kFilledRole);
    // Drops the placeholder, if there is one, before adding the real folders.
    item->removeRows(0, item->rowCount());
    const QString path = item->data(kPathRole).toString();
    for (const DirEntry& e : ListDirectory(path)) {
        if (!e.isDirectory || e.hidden || e.name == QStringLiteral(".") || e.name == QStringLiteral("..")) continue;
        AddFolderNode(item, e.name, Join(path, e.name));
    }
}

QString TShellTreeView::Path() const {
    const QModelIndex index = currentIndex();
    if (!index.isValid()) return {};
    return index.data(kPathRole).toString();
}

bool TShellTreeView::SelectPath(const QString& path) {
    // cleanPath removes doubled and trailing slashes and resolves . and .. parts, so /usr//lib/ is
    // walked as usr, then lib.
    const QString target = QDir::cleanPath(path);
    QStandardItem* root = model_.item(0);
    // Walk down the "/" node one component at a time.
    QStandardItem* node = nullptr;
    // Only the "/" node is searched; paths under the desktop or home nodes are not matched there.
    for (int i = 0; i < root->rowCount(); ++i)
        if (root->child(i)->data(kPathRole).toString() == QStringLiteral("/")) node = root->child(i);
    if (!node || !target.startsWith(QLatin1Char('/'))) return false;
    for (const QString& part : target.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        FillChildren(node);
        QStandardItem* next = nullptr;
        for (int i = 0; i < node->rowCount(); ++i)
            if (node->child(i)->text() == part) next = node->child(i);
        if (!next) return false;
        // Each folder on the way is expanded, but the selected node itself is left collapsed.
        expand(node->index());
        node = next;
    }
    setCurrentIndex(node->index());
    return true;
}

}  // namespace platform

/*
 * Folder browsing controls that read the file system each time they are told to, with no watcher.
 * The list box stores each entry's full path under Qt::UserRole. A double-click or Enter goes
 * through Open, which reports DblClick and then rebuilds the list at that entry's path.
 */
#include "FileCtrls.h"

#include "FileSystem.h"

#include <QDir>
#include <QKeyEvent>

namespace platform {

TDirectoryListBox::TDirectoryListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { Open(item); });
}

QString TDirectoryListBox::ItemPath(const QListWidgetItem* item) { return item ? item->data(Qt::UserRole).toString() : QString(); }

void TDirectoryListBox::SetDirectory(const QString& folder) {
    const QString path = QDir::cleanPath(QDir(folder).absolutePath());
    if (!DirectoryExists(path)) return;
    // Taken before directory_ changes, so refreshing the same folder rebuilds the list without
    // reporting Change.
    const bool moved = path != directory_;
    directory_ = path;
    clear();
    // The chain of parents from the root, each indented one step further, then the open folder's children.
    QStringList chain{QStringLiteral("/")};
    QString walk;
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        walk += QLatin1Char('/') + part;
        chain << walk;
    }
    // For "/usr/share" the chain is "/", "/usr" and "/usr/share", indented 0, 2 and 4 spaces, and
    // its sub-folders follow at 6.
    int depth = 0;
    for (const QString& p : chain) {
        auto* item = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + (p == QStringLiteral("/") ? p : ExtractFileName(p)), this);
        item->setData(Qt::UserRole, p);
        ++depth;
    }
    // The open folder, which is last in the chain, becomes the current row.
    setCurrentRow(count() - 1);
    // Avoids a double slash when the open folder is the root.
    const QString prefix = path == QStringLiteral("/") ? path : path + QLatin1Char('/');
    for (const DirEntry& e : ListDirectory(path)) {
        if (!e.isDirectory || e.name == QStringLiteral(".") || e.name == QStringLiteral("..") || e.hidden) continue;
        auto* item = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + e.name, this);
        item->setData(Qt::UserRole, prefix + e.name);
    }
    if (moved) emit Change();
}

void TDirectoryListBox::Open(QListWidgetItem* item) {
    if (!item) return;
    emit DblClick();
    SetDirectory(ItemPath(item));
}

void TDirectoryListBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Open(currentItem());
        return;
    }
    QListWidget::keyPressEvent(event);
}

TDriveComboBox::TDriveComboBox(QWidget* parent) : QComboBox(parent) {
    addItem(QStringLiteral("/"), QStringLiteral("/"));
    const QString home = QDir::homePath();
    if (home != QStringLiteral("/")) addItem(home, home);
    // Connected after the items are added, so filling the box reports no Change.
    connect(this, &QComboBox::currentIndexChanged, this, [this] { emit Change(); });
}

}  // namespace platform

#pragma once
// The class library's drive combo box and directory list box: synchronous lists over the file system (no
// watcher). The "drives" here are the roots a user installs into: "/" and the home folder.
#include <QComboBox>
#include <QListWidget>

namespace platform {

class TDirectoryListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TDirectoryListBox(QWidget* parent = nullptr);

    // The open folder, without a trailing "/" ("/" for the root).
    QString Directory() const { return directory_; }
    // Opens folder (made absolute and clean) and lists its parents and sub-folders; reports Change when it
    // moved. A folder that does not exist is ignored.
    void SetDirectory(const QString& folder);
    // The full path an item stands for.
    static QString ItemPath(const QListWidgetItem* item);

signals:
    // The open folder changed (the class library's OnChange).
    void Change();
    // An entry was double-clicked or Enter pressed on it, reported before that entry's folder is opened.
    void DblClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Open(QListWidgetItem* item);
    QString directory_;
};

class TDriveComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TDriveComboBox(QWidget* parent = nullptr);
    // The chosen drive's root folder.
    QString Drive() const { return currentData().toString(); }

signals:
    void Change();
};

}  // namespace platform

#include "UnitStep1.h"

#include "Application.h"
#include "Dialogs.h"
#include "Exceptions.h"
#include "FileDescriptor.h"
#include "InstallLayout.h"
#include "Unit1.h"
#include "copy1.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TFormStep1* FormStep1 = nullptr;

TFormStep1::TFormStep1(const QString& setupDir, QWidget* parent)
    : TSetupPage(QStringLiteral("FormStep1"), QString(), 700, 500, 11, parent), setupDir_(setupDir) {
    GroupBox1 = new QGroupBox(QStringLiteral("复制文件"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(16, 16, 665, 425);

    GroupBox3 = new QGroupBox(GroupBox1);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    GroupBox3->setGeometry(16, 24, 625, 81);
    Image1 = install::MakePicture(GroupBox3, "Image1", install::ProductLogo(), 16, 16, 81, 57);

    GroupBox2 = new QGroupBox(QStringLiteral("选择安装路径"), GroupBox1);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->setGeometry(16, 280, 617, 49);
    Label1 = install::MakeLabel(GroupBox2, "Label1", QString(), 0, 24, 24);
    Label1->resize(480, Label1->height());
    Button3 = new QPushButton(QStringLiteral("选择"), GroupBox2);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setGeometry(520, 16, 75, 25);
    platform::Connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });

    Button2 = new QPushButton(QStringLiteral("下一步"), GroupBox1);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(320, 368, 75, 25);
    platform::Connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    Button4 = new QPushButton(QStringLiteral("取消"), GroupBox1);
    Button4->setObjectName(QStringLiteral("Button4"));
    Button4->setGeometry(456, 368, 75, 25);
    platform::Connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
}

void TFormStep1::Button3Click() {
    FormPath->show();
    FormPath->raise();
}

void TFormStep1::Button2Click() {
    if (Label1->text().isEmpty()) {
        platform::MessageBox(this, QStringLiteral("选择安装路径!"), platform::Application().Title(), platform::MB_OK);
        return;
    }
    const QString installBase = Label1->text() + install::kProductFolder;
    InstallDir = installBase + QLatin1Char('/');
    const QString setupDir = setupDir_;
    QDir().mkpath(InstallDir);  // a folder that cannot be made fails the first copy
    for (const QString& name : install::kInstallFiles) CopyInstallFile(setupDir, installBase, name);
    Form1->ShowModal();
}

void TFormStep1::Button4Click() {
    if (QWidget* main = platform::Application().MainForm()) main->close();
}

QString GetSetupDir() { return QFileInfo(QCoreApplication::applicationFilePath()).path() + QLatin1Char('/'); }

namespace {

[[noreturn]] void RaiseInOut(const QString& path, int error) {
    throw platform::EInOutError(QStringLiteral("%1: %2").arg(QString::fromLocal8Bit(std::strerror(error)), path));
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

void CopyInstallFile(const QString& sourceDir, const QString& targetDir, const QString& fileName) {
    const QString sourcePath = sourceDir + QLatin1Char('/') + fileName;
    const QString targetPath = targetDir + QLatin1Char('/') + fileName;
    // The source is opened for reading only, so a read-only installation medium still works.
    platform::TFileDescriptor source(::open(QFile::encodeName(sourcePath).constData(), O_RDONLY | O_CLOEXEC));
    if (!source.Valid()) RaiseInOut(sourcePath, errno);
    struct stat sourceStat {};
    if (::fstat(source.Get(), &sourceStat) != 0) RaiseInOut(sourcePath, errno);
    // The setup's own folder chosen as the install folder (also through a link) makes the target the source
    // itself: that file is already in place, and emptying the target would empty the source with it.
    const QByteArray targetName = QFile::encodeName(targetPath);
    struct stat targetStat {};
    if (::stat(targetName.constData(), &targetStat) == 0 && SameFile(sourceStat, targetStat)) return;
    // The copy keeps the source's permission bits, so the programs stay executable.
    const mode_t mode = sourceStat.st_mode & 0777;
    platform::TFileDescriptor target(::open(targetName.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, mode));
    if (!target.Valid()) RaiseInOut(targetPath, errno);
    // Checked again on the opened file, and only then emptied, so the source can never be truncated.
    if (::fstat(target.Get(), &targetStat) != 0) RaiseInOut(targetPath, errno);
    if (SameFile(sourceStat, targetStat)) return;
    if (S_ISREG(targetStat.st_mode) && ::ftruncate(target.Get(), 0) != 0) RaiseInOut(targetPath, errno);
    ::fchmod(target.Get(), mode);  // a replaced file takes the new one's bits too
    char buffer[2048];
    for (;;) {
        ssize_t numRead;
        do numRead = ::read(source.Get(), buffer, sizeof buffer);
        while (numRead < 0 && errno == EINTR);
        if (numRead < 0) RaiseInOut(sourcePath, errno);
        ssize_t numWritten;
        do numWritten = ::write(target.Get(), buffer, static_cast<size_t>(numRead));
        while (numWritten < 0 && errno == EINTR);
        if (numWritten < 0) RaiseInOut(targetPath, errno);
        // A short write (a full disk) would leave a cut-off program file behind as if installed.
        if (numWritten != numRead) RaiseInOut(targetPath, ENOSPC);
        if (numRead == 0) break;
    }
    if (!source.Close()) RaiseInOut(sourcePath, errno);
    if (!target.Close()) RaiseInOut(targetPath, errno);
}

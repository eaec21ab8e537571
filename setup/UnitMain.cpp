/*
 * Builds the welcome page: a product header, a read-me memo that never wraps and always shows both
 * scroll bars, an exit button and a next button. The memo is filled while the constructor runs;
 * "下一步" opens the copy page modally and "退出安装" closes this window.
 */
#include "UnitMain.h"

#include "Application.h"
#include "CodePage.h"
#include "Exceptions.h"
#include "FileBytes.h"
#include "InstallLayout.h"
#include "UnitStep1.h"

#include <QStringDecoder>

TFormMain* FormMain = nullptr;

TFormMain::TFormMain(QWidget* parent) : TSetupPage(QStringLiteral("FormMain"), QStringLiteral("安装程序"), 700, 500, 11, parent) {
    const install::TProductHeader header = install::MakeProductHeader(this, QStringLiteral("安装说明"), QStringLiteral("Lumora(璐摩拉)安装程序"));
    GroupBox1 = header.GroupBox1;
    GroupBox2 = header.GroupBox2;
    Image1 = header.Image1;
    Label1 = header.Label1;
    Label2 = header.Label2;

    Memo1 = new QPlainTextEdit(QStringLiteral("Memo1"), GroupBox1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(16, 120, 625, 273);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    Button1 = new QPushButton(QStringLiteral("退出安装"), GroupBox1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(192, 408, 75, 25);
    platform::Connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    Button2 = new QPushButton(QStringLiteral("下一步"), GroupBox1);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(352, 408, 75, 25);
    platform::Connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });

    // OnCreate: an error here is reported and the window is made all the same.
    platform::Guarded([this] { FormCreate(); });
}

QString LoadTextFile(const QString& fileName) {
    // The read is capped at 64 * 1024 * 1024 = 67,108,864 bytes.
    const QByteArray bytes = platform::ReadFileBytes(fileName, 64 * 1024 * 1024);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    // The whole text is decoded as UTF-8 first; one bad sequence anywhere sets hasError, and then
    // all the bytes are decoded as code page 936 instead, so a file is never shown half in each.
    // An empty file gives "" with no error.
    return utf8.hasError() ? platform::FromGbk(bytes) : text;
}

void TFormMain::FormCreate() { Memo1->setPlainText(LoadTextFile(install::kReadmeFile)); }

void TFormMain::Button1Click() { close(); }

void TFormMain::Button2Click() { FormStep1->ShowModal(); }

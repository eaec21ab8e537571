/*
 * Builds the version-information window: a text box with the product name, the version line,
 * contact lines taken from the build constants and the list of known shortcomings, plus a Close
 * button that closes the window. The global Form1 starts out null.
 */
#include "UnitUp.h"

#include "Application.h"
#include "BuildConstants.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(QWidget* parent) : TForm(parent) {
    setObjectName(QStringLiteral("Form1"));
    SetCaption(QStringLiteral("版本修改信息"));
    setGeometry(192, 107, 696, 480);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(24, 16, 641, 377);
    const QStringList lines{
        QStringLiteral("软件名称:璐摩拉"),
        QStringLiteral("Software Name:Lumora"),
        QStringLiteral("版本信息:Lumora--1--001--20030711"),
        QStringLiteral("作者:") + QString::fromUtf8(kAuthorName),
        QStringLiteral("E-mail:") + QString::fromUtf8(ContactMailAddress),
        QStringLiteral("QQ:10000"),
        QStringLiteral("主页:") + QString::fromUtf8(HomePageAddress),
        QString(),
        QStringLiteral("软件目前存在的一些问题"),
        QStringLiteral("A.单一图片浏览时候,不能移动,无MOVE功能"),
        QStringLiteral("B.对文件没有操作功能,如保存,复制,粘贴"),
        QStringLiteral("D.现只能支持JPG,BMP二种格式,支持的格式少"),
        QStringLiteral("E.没有显示模式功能(大图标,小图标,列表,详细信息)"),
        QStringLiteral("F.缺少选项设置"),
        QStringLiteral("G.缺少帮助信息"),
        QString(),
    };
    // The empty last entry makes the text end with a line break.
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));

    Button1 = new QPushButton(QStringLiteral("关闭"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(296, 416, 75, 25);
    // Tab moves from the text box to the Close button.
    setTabOrder(Memo1, Button1);
    platform::Connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

void TForm1::Button1Click() { close(); }

// The browse window's HTML album command: tiles, copies of the pictures and pages of 36 pictures made from
// the template "templet.htm" in the program folder.
#include "UnitFormBrowse.h"

#include "Dialogs.h"
#include "Exceptions.h"
#include "FileBytes.h"
#include "FileCopy.h"
#include "FileSystem.h"
#include "Shell.h"

#include <QDir>

using namespace platform;

namespace {

constexpr int kPicturesPerPage = 36;

// The class library's StrToInt for the decimal numbers a template holds.
int StrToInt(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok || text.isEmpty() || text.at(text.size() - 1).isSpace())
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

// A file name as attribute text: nothing in it can end the attribute or start markup.
QString HtmlAttribute(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                out += QStringLiteral("&#%1;").arg(c.unicode());
            else
                out += c;
        }
    }
    return out;
}

// A file name as the last step of a relative link: the characters a browser would read as a query, a
// fragment, an escape or a folder separator are escaped; blanks and other characters stay as they are.
QString LinkName(const QString& name) {
    QString out;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u == '%' || u == '#' || u == '?' || u == '\\' || u < 0x20 || u == 0x7F)
            out += QStringLiteral("%%1").arg(int(u), 2, 16, QLatin1Char('0')).toUpper();
        else
            out += c;
    }
    return HtmlAttribute(out);
}

// The page as the class library's string list saves it: every line break (CR LF, CR or LF) becomes CR LF and
// the last line is ended too.
QByteArray WithCrLfLines(const QByteArray& text) {
    QByteArray out;
    out.reserve(text.size() + text.size() / 16 + 2);
    qsizetype i = 0;
    const qsizetype size = text.size();
    while (i < size) {
        qsizetype end = i;
        while (end < size && text[end] != '\r' && text[end] != '\n') ++end;
        out.append(text.constData() + i, end - i);
        out.append("\r\n");
        if (end < size) end += (text[end] == '\r' && end + 1 < size && text[end + 1] == '\n') ? 2 : 1;
        i = end;
    }
    return out;
}

// A name that stays inside the folder it is joined to.
bool IsPlainFileName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/'));
}

}  // namespace

void TFormBrowse::MenuCreateHTMLAlbumClick() {
    const QString templateFile = ProgramDir + QStringLiteral("templet.htm");
    if (!FileExists(templateFile)) {
        MessageDlg(QStringLiteral("文件templet.htm不存在，无法完成此操作！"), TMsgDlgType::mtError, mbYes);
        return;
    }
    if (!SelectDirectory(FAlbumFolder, sdAllowCreate | sdPerformCreate | sdPrompt)) return;
    PageProducer1.HTMLFile = templateFile;
    if (!FAlbumFolder.endsWith(QLatin1Char('/'))) FAlbumFolder += QLatin1Char('/');
    const QString folder = FAlbumFolder;
    const int count = ImageFileList->Count();

    {
        // Also when a file cannot be written: the bar goes and the current picture comes back.
        struct Restore {
            TFormBrowse* form;
            int saved;
            ~Restore() {
                ImageFileList->SetItemIndex(saved);
                form->ProgressBar->SetVisible(false);
            }
        };
        const Restore restore{this, ImageFileList->ItemIndex()};
        FAlbumPage = 0;
        TBitmap tile(ImageList1->Width(), ImageList1->Height());
        ProgressBar->SetMax(count - 1);
        ProgressBar->SetVisible(true);
        for (int i = 0; i < count; ++i) {
            TBitmap image;
            image.AssignImage(ImageList1->Pixmap(i).toImage());
            tile.Canvas().Draw(0, 0, image);
            QDir().mkdir(folder + QStringLiteral("small"));
            tile.SaveToFile(folder + QStringLiteral("small/") + QString::number(i) + QStringLiteral(".bmp"));
            ImageFileList->SetItemIndex(i);
            const QString name = ImageFileList->CurrentName();
            const QString source = ImageFileList->CurrentPath();
            QDir().mkdir(folder + QStringLiteral("large"));
            // An existing copy is kept; a failed copy leaves the album without it.
            if (IsPlainFileName(name)) CopyFile(source, folder + QStringLiteral("large/") + name, true);
            ProgressBar->SetPosition(i);
        }
        for (int p = 0; p <= count / kPicturesPerPage; ++p) {
            FAlbumPage = p;
            WriteFileBytes(folder + QStringLiteral("page") + QString::number(p) + QStringLiteral(".html"),
                           WithCrLfLines(PageProducer1.Content()));
        }
    }

    if (MessageDlg(QStringLiteral("已经成功生成Html相册，是否现在打开？"), TMsgDlgType::mtConfirmation, mbYes | mbNo) ==
        mrYes)
        ShellExecute(this, QStringLiteral("open"), folder + QStringLiteral("page0.html"), QString(), QString(),
                     SW_SHOWNORMAL);
}

void TFormBrowse::PageProducer1HTMLTag(TTag tag, const QString& tagString, const QStringList& tagParams,
                                       QString& replaceText) {
    const int page = FAlbumPage;
    const int count = ImageFileList->Count();
    const int last = count / kPicturesPerPage;
    const QString crlf = QStringLiteral("\r\n");
    if (tag == TTag::tgImage) {
        const qint64 n = qint64(page) * kPicturesPerPage + StrToInt(TagParamValue(tagParams, QStringLiteral("ImageID")));
        // A place past the last picture, or before the first, stays empty.
        if (n < 0 || n > count - 1) {
            replaceText.clear();
            return;
        }
        ImageFileList->SetItemIndex(int(n));
        const QString name = ImageFileList->CurrentName();
        replaceText = QStringLiteral("<a href=\"large/") + LinkName(name) + QStringLiteral("\">") + crlf +
                      QStringLiteral("<IMG border=\"0\" alt=\"") + HtmlAttribute(name) + QStringLiteral("\" src=\"small/") +
                      QString::number(n) + QStringLiteral(".bmp\" width=\"80\" height=\"80\"></a>");
        return;
    }
    if (tagString != QLatin1String("LinkPage")) return;

    auto pageLink = [&](int i) {
        return QStringLiteral("<a href=\"page%1.html\"><u>%1</u></a>").arg(i) + crlf;
    };
    QString bar = crlf;
    if (page == 0)
        bar += QStringLiteral("<p align=\"center\"><span lang=\"zh-cn\">[前一页]</span>") + crlf;
    else
        bar += QStringLiteral("<p align=\"center\"><span lang=\"zh-cn\"><a href=\"page%1.html\">[前一页]</a></span>")
                   .arg(page - 1) +
               crlf;
    for (int i = 0; i < page; ++i) bar += pageLink(i);
    bar += QStringLiteral("<b> %1</b>").arg(page) + crlf;
    for (int i = page + 1; i <= last; ++i) bar += pageLink(i);
    if (page == last)
        bar += QStringLiteral("<span lang=\"zh-cn\">[下一页]</span></p>") + crlf;
    else
        bar += QStringLiteral("<span lang=\"zh-cn\"> <a href=\"page%1.html\">[下一页]</a></span></p>").arg(page + 1) + crlf;
    replaceText = bar;
}

#include "web/downloaddialog.h"

#include <QApplication>
#include <QIcon>
#include <QMimeDatabase>
#include <QStyle>

using namespace Qt::StringLiterals;

// Here the save dialogue is Qt's own. Its first build looked up the icon
// theme, loaded the image-format plug-ins for the style's button icons and
// opened the MIME database for the listed files' types, work that later
// dialogues never repeat and that made the first press visibly slower. It
// is done once here instead, when nobody waits.
void SystemSaveFileDialog::prepare()
{
    QIcon::fromTheme(u"folder"_s);
    QApplication::style()->standardIcon(QStyle::SP_DialogOkButton).pixmap(16);
    QMimeDatabase().mimeTypeForName(u"text/plain"_s).comment();
}

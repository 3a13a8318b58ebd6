#include "localisation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

using namespace Qt::StringLiterals;

void installFontSubstitutions()
{
    const QStringList cjkSans = {u"Microsoft YaHei"_s, u"WenQuanYi Micro Hei"_s,
                                 u"Noto Sans CJK SC"_s, u"Droid Sans Fallback"_s};
    const QStringList cjkSerif = {u"SimSun"_s, u"NSimSun"_s, u"WenQuanYi Micro Hei"_s,
                                  u"Noto Serif CJK SC"_s, u"Noto Sans CJK SC"_s};
    // Qt turns to the substitutes in list order when the named family is not installed, so the
    // closest matches stand first.
    QFont::insertSubstitutions(u"微软雅黑"_s, cjkSans);
    QFont::insertSubstitutions(u"宋体"_s, cjkSerif);
    QFont::insertSubstitutions(u"新宋体"_s, cjkSerif);
}

bool installQtTranslations(const QLocale& locale)
{
    // Qt's translations folder, one beside the program (a deployed copy),
    // or the program's own (the Windows program carries Qt's inside).
    const QStringList folders = {
        QLibraryInfo::path(QLibraryInfo::TranslationsPath),
        QDir(QCoreApplication::applicationDirPath()).filePath(u"translations"_s),
        u":/translations"_s,
    };
    for (const QString& folder : folders) {
        // The application object must exist by now: it owns the translator and supplies the
        // program's folder.
        auto* translator = new QTranslator(QCoreApplication::instance());
        // Looks for names such as qtbase_de, trying the more specific form of the locale first.
        if (translator->load(locale, u"qtbase"_s, u"_"_s, folder)) {
            QCoreApplication::installTranslator(translator);
            return true;
        }
        delete translator;
    }
    return false;
}

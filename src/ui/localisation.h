#pragma once

class QLocale;

// "微软雅黑", "宋体" and "新宋体" resolve to an installed CJK font.
void installFontSubstitutions();

// Qt's own texts (dialogue buttons, the save dialogue) in the language of
// locale, from Qt's translations; false when there are none for it.
bool installQtTranslations(const QLocale& locale);

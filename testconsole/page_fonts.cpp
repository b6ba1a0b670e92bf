#include "testconsole/page_fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace testconsole {

QFont MessageFontArial(bool bold) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // Arial lacks the Chinese glyphs here; fontconfig falls back for them.
    font.setFamilies(QStringList{"Arial", font.family()});
    font.setPixelSize(15);
    if (bold)
        font.setWeight(QFont::DemiBold);  // 600
    return font;
}

}  // namespace testconsole

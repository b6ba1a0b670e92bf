#include "testconsole/page_fonts.h"

#include <QFontDatabase>
#include <QStringList>

#include "platform/ui/fonts.h"

namespace testconsole {

QFont MessageFontArial(bool bold) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // Arial has no Chinese glyphs; those come from the templates' CJK face.
    font.setFamilies(QStringList{"Arial", platform::ui::TemplateFont("宋体", 9).family()});
    font.setPixelSize(15);
    // Weight 600 of a face without a semibold cut shows as its bold one.
    if (bold)
        font.setWeight(QFont::Bold);
    return font;
}

}  // namespace testconsole

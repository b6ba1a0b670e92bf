/*
 * Chooses a font for a template: the first installed family from a fixed CJK preference list,
 * otherwise the template's own face name, at the template's point size with antialiasing
 * preferred.
 */
#include "platform/ui/fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace platform::ui {

QFont TemplateFont(const QString& face, int points) {
    static const QStringList kCjkFamilies = {"WenQuanYi Zen Hei", "Noto Sans CJK SC",
                                             "Noto Sans SC", "Droid Sans Fallback"};
    QFont font;
    // Whenever any listed family is installed, the template's face is ignored.
    const QStringList installed = QFontDatabase::families();
    QString family;
    for (const QString& candidate : kCjkFamilies) {
        if (installed.contains(candidate)) {
            family = candidate;
            break;
        }
    }
    if (family.isEmpty())
        family = face;  // let fontconfig find the nearest match
    font.setFamily(family);
    font.setPointSize(points);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

}  // namespace platform::ui

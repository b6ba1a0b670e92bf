#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QLibraryInfo>
#include <QMessageBox>

#include "platform/ui/translations.h"

namespace platform::ui::test {
namespace {

TEST(Translations, QtsOwnButtonsSpeakChinese) {
    ASSERT_TRUE(
        QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_zh_CN.qm"))
        << "Qt's translations are missing (Debian package qt6-translations-l10n)";
    InstallTranslations();
    QMessageBox box(QMessageBox::Critical, "错误", "查找锁失败", QMessageBox::Ok);
    EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QString("确定"));
}

}  // namespace
}  // namespace platform::ui::test

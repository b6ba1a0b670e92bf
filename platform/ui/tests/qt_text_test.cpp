/*
 * Checks that platform::Tr, used by code without Qt, gives the source text until
 * InstallQtTextTranslator runs, then whatever the installed Qt translators return, and the source
 * again once they are removed.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTranslator>

#include "platform/ui/qt_text.h"

namespace platform::ui::test {
namespace {

// Stands in for a loaded translation file.
class EnglishTranslator : public QTranslator {
public:
    QString translate(const char* context, const char* source, const char*, int) const override {
        // Matches on context and source together, as translators look texts up; the null QString
        // returned otherwise means no translation, so the source text is used.
        if (QByteArray(context) == "demo" && QByteArray(source) == "查找锁失败")
            return "Key not found";
        return {};
    }
    bool isEmpty() const override { return false; }
};

constexpr Text kFindFailed = NETKEY_TEXT("demo", "查找锁失败");
constexpr Text kUntranslated = NETKEY_TEXT("demo", "打开锁失败");

TEST(QtText, CodeWithoutQtReachesQtsTranslations) {
    EXPECT_EQ(platform::Tr(kFindFailed), "查找锁失败");

    EnglishTranslator english;
    QCoreApplication::installTranslator(&english);
    InstallQtTextTranslator();
    EXPECT_EQ(platform::Tr(kFindFailed), "Key not found");
    EXPECT_EQ(Translated(kFindFailed), QString("Key not found"));
    EXPECT_EQ(platform::Tr(kUntranslated), "打开锁失败");

    // Removed before `english` leaves scope, since QCoreApplication keeps only the pointer.
    QCoreApplication::removeTranslator(&english);
    EXPECT_EQ(platform::Tr(kFindFailed), "查找锁失败");
    InstallTextTranslator(nullptr);
}

}  // namespace
}  // namespace platform::ui::test

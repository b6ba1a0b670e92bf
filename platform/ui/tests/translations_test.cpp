/*
 * Tests the language choice in two ways. A table of messages locales, each with the interface
 * languages QLocale reports for it, runs through ChooseLanguage. Qt's standard OK button must
 * follow each InstallTranslations call. The table covers the order rule (the first English or
 * Chinese tag wins), the Chinese default for other languages, and a C locale that overrides any
 * list.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QLibraryInfo>
#include <QMessageBox>

#include "platform/ui/translations.h"

namespace platform::ui::test {
namespace {

// One row of the table; `name` also becomes the test's name through the generator at the end of
// INSTANTIATE_TEST_SUITE_P, so it must be unique and made of letters, digits and underscores only.
struct LanguageCase {
    const char* name;
    const char* messagesLocale;  // LC_ALL, else LC_MESSAGES, else LANG
    QStringList uiLanguages;     // as QLocale::system() gives them
    Language language;
};

// gtest finds this through argument-dependent lookup, so a failing case is printed by its name
// rather than as raw bytes.
void PrintTo(const LanguageCase& c, std::ostream* os) {
    *os << c.name;
}

class LanguageChoice : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(LanguageChoice, EnglishOnlyBeforeChineseAndNeverInTheCLocale) {
    // EnglishAfterGerman, for example: "de_DE.UTF-8" is not a C locale, the three German tags
    // decide nothing, and "en" gives English; in NeitherLanguage no tag decides, so Chinese
    // remains.
    EXPECT_EQ(ChooseLanguage(GetParam().messagesLocale, GetParam().uiLanguages),
              GetParam().language);
}

// The language lists are those QLocale gives for the environment in the
// comment.
INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageChoice,
    ::testing::Values(
        // LANG=en_US.UTF-8
        LanguageCase{"English", "en_US.UTF-8", {"en-US", "en-Latn-US", "en"}, Language::kEnglish},
        // LANG=en_GB.UTF-8
        LanguageCase{"BritishEnglish", "en_GB.UTF-8", {"en-GB", "en-Latn-GB"}, Language::kEnglish},
        // LANG=zh_CN.UTF-8
        LanguageCase{"Chinese", "zh_CN.UTF-8", {"zh-CN", "zh-Hans-CN", "zh"}, Language::kChinese},
        // LANGUAGE=en LANG=zh_CN.UTF-8
        LanguageCase{
            "LanguageEnglish", "zh_CN.UTF-8", {"en", "en-Latn-US", "en-US"}, Language::kEnglish},
        // LANGUAGE=zh_CN:en LANG=en_US.UTF-8
        LanguageCase{"ChineseBeforeEnglish",
                     "en_US.UTF-8",
                     {"zh-CN", "zh-Hans-CN", "zh", "en", "en-Latn-US", "en-US"},
                     Language::kChinese},
        // LANGUAGE=de:en LANG=de_DE.UTF-8
        LanguageCase{"EnglishAfterGerman",
                     "de_DE.UTF-8",
                     {"de", "de-Latn-DE", "de-DE", "en", "en-Latn-US", "en-US"},
                     Language::kEnglish},
        // LANG=de_DE.UTF-8
        LanguageCase{
            "NeitherLanguage", "de_DE.UTF-8", {"de-DE", "de-Latn-DE", "de"}, Language::kChinese},
        // LANGUAGE=fr:zh_TW LANG=fr_FR.UTF-8
        LanguageCase{"TraditionalChineseFirst",
                     "fr_FR.UTF-8",
                     {"fr", "fr-Latn-FR", "fr-FR", "zh-TW", "zh-Hant-TW"},
                     Language::kChinese},
        // LANG=C
        LanguageCase{"C", "C", {"C"}, Language::kChinese},
        // LANG=POSIX
        LanguageCase{"Posix", "POSIX", {"C"}, Language::kChinese},
        // nothing set
        LanguageCase{"NoLocale", "", {"C"}, Language::kChinese},
        // LANGUAGE=en LANG=C: the C locale ignores LANGUAGE
        LanguageCase{"LanguageIgnoredInC", "C", {"en", "en-Latn-US", "en-US"}, Language::kChinese},
        // LANGUAGE=en LC_ALL=C.UTF-8
        LanguageCase{"LanguageIgnoredInCUtf8",
                     "C.UTF-8",
                     {"en", "en-Latn-US", "en-US"},
                     Language::kChinese}),
    [](const auto& info) { return std::string(info.param.name); });

// Qt's own texts follow the language: Chinese from Qt's translations, or
// Qt's English.
TEST(Translations, QtsOwnButtonsFollowTheLanguage) {
    // Without qtbase_zh_CN.qm the Chinese rounds would show Qt's English OK and fail with no hint
    // why, so the test stops here and names the package.
    ASSERT_TRUE(
        QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_zh_CN.qm"))
        << "Qt's translations are missing (Debian package qt6-translations-l10n)";
    const QString noProgramFile = QStringLiteral(":/i18n/none_en");
    // Chinese, English, then Chinese again: the last round shows that a later call replaces the
    // earlier translators instead of keeping the English state.
    for (const auto& [language, ok] :
         {std::pair{Language::kChinese, "确定"}, std::pair{Language::kEnglish, "OK"},
          std::pair{Language::kChinese, "确定"}}) {
        InstallTranslations(noProgramFile, language);
        // Built after each install, so its standard button takes its text from that round's
        // translators.
        QMessageBox box(QMessageBox::Critical, "错误", "查找锁失败", QMessageBox::Ok);
        EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QString::fromUtf8(ok));
    }
}

}  // namespace
}  // namespace platform::ui::test

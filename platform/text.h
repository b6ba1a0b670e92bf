#pragma once
// User-visible texts. Each is defined once, in its program's text table, as
// a context and the Chinese source text the program shows by default. A
// program that loads translations installs a translator; code without Qt
// (the cores and libraries) looks its texts up through it all the same.
#include <string>

namespace platform {

struct Text {
    const char* context;
    const char* source;
};

// Defines a text and marks it for the translation tools (lupdate reads it as
// an alias of QT_TRANSLATE_NOOP).
#define NETKEY_TEXT(context, source) \
    ::platform::Text {               \
        context, source              \
    }

// Gives the text in the user's language, UTF-8. Called from any thread.
using TextTranslator = std::string (*)(const Text& text);

// Installed once at start, before any thread looks a text up; null goes
// back to the source texts.
void InstallTextTranslator(TextTranslator translator);

// The text in the user's language: the source when no translator is
// installed or it has no translation.
std::string Tr(const Text& text);

}  // namespace platform

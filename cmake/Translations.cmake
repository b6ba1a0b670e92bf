# netkey_add_translations(TARGET TS_FILE SOURCES...)
# A program's English translation: TS_FILE, a Qt Linguist file kept in the
# repository, made from the texts of SOURCES (NETKEY_TEXT and tr()) by
# lupdate (target update_translations, ./dev.sh translations) and compiled
# at build time into TARGET as the resource :/i18n/<name of TS_FILE>.qm.
# The test translations_<name> fails while the file lacks a translation or
# differs from what lupdate makes of the sources.
find_package(Qt6 REQUIRED COMPONENTS LinguistTools)

function(netkey_add_translations target ts_file)
    # The language comes from the file's name, such as trelvik_en.ts.
    set(lupdate_options
        -tr-function-alias QT_TRANSLATE_NOOP+=NETKEY_TEXT
        # Without line numbers, so that editing a source file leaves the
        # translation file alone.
        -locations none
        -no-obsolete
        -source-language zh_CN)
    qt_add_translations(${target}
        TS_FILES ${ts_file}
        SOURCES ${ARGN}
        # For the classes of tr(), whose headers the sources include.
        INCLUDE_DIRECTORIES ${PROJECT_SOURCE_DIR}
        RESOURCE_PREFIX /i18n
        LUPDATE_OPTIONS ${lupdate_options}
        LRELEASE_OPTIONS -silent)
    get_filename_component(name ${ts_file} NAME_WLE)
    add_test(NAME translations_${name}
             COMMAND bash ${PROJECT_SOURCE_DIR}/cmake/translation_file_test.sh
                     ${ts_file} $<TARGET_FILE:Qt6::lupdate> -I ${PROJECT_SOURCE_DIR}
                     ${lupdate_options} -- ${ARGN})
    set_tests_properties(translations_${name} PROPERTIES LABELS unit TIMEOUT 60)
endfunction()

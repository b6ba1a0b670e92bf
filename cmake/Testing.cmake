include(GoogleTest)

# add_unit_test(NAME SOURCES a.cpp b.cpp LIBRARIES lib... [GUI] [THREADED] [TIMEOUT s])
# GUI tests run on Qt's offscreen platform through the shared Qt test main.
# THREADED tests also run under ThreadSanitizer in CI; the target
# threaded_tests builds all of them, with the programs they start.
add_custom_target(threaded_tests)

function(add_unit_test name)
    cmake_parse_arguments(T "GUI;THREADED" "TIMEOUT" "SOURCES;LIBRARIES" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    if(T_GUI)
        target_link_libraries(${name} PRIVATE ${T_LIBRARIES} platform_qt_test_main GTest::gtest)
    else()
        target_link_libraries(${name} PRIVATE ${T_LIBRARIES} GTest::gtest_main)
    endif()
    # One label per test: a list would not survive gtest_discover_tests.
    if(T_THREADED)
        set(label threaded)
        add_dependencies(threaded_tests ${name})
    elseif(T_GUI)
        set(label gui)
    else()
        set(label unit)
    endif()
    # Tests find the programs they start beside themselves (bin/) and their
    # fixtures through this definition.
    target_compile_definitions(${name} PRIVATE NETKEY_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        NO_PRETTY_VALUES
        DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS ${label} TIMEOUT ${T_TIMEOUT}
                   # The C locale, whatever the machine's language, and a
                   # configuration folder of the tests' own, never the user's.
                   # (Two properties: gtest_discover_tests splits lists.)
                   ENVIRONMENT "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config"
                   ENVIRONMENT_MODIFICATION "LC_ALL=set:C.UTF-8")
endfunction()

# add_language_test(NAME SOURCES a.cpp LIBRARIES lib...)
# A GUI test of the texts a program shows in the language its environment
# asks for. The system locale is read once per process, so it runs once per
# locale below, each in a process of its own, and learns the language it
# should see from NETKEY_EXPECTED_LANGUAGE (en or zh).
function(add_language_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBRARIES" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBRARIES} platform_qt_test_main GTest::gtest)
    target_compile_definitions(${name} PRIVATE NETKEY_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    # The expected language, then the locale variables that differ from none.
    set(case_English en LANG=set:en_US.UTF-8)
    set(case_EnglishFirstInLanguage en LANGUAGE=set:en:zh_CN LANG=set:zh_CN.UTF-8)
    set(case_Chinese zh LANG=set:zh_CN.UTF-8)
    set(case_C zh LC_ALL=set:C LANGUAGE=set:en)
    foreach(case IN ITEMS English EnglishFirstInLanguage Chinese C)
        list(POP_FRONT case_${case} expected)
        add_test(NAME ${name}.${case} COMMAND ${name})
        set_tests_properties(${name}.${case} PROPERTIES
            LABELS gui TIMEOUT 60
            ENVIRONMENT "NETKEY_EXPECTED_LANGUAGE=${expected};XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config"
            ENVIRONMENT_MODIFICATION
                "LC_ALL=unset:;LC_MESSAGES=unset:;LANGUAGE=unset:;LANG=unset:;${case_${case}}")
    endforeach()
endfunction()

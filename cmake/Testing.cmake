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

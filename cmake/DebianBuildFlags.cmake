# Debian's build flags (hardening, reproducible paths), from dpkg-buildflags
# as a Debian package build takes them, for the optimised build: the
# packages are made from it and the plain tests run on it, so what is tested
# is what ships. Sanitizer builds go without them: _FORTIFY_SOURCE's
# checking copies of the C library's functions get in the way of the
# sanitizers' own.
if(NETKEY_SANITIZE)
    return()
endif()
include(CheckCXXCompilerFlag)
find_program(DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)

# dpkg-buildflags --get KIND, without the optimisation and debug information,
# which the build type chooses. Its file prefix map names the source folder
# it runs in.
function(netkey_dpkg_buildflags kind out)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                ${DPKG_BUILDFLAGS} --get ${kind}
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
        COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-(g|O.*)$")
    set(${out} ${flags} PARENT_SCOPE)
endfunction()

netkey_dpkg_buildflags(CPPFLAGS cpp_flags)
netkey_dpkg_buildflags(CFLAGS c_flags)
netkey_dpkg_buildflags(CXXFLAGS cxx_flags)
netkey_dpkg_buildflags(LDFLAGS link_flags)
add_compile_options(${cpp_flags} "$<$<COMPILE_LANGUAGE:C>:${c_flags}>"
                    "$<$<COMPILE_LANGUAGE:CXX>:${cxx_flags}>")
add_link_options(${link_flags})

# Newer dpkg adds stack-clash and control-flow protection where the compiler
# has them; the dpkg of Debian 12 leaves them out.
foreach(flag IN ITEMS -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "NETKEY_HAS${flag}" known)
    check_cxx_compiler_flag(${flag} ${known})
    if(${known} AND NOT flag IN_LIST cxx_flags)
        add_compile_options(${flag})
    endif()
endforeach()

# Paths in the debug information and __FILE__ the same whether a compiler
# cache hands the compiler paths relative to the build folder (ccache with a
# base_dir does) or the build gives it absolute ones: sources as ../NAME,
# generated files as NAME. (GCC tries the last map first.)
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=../
                    -ffile-prefix-map=${PROJECT_BINARY_DIR}/=)

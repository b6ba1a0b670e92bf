# Run by CPack once it has made the packages. Its -dbgsym packages (CMake
# 3.25) list their files in md5sums under the path of the build folder and
# lack the documentation folder that Debian's have; each is made again with
# the md5sums of its files and usr/share/doc/NAME-dbgsym, a link to the
# documentation of the package whose symbols it holds.
find_program(DPKG_DEB dpkg-deb REQUIRED)
find_program(TOUCH touch REQUIRED)
foreach(package_file IN LISTS CPACK_PACKAGE_FILES)
    if(NOT package_file MATCHES "\\.ddeb$")
        continue()
    endif()
    set(tree ${package_file}.tree)
    file(REMOVE_RECURSE ${tree})
    execute_process(COMMAND ${DPKG_DEB} --raw-extract ${package_file} ${tree}
                    COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${DPKG_DEB} --field ${package_file} Package
                    OUTPUT_VARIABLE name OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX REPLACE "-dbgsym$" "" documented ${name})

    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${tree} ${tree}/usr/*)
    list(SORT files)
    set(md5sums "")
    foreach(file IN LISTS files)
        file(MD5 ${tree}/${file} md5)
        string(APPEND md5sums "${md5}  ${file}\n")
    endforeach()
    file(WRITE ${tree}/DEBIAN/md5sums "${md5sums}")
    file(MAKE_DIRECTORY ${tree}/usr/share/doc)
    file(CREATE_LINK ${documented} ${tree}/usr/share/doc/${name} SYMBOLIC)

    # Folders and files with Debian's modes, whatever the umask of the build
    # (CPack makes the debug files' folders with it), and the time of the
    # newest changelog entry, as CPack's own entries.
    execute_process(COMMAND find ${tree} -type d -exec chmod 0755 {} +
                    COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND find ${tree} -type f -exec chmod 0644 {} +
                    COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND find ${tree} -exec ${TOUCH} --no-dereference
                            --date=@$ENV{SOURCE_DATE_EPOCH} {} +
                    COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${DPKG_DEB} --root-owner-group -Zxz --build ${tree} ${package_file}
                    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE ${tree})
endforeach()

# Every target of ours builds with the same strict warnings.
add_compile_options(-Wall -Wextra -Wpedantic)
if(NETKEY_WERROR)
    add_compile_options(-Werror)
endif()

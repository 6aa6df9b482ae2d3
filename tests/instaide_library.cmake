# Builds NAME.dll, a stand-in of Palm Desktop's install library, from SOURCES,
# as our Windows programs are built. It exports under their plain names only
# the entries named in EXPORTS, as Palm Desktop's does, so that a stand-in
# may lack one. The install library's entries are __stdcall, whose symbols
# carry their arguments' bytes.
#
# A library that exports any of them has every function it defines outside
# a namespace of its own declared first, or fails to compile: its entries
# are declared in tests/instaide_exports.h in the installer's call forms, so
# that a definition of another parameter list, a function of its own to C++,
# is refused as one of another return type or calling convention is.
function(add_instaide_library NAME)
    cmake_parse_arguments(LIBRARY "" "" "SOURCES;EXPORTS" ${ARGN})
    set(symbols PltInstallFile@8 PltGetUserCount@0 PltGetUser@12)
    set(exports "EXPORTS\n")
    set(declared_first FALSE)
    foreach(name ${LIBRARY_EXPORTS})
        set(symbol ${symbols})
        list(FILTER symbol INCLUDE REGEX "^${name}@")
        if(symbol)
            set(declared_first TRUE)
        else()
            set(symbol ${name})
        endif()
        string(APPEND exports "${name} = ${symbol}\n")
    endforeach()
    set(def ${CMAKE_CURRENT_BINARY_DIR}/${NAME}.def)
    # Written only when its text changes, so that configuring again relinks nothing.
    file(CONFIGURE OUTPUT ${def} CONTENT "${exports}")
    add_windows_target(${NAME} SHARED ${LIBRARY_SOURCES} ${def})
    if(declared_first)
        target_compile_options(${NAME} PRIVATE -Wmissing-declarations)
    endif()
    set_target_properties(${NAME} PROPERTIES PREFIX ""
        ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

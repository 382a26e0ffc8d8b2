# Run at the end of a stripped install (cpack, cmake --install --strip): every program and
# library installed also loses the compiler's .comment and .note sections, as Debian strips its
# binaries. AMPELIO_STRIP is the strip program of the build.
if(NOT CMAKE_INSTALL_DO_STRIP)
    return()
endif()
foreach(installed IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
    set(file "$ENV{DESTDIR}${installed}")
    if(IS_SYMLINK "${file}" OR NOT EXISTS "${file}")
        continue()
    endif()
    file(READ "${file}" magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")
        execute_process(COMMAND "${AMPELIO_STRIP}" --remove-section=.comment --remove-section=.note
            "${file}" COMMAND_ERROR_IS_FATAL ANY)
    endif()
endforeach()

# AMPELIO_SANITIZE builds everything with AddressSanitizer and UndefinedBehaviorSanitizer; the
# first finding ends the program (no recovery), so a test that trips one fails.
option(AMPELIO_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(AMPELIO_SANITIZE)
    set(sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_compile_options(${sanitize_flags})
    add_link_options(${sanitize_flags})
endif()

# AMPELIO_FUZZ (clang) instruments the project's own code for libFuzzer, with the same two
# sanitizers, and adds the fuzz targets; Qt from the system stays as it is. The instrumentation
# also links into ordinary programs, so one tree (cmake --preset asan) serves both the sanitized
# suite and the fuzz targets.
option(AMPELIO_FUZZ "Build the libFuzzer targets in fuzz/ (clang)" OFF)
if(AMPELIO_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "AMPELIO_FUZZ needs clang (cmake --preset asan)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

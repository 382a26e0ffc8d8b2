# The hardening Debian builds its packages with: string and memory functions checked against
# their buffers' sizes (which needs the optimiser), a stack protector, and relocations resolved
# at start and then made read-only. The sanitizer builds check the same in their own way.
if(NOT AMPELIO_SANITIZE AND NOT AMPELIO_FUZZ)
    add_compile_options(-fstack-protector-strong)
    add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
    add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()

# Language level, warnings, sanitizers and the tools that keep the build quick.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_OPTIMIZE_DEPENDENCIES ON)

# Designated initialisers that leave the rest at their defaults are used throughout.
add_compile_options(-Wall -Wextra -Werror -Wno-missing-field-initializers)
add_compile_options(-ffunction-sections -fdata-sections)
add_link_options(LINKER:--gc-sections LINKER:--as-needed)

set(HBR_SANITIZE "" CACHE STRING "The value of -fsanitize=, or empty")
if(HBR_SANITIZE)
    add_compile_options(-fsanitize=${HBR_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${HBR_SANITIZE})
endif()

find_program(CCACHE ccache)
if(CCACHE)
    # With a base directory, all work trees share one cache.
    set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 ${CCACHE})
endif()

find_program(MOLD mold)
if(MOLD)
    # Every segment starts on a page of its own: without it, this mold can put a small thread-local
    # block a few bytes before the first writable page, and the loader's read-only protection of that
    # range then fails ("cannot apply additional memory protection after relocation").
    add_link_options(-fuse-ld=mold -Wl,-z,separate-loadable-segments)
endif()

# Log entries name the place they came from, and error reports know game code by a path that starts with
# "Assets/". Through ccache the compiler sees relative paths; without it, absolute ones.
file(RELATIVE_PATH source_from_build ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR}/src)
if(CCACHE)
    set(source_root ${source_from_build})
else()
    set(source_root ${PROJECT_SOURCE_DIR}/src)
endif()
add_compile_options(-fmacro-prefix-map=${source_root}/=Assets/)
foreach(floor kiln native addons)
    add_compile_options(-fmacro-prefix-map=${source_root}/${floor}/=${floor}/)
endforeach()

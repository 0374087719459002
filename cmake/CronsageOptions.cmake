# Warnings, sanitizers and fuzzing switches shared by every target.
option(CRONSAGE_SANITIZE "Build with address and undefined-behaviour sanitizers" OFF)
option(CRONSAGE_FUZZ "Build the libFuzzer targets (clang only)" OFF)
option(CRONSAGE_BENCH "Build the benchmarks" ON)
option(CRONSAGE_WERROR "Treat compiler warnings as errors (on in CI)" OFF)

function(cronsage_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
                           -Wnon-virtual-dtor -Wcast-align -Woverloaded-virtual
                           -Wno-missing-field-initializers)
    if(CRONSAGE_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

if(CRONSAGE_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# Fuzz builds instrument every library for coverage, so the fuzzers see into
# the code they drive, not only their own entry files.
if(CRONSAGE_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Rebuilds after a branch switch or a moved file are cheap with ccache.
find_program(CRONSAGE_CCACHE ccache)
if(CRONSAGE_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    set(CMAKE_C_COMPILER_LAUNCHER ${CRONSAGE_CCACHE})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CRONSAGE_CCACHE})
endif()

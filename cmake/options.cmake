# Language level, warnings, and the build types that the tests and the fuzzers run in.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")

set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
# AddressSanitizer does not run under Wine; these checks do.
set(CMAKE_CXX_FLAGS_CHECKED
    "-Og -g1 -D_GLIBCXX_ASSERTIONS -fsanitize=undefined -fsanitize-undefined-trap-on-error -fstack-protector-strong")
set(CMAKE_CXX_FLAGS_SANITIZED
    "-Og -g1 -D_GLIBCXX_ASSERTIONS -fsanitize=address,undefined -fno-sanitize-recover=all")
set(CMAKE_CXX_FLAGS_FUZZ
    "-O1 -gline-tables-only -D_GLIBCXX_ASSERTIONS -fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all")

set(TESSALY_WARNINGS -Wall -Wextra -Wshadow -Wformat=2 -Wno-missing-field-initializers -Werror)

if(WIN32)
    add_compile_definitions(NOMINMAX WIN32_LEAN_AND_MEAN)
    add_link_options(-static $<$<CONFIG:Release>:-s>)
endif()

file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/empty.cpp" CONTENT "")

# tessaly_precompile(<name> [OPTIONS <option>...] [HEADERS <header>...] [USES <library>...])
#
# Precompiles the system's headers, which take most of a file's compile time, together with HEADERS.
# scripts/lint compiles without them, and so notices a missing #include.
function(tessaly_precompile name)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "OPTIONS;HEADERS;USES")
    add_library(${name} OBJECT "${PROJECT_BINARY_DIR}/empty.cpp")
    target_compile_options(${name} PRIVATE ${TESSALY_WARNINGS} ${ARG_OPTIONS})
    target_link_libraries(${name} PRIVATE ${ARG_USES})
    target_precompile_headers(${name} PRIVATE
        <algorithm> <array> <atomic> <functional> <map> <memory> <optional> <ranges> <span> <string> <vector>)
    if(WIN32)
        target_precompile_headers(${name} PRIVATE
            <chrono> <condition_variable> <mutex> <thread> <windows.h> <unknwn.h> <wrl/client.h>)
    endif()
    target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
endfunction()

tessaly_precompile(system_headers)

# Compiles a target with the options and the headers of a tessaly_precompile().
function(tessaly_compile_with target headers)
    target_compile_options(${target} PRIVATE "$<TARGET_PROPERTY:${headers},COMPILE_OPTIONS>")
    target_precompile_headers(${target} REUSE_FROM ${headers})
endfunction()

# tessaly_sources(<target> [PORTABLE <file>...] [WINDOWS <file>...])
#
# PORTABLE files include no Windows header: they are also built for Linux, where the sanitizers
# and the fuzzer run.
function(tessaly_sources target)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "PORTABLE;WINDOWS")
    target_sources(${target} PRIVATE ${ARG_PORTABLE})
    if(WIN32)
        target_sources(${target} PRIVATE ${ARG_WINDOWS})
    endif()
endfunction()

# tessaly_library(<name> [PORTABLE <file>...] [WINDOWS <file>...] [USES <library>...]
#                 [SYSTEM <Windows library>...])
function(tessaly_library name)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "PORTABLE;WINDOWS;USES;SYSTEM")
    # The empty unit lets a library with nothing portable exist in the Linux build too.
    add_library(${name} STATIC "${PROJECT_BINARY_DIR}/empty.cpp")
    tessaly_sources(${name} PORTABLE ${ARG_PORTABLE} WINDOWS ${ARG_WINDOWS})
    tessaly_compile_with(${name} system_headers)
    target_link_libraries(${name} PUBLIC tessaly_headers ${ARG_USES})
    if(WIN32)
        target_link_libraries(${name} PUBLIC ${ARG_SYSTEM})
    endif()
endfunction()

# tessaly_tests(<name> [PORTABLE <file>...] [WINDOWS <file>...] [USES <library>...] [LOADS <dll>...])
#
# One GoogleTest program; CTest runs each of its tests in a process of its own.
function(tessaly_tests name)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "PORTABLE;WINDOWS;USES;LOADS")
    if(NOT WIN32 AND NOT ARG_PORTABLE)
        return()
    endif()
    add_executable(${name})
    tessaly_sources(${name} PORTABLE ${ARG_PORTABLE} WINDOWS ${ARG_WINDOWS})
    tessaly_compile_with(${name} test_headers)
    target_link_libraries(${name} PRIVATE test_main ${ARG_USES})
    if(WIN32 AND ARG_LOADS)
        add_dependencies(${name} ${ARG_LOADS})
    endif()
    gtest_discover_tests(${name} TEST_PREFIX "${name}." NO_PRETTY_VALUES
                         DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120)
endfunction()

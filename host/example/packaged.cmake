# Builds the example against an unpacked Tessaly package; name that in CMAKE_PREFIX_PATH. The run without
# arguments is left out, because the simulated recorder comes only with Tessaly's own sources.
cmake_minimum_required(VERSION 3.25)
project(TessalyExample LANGUAGES CXX)

find_package(Tessaly 1 REQUIRED)

add_executable(tessaly-example commands.cpp console.cpp engine.cpp main.cpp)
target_link_libraries(tessaly-example PRIVATE Tessaly::Host)
add_custom_command(TARGET tessaly-example POST_BUILD
    COMMAND "${CMAKE_COMMAND}" -E copy "$<TARGET_FILE:Tessaly::Module>" "$<TARGET_FILE_DIR:tessaly-example>")

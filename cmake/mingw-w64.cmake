# Cross-compiles for 64-bit Windows with the toolchain that hosts are given, and runs tests under Wine.
include("${CMAKE_CURRENT_LIST_DIR}/../host/toolchains/mingw-w64-gcc.cmake")
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/emulator")

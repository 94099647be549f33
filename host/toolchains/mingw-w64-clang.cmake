# Cross-compiles a host for 64-bit Windows with clang, on the C++ library and runtime of MinGW-w64's GCC
# (POSIX flavour), which Tessaly::Host is built with. Clang finds neither by itself, since the GCC folder's
# name ("12-posix") is no version number to it. It links with lld: GNU ld warns of every type name that
# clang and GCC lay out differently. GCC's target compares type_info out of line, in the C++ library; clang
# is told so too, or its inline copy of that comparison clashes with the library's at the link.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET x86_64-w64-mingw32)
set(CMAKE_CXX_COMPILER_TARGET x86_64-w64-mingw32)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_CXX_FLAGS_INIT -D__GXX_TYPEINFO_EQUALITY_INLINE=0)

execute_process(COMMAND x86_64-w64-mingw32-g++-posix -print-file-name=include
                OUTPUT_VARIABLE gcc_include OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
cmake_path(GET gcc_include PARENT_PATH gcc_folder)
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES "${gcc_include}/c++" "${gcc_include}/c++/x86_64-w64-mingw32")
foreach(kind IN ITEMS EXE SHARED MODULE)
    set(CMAKE_${kind}_LINKER_FLAGS_INIT "-fuse-ld=lld -L${gcc_folder}")
endforeach()

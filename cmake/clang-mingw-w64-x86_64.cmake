# Cross toolchain: Clang and lld for the same 64-bit MinGW-w64 target, with
# Debian's MinGW-w64 headers and the GCC cross compiler's C++ library (POSIX
# threads flavour), so that the second compiler builds the same program.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TOOLCHAIN_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${TOOLCHAIN_PREFIX})
set(CMAKE_CXX_COMPILER_TARGET ${TOOLCHAIN_PREFIX})
set(CMAKE_RC_COMPILER ${TOOLCHAIN_PREFIX}-windres)

# Where the GCC cross compiler keeps libstdc++ for this target.
execute_process(COMMAND ${TOOLCHAIN_PREFIX}-g++-posix -print-libgcc-file-name
                OUTPUT_VARIABLE TAVREL_LIBGCC OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(TAVREL_GCC_DIR "${TAVREL_LIBGCC}" DIRECTORY)
set(CMAKE_CXX_FLAGS_INIT
    "-isystem ${TAVREL_GCC_DIR}/include/c++ -isystem ${TAVREL_GCC_DIR}/include/c++/${TOOLCHAIN_PREFIX}")
# lld resolves archives in any order, so the threads library can come first.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld -L${TAVREL_GCC_DIR} -lwinpthread")

set(CMAKE_FIND_ROOT_PATH /usr/${TOOLCHAIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/wine-run.sh)

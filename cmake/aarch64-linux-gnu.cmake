# Cross-build for 64-bit ARM Linux with Debian's cross compiler
# (g++-aarch64-linux-gnu); the programs and tests run under qemu-user.
#
# The target's libraries are Debian's arm64 packages installed beside the
# host's (multiarch: libncurses-dev:arm64 brings libc6:arm64), which the cross
# compiler finds in /usr/include and /usr/lib/aarch64-linux-gnu by itself.
# Those packages hold no C++ runtime, so libstdc++ and libgcc are linked
# statically, and a program then runs under qemu-aarch64 with the arm64 C
# library and ncurses of the host's multiarch directories, like a native one.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

find_program(CMAKE_C_COMPILER NAMES aarch64-linux-gnu-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES aarch64-linux-gnu-g++ REQUIRED)

# Headers and libraries of the target only; programs of the host.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libstdc++ -static-libgcc")

if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(TMGUESS_QEMU_AARCH64 NAMES qemu-aarch64 qemu-aarch64-static)
  if(TMGUESS_QEMU_AARCH64)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${TMGUESS_QEMU_AARCH64})
  endif()
endif()

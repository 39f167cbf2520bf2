# Cross-compiling for 64-bit Windows with Debian's mingw-w64 compilers (posix
# threads variant), against the SQLite, libxml2, GoogleTest and Qt that
# scripts/setup-windows-deps builds into its cache:
#
#   scripts/setup-windows-deps
#   cmake -S . -B build-win -G Ninja -DCMAKE_BUILD_TYPE=Release \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake
#   cmake --build build-win && ctest --test-dir build-win
#
# The cache is RVM_WIN_CACHE (a CMake or environment variable), by default
# ~/.cache/rvm-windows; each library is found through its <cache>/<name> link.
# A library that is not built yet (Qt, after --no-qt) is simply not found.
# Test executables run under Wine through scripts/wine-run.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(RVM_WIN_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${RVM_WIN_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${RVM_WIN_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${RVM_WIN_TRIPLE}-windres)

if(NOT RVM_WIN_CACHE)
  if(DEFINED ENV{RVM_WIN_CACHE} AND NOT "$ENV{RVM_WIN_CACHE}" STREQUAL "")
    set(RVM_WIN_CACHE "$ENV{RVM_WIN_CACHE}")
  else()
    set(RVM_WIN_CACHE "$ENV{HOME}/.cache/rvm-windows")
  endif()
endif()
# try_compile projects read this file again; they need the same cache.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES RVM_WIN_CACHE)

# Only complete installs count (setup-windows-deps writes .complete last).
set(RVM_WIN_PREFIXES "")
foreach(lib IN ITEMS sqlite libxml2 gtest qt)
  if(EXISTS "${RVM_WIN_CACHE}/${lib}/.complete")
    get_filename_component(prefix "${RVM_WIN_CACHE}/${lib}" REALPATH)
    list(APPEND RVM_WIN_PREFIXES "${prefix}")
    if(lib STREQUAL "qt")
      set(RVM_WIN_QT_PREFIX "${prefix}")
    endif()
  endif()
endforeach()

# Headers, libraries and CMake packages from the prefixes and the mingw
# sysroot only; programs (moc, uic, rcc, wine) from the build machine.
set(CMAKE_FIND_ROOT_PATH ${RVM_WIN_PREFIXES} /usr/${RVM_WIN_TRIPLE})
set(CMAKE_PREFIX_PATH ${RVM_WIN_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libxml2's own package file, not CMake's FindLibXml2: it knows the library
# is static and adds LIBXML_STATIC and ws2_32 to LibXml2::LibXml2. SQLite has
# no package file, so FindSQLite3 still serves it.
set(CMAKE_FIND_PACKAGE_PREFER_CONFIG ON)

# The cross-built Qt takes moc, rcc and uic from the build machine's Qt 6.
if(RVM_WIN_QT_PREFIX)
  set(Qt6_DIR "${RVM_WIN_QT_PREFIX}/lib/cmake/Qt6")
  set(QT_HOST_PATH /usr)
  execute_process(COMMAND dpkg-architecture -qDEB_HOST_MULTIARCH
                  OUTPUT_VARIABLE _rvm_multiarch OUTPUT_STRIP_TRAILING_WHITESPACE
                  ERROR_QUIET)
  if(_rvm_multiarch)
    set(QT_HOST_PATH_CMAKE_DIR "/usr/lib/${_rvm_multiarch}/cmake")
  endif()
endif()

# ctest, gtest_discover_tests and add_custom_command run built programs
# through Wine, with the DLLs they need on WINEPATH.
get_filename_component(_rvm_wine_run "${CMAKE_CURRENT_LIST_DIR}/../../scripts/wine-run" ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${_rvm_wine_run}")

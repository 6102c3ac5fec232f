# Cross-building for 64-bit Windows with Debian's mingw-w64 (the POSIX-threads compilers, which
# have std::thread and std::mutex). The libraries built for Windows are found under
# PLV_WINDOWS_DEPS (scripts/windows-deps.sh), never on the build machine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PLV_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${PLV_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PLV_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${PLV_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${PLV_MINGW_TRIPLET}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${PLV_MINGW_TRIPLET}-gcc-ranlib-posix CACHE FILEPATH "")

if(NOT PLV_WINDOWS_DEPS AND DEFINED ENV{PLV_WINDOWS_DEPS})
  set(PLV_WINDOWS_DEPS $ENV{PLV_WINDOWS_DEPS})
endif()
# try_compile projects see the toolchain file again, but not the cache.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PLV_WINDOWS_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/${PLV_MINGW_TRIPLET} ${PLV_WINDOWS_DEPS})
set(CMAKE_PREFIX_PATH ${PLV_WINDOWS_DEPS} ${PLV_WINDOWS_DEPS}/qt)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

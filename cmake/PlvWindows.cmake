# The Windows build, cross-built with Debian's mingw-w64 (cmake/mingw-w64-x86_64.cmake) against
# the libraries of scripts/windows-deps.sh: static libraries, Qt Widgets as DLLs.
#   scripts/windows.sh builds it, with its tests run under Wine and the zip package.
#
# The artwork (frames, icons, the dialogs' pictures) is drawn by the Linux build's framegen:
# PLV_HOST_BUILD_DIR names a Linux build (build/release) that made it.

set(PLV_HOST_BUILD_DIR "" CACHE PATH "a Linux build whose artwork the Windows build takes")
set(PLV_HOST_ASSETS_DIR ${PLV_HOST_BUILD_DIR}/assets)

# Static libraries that CMake's find modules do not describe whole.
set_property(TARGET TIFF::TIFF APPEND PROPERTY INTERFACE_LINK_LIBRARIES JPEG::JPEG ZLIB::ZLIB)

find_library(PLV_LIBZIP_LIBRARY zip REQUIRED)
find_path(PLV_LIBZIP_INCLUDE zip.h REQUIRED)
add_library(PkgConfig::LIBZIP INTERFACE IMPORTED)
target_link_libraries(PkgConfig::LIBZIP INTERFACE ${PLV_LIBZIP_LIBRARY} ZLIB::ZLIB bcrypt advapi32)
target_include_directories(PkgConfig::LIBZIP INTERFACE ${PLV_LIBZIP_INCLUDE})

# cairo with win32 fonts, and its pixman.
find_library(PLV_CAIRO_LIBRARY cairo REQUIRED)
find_library(PLV_PIXMAN_LIBRARY pixman-1 REQUIRED)
find_path(PLV_CAIRO_INCLUDE cairo.h PATH_SUFFIXES cairo REQUIRED)
add_library(PkgConfig::CAIRO INTERFACE IMPORTED)
# cairo builds with _FORTIFY_SOURCE: its checked copies are in libssp, linked in statically.
execute_process(COMMAND ${CMAKE_C_COMPILER} -print-file-name=libssp.a OUTPUT_VARIABLE PLV_SSP_LIBRARY
                OUTPUT_STRIP_TRAILING_WHITESPACE)
target_link_libraries(PkgConfig::CAIRO INTERFACE ${PLV_CAIRO_LIBRARY} ${PLV_PIXMAN_LIBRARY} gdi32 msimg32 user32
                      ${PLV_SSP_LIBRARY})
target_include_directories(PkgConfig::CAIRO INTERFACE ${PLV_CAIRO_INCLUDE})
target_compile_definitions(PkgConfig::CAIRO INTERFACE CAIRO_WIN32_STATIC_BUILD)

# POSIX names the mingw-w64 runtime has under conditions: localtime_r, and O_CLOEXEC, which
# every open() of the program passes, as the runtime's "not inherited" (0x0080) and "binary"
# (0x8000) flags: without the latter the C runtime would translate line ends.
add_compile_definitions(_POSIX_THREAD_SAFE_FUNCTIONS=200112L O_CLOEXEC=0x8080)

# Every program carries the manifest: UTF-8 as the code page of the "A" functions and the C
# runtime, so UTF-8 paths reach the file system whole; common controls 6; asInvoker.
set(PLV_WINDOWS_MANIFEST ${PROJECT_SOURCE_DIR}/src/app/resources/PaleLumenVista.manifest)
configure_file(${PROJECT_SOURCE_DIR}/src/app/resources/manifest.rc.in ${PROJECT_BINARY_DIR}/windows/manifest.rc @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/src/app/resources/version.rc.in ${PROJECT_BINARY_DIR}/windows/version.rc @ONLY)

# plv_windows_version_resource(<target>): the program's version record, for a test that reads it.
function(plv_windows_version_resource target)
  target_sources(${target} PRIVATE ${PROJECT_BINARY_DIR}/windows/version.rc)
endfunction()

# plv_windows_program(<target> [CONSOLE]): the manifest, and for console
# programs (plv, the tests) a static C++ runtime, so that they run without DLLs beside them.
function(plv_windows_program target)
  cmake_parse_arguments(ARG "CONSOLE" "" "" ${ARGN})
  if(target STREQUAL "PaleLumenVista")
    add_dependencies(${target} plv_windows_icon)
  else()
    target_sources(${target} PRIVATE ${PROJECT_BINARY_DIR}/windows/manifest.rc)
  endif()
  if(ARG_CONSOLE)
    target_link_options(${target} PRIVATE -static)
  endif()
endfunction()

# The program's resources: version record, icon (from the Linux build's artwork) and manifest.
if(PLV_GUI)
  if(NOT PLV_HOST_BUILD_DIR)
    message(FATAL_ERROR "PLV_HOST_BUILD_DIR: a Linux build with its artwork (scripts/windows.sh sets it)")
  endif()
  find_program(PLV_CONVERT convert PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
  set(PLV_WINDOWS_ICON ${PROJECT_BINARY_DIR}/windows/PaleLumenVista.ico)
  add_custom_command(
    OUTPUT ${PLV_WINDOWS_ICON}
    COMMAND ${PLV_CONVERT} ${PLV_HOST_ASSETS_DIR}/frame-sources/app-icon.png -define icon:auto-resize=48,32,16
            ${PLV_WINDOWS_ICON}
    DEPENDS ${PLV_HOST_ASSETS_DIR}/frame-sources/app-icon.png
    COMMENT "Making the program icon"
    VERBATIM)
  configure_file(${PROJECT_SOURCE_DIR}/src/app/resources/PaleLumenVista.rc.in ${PROJECT_BINARY_DIR}/windows/PaleLumenVista.rc
                 @ONLY)
  set_source_files_properties(${PROJECT_BINARY_DIR}/windows/PaleLumenVista.rc PROPERTIES OBJECT_DEPENDS
                              "${PLV_WINDOWS_ICON};${PLV_WINDOWS_MANIFEST};${PROJECT_BINARY_DIR}/windows/version.rc")
  set(PLV_WINDOWS_PROGRAM_RESOURCES ${PROJECT_BINARY_DIR}/windows/PaleLumenVista.rc)
  # The icon is made here, the program elsewhere: a target of its own orders the two.
  add_custom_target(plv_windows_icon DEPENDS ${PLV_WINDOWS_ICON})
endif()

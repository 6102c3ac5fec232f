# Compiler settings shared by every target of the project.

set(PLV_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)

# plv_target_defaults(<target>): warnings, and the sanitizers when the build asks for them.
function(plv_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # GCC 12 warns falsely about std::string concatenation when inlined at -O2 (GCC bug 105329).
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(PLV_SANITIZE)
    target_compile_options(${target} PRIVATE ${PLV_SANITIZER_FLAGS})
    target_link_options(${target} PRIVATE ${PLV_SANITIZER_FLAGS})
  endif()
  if(PLV_FUZZ)
    # Libraries carry the coverage instrumentation; the fuzz targets add the driver.
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(TARGET Qt6::Core)
    target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_ASCII QT_DISABLE_DEPRECATED_UP_TO=0x060400)
  endif()
endfunction()

# plv_library(<name> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...]): one static library of a subsystem.
function(plv_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  plv_target_defaults(${name})
endfunction()

# plv_test(<name> SOURCES ... LIBS ... [LABELS ...] [ENVIRONMENT ...]): a GoogleTest executable registered with CTest.
# Every test runs with its own HOME and XDG folders under the build tree, never the user's.
function(plv_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  plv_target_defaults(${name})
  set(home ${CMAKE_BINARY_DIR}/test-home/${name})
  set(labels unit)
  if(ARG_LABELS)
    set(labels ${ARG_LABELS})
  endif()
  if(WIN32)
    # A Windows program, run under Wine (CMAKE_CROSSCOMPILING_EMULATOR) in the fresh prefix the
    # test script makes; one CTest test per program.
    plv_windows_program(${name} CONSOLE)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
      LABELS "${labels}"
      ENVIRONMENT "PLV_TESTDATA=${PROJECT_SOURCE_DIR}/tests/data;PLV_SOURCE_DIR=${PROJECT_SOURCE_DIR};PLV_BINARY_DIR=${CMAKE_BINARY_DIR};${ARG_ENVIRONMENT}")
    return()
  endif()
  # The variables are set by running each test through "cmake -E env": handed to CTest as the
  # ENVIRONMENT property of discovered tests, a list loses every variable after its first.
  set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR
    ${CMAKE_COMMAND} -E env
      HOME=${home} XDG_CONFIG_HOME=${home}/.config XDG_DATA_HOME=${home}/.local/share XDG_CACHE_HOME=${home}/.cache XDG_CONFIG_DIRS=${home}/etc-xdg
      PLV_TESTDATA=${PROJECT_SOURCE_DIR}/tests/data PLV_SOURCE_DIR=${PROJECT_SOURCE_DIR} PLV_BINARY_DIR=${CMAKE_BINARY_DIR}
      ${ARG_ENVIRONMENT})
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      LABELS "${labels}")
endfunction()

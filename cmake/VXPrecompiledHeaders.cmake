# Precompiled headers (VX_PCH): the heavy third-party headers that most units include, parsed
# once per build folder instead of once per unit. Only headers that never change with our code
# belong here.
#
# On by default with clang, off with GCC, as measured on the CI machine (a virtual machine, two
# cores):
#   - GCC's precompiled header is 130-220 MB; each unit maps it and writes into it page by page,
#     and those copy-on-write faults are dear here. Measured unit by unit, a unit costs as much
#     CPU with it as without (app units) or up to 60% more (native units, whose headers are light).
#   - Clang's is small and read lazily: a test unit compiles in about two thirds of its time.
#     The native core has none: JUCE's module headers took 34 s to precompile, more than its
#     units gained.
#     Two things kept the compiler cache from hitting in a clone in another folder, and both are
#     mended here: CMake hands clang the precompiled header inside -Xclang arguments, which the
#     cache does not rewrite to a relative path (clang takes -include-pch from the driver just as
#     well), and the precompiled header's bytes hold the build folder's absolute path, so the
#     cache hashes a checksum written beside it instead (cmake/vx-pch-sum.sh, set up as part of
#     the compiler launcher in cmake/VXCcache.cmake).
# VX_PCH=ON with GCC works too (every core and every test program precompiles).
#
# A precompiled header is only used by a unit compiled with the same macros and code-generation
# flags (GCC falls back to parsing the headers, with a -Winvalid-pch warning; clang refuses), so
# the app core has one, built with its own flags, and the test programs share two that are built
# by holder programs compiled exactly like them:
#   vx_pch_tests_native  programs without Qt (native, dsp, ...): the C++ library and GoogleTest;
#   vx_pch_tests_app     programs that link the app core: the same, and Qt.
# Each program made by vx_add_test or vx_add_fuzzer picks its holder by what it links, so a new
# test folder needs nothing of its own.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(_vx_pch_default ON)
else()
  set(_vx_pch_default OFF)
endif()
option(VX_PCH "Precompile the heavy third-party headers" ${_vx_pch_default})
if(VX_PCH AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # The header is named once, to the driver, where the compiler cache rewrites it relative to the
  # checkout like every other path (the precompiled header already holds what it includes).
  set(CMAKE_CXX_COMPILE_OPTIONS_USE_PCH -include-pch <PCH_FILE>)
endif()

set(VX_PCH_STD_HEADERS
  <algorithm> <array> <atomic> <chrono> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring>
  <deque> <filesystem> <fstream> <functional> <limits> <map> <memory> <mutex> <optional> <set>
  <sstream> <string> <thread> <tuple> <unordered_map> <utility> <vector>)


# Qt: the classes nearly every app unit includes. Whole-module headers (<QtWidgets> and so on)
# make GCC's precompiled header nearly 400 MB, which costs more to load into each unit than
# parsing the few classes it uses.
set(VX_PCH_QT_HEADERS
  <QByteArray> <QCoreApplication> <QDebug> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QMap>
  <QObject> <QPointer> <QString> <QStringList> <QTimer> <QVariant>)

set(VX_PCH_TEST_HEADERS <gtest/gtest.h>)

# The cores: each precompiles with its own flags.
function(vx_core_precompiled_headers)
  if(NOT VX_PCH)
    return()
  endif()
  if(TARGET app_core)
    target_precompile_headers(app_core PRIVATE ${VX_PCH_STD_HEADERS} ${VX_PCH_QT_HEADERS})
    _vx_pch_skip_own_flags(app_core)
  endif()
endfunction()

# A unit with code-generation options of its own (say -mavx2 for one kernel) cannot use its core's
# precompiled header: clang refuses one built for other target features. Such units parse their
# headers themselves.
function(_vx_pch_skip_own_flags target)
  get_target_property(dir ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  foreach(s IN LISTS sources)
    if(NOT IS_ABSOLUTE "${s}")
      set(s ${dir}/${s})
    endif()
    get_source_file_property(opts ${s} DIRECTORY ${dir} COMPILE_OPTIONS)
    if(opts)
      set_source_files_properties(${s} DIRECTORY ${dir} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
endfunction()

# vx_test_precompiled_headers(<target>): the program reuses the tests' precompiled header that
# fits it; the choice is made once every test folder has been read.
function(vx_test_precompiled_headers target)
  if(NOT VX_PCH)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY VX_PCH_TEST_TARGETS ${target})
endfunction()

# Every target <target> links, directly or through other targets.
function(_vx_link_closure target out)
  set(seen "")
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo t)
    if(NOT TARGET ${t} OR t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(imported ${t} IMPORTED)
    set(links "")
    if(NOT imported)
      get_target_property(direct ${t} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(iface ${t} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND links ${iface})
    endif()
    foreach(l IN LISTS links)
      # $<LINK_ONLY:x> and $<LINK_LIBRARY:feature,x> name a target too; other expressions and
      # CMake's directory markers (::@...) are skipped.
      if(l MATCHES "^\\$<LINK_ONLY:([^<>]+)>$")
        set(l ${CMAKE_MATCH_1})
      elseif(l MATCHES "^\\$<LINK_LIBRARY:[^,<>]+,([^<>]+)>$")
        set(l ${CMAKE_MATCH_1})
      endif()
      if(TARGET ${l})
        list(APPEND todo ${l})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# A holder: a program that exists only to build one shared precompiled header with exactly the
# flags of the programs that reuse it.
function(_vx_pch_holder name)
  if(TARGET ${name})
    return()
  endif()
  set(src ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  if(NOT EXISTS ${src})
    file(WRITE ${src} "// Builds the shared precompiled header of the tests.\nint main() { return 0; }\n")
  endif()
  add_executable(${name} ${src})
  vx_warnings(${name})
  # Compiled like the test code that reuses its header (a header is only used with the same flags).
  vx_test_code(${name})
  target_link_libraries(${name} PRIVATE ${ARGN})
  target_precompile_headers(${name} PRIVATE ${VX_PCH_STD_HEADERS} ${VX_PCH_TEST_HEADERS})
  if(app_core IN_LIST ARGN)
    target_precompile_headers(${name} PRIVATE ${VX_PCH_QT_HEADERS})
  endif()
endfunction()

function(vx_assign_test_precompiled_headers)
  get_property(targets GLOBAL PROPERTY VX_PCH_TEST_TARGETS)
  foreach(t IN LISTS targets)
    _vx_link_closure(${t} closure)
    set(uses_qt FALSE)
    foreach(l IN LISTS closure)
      if(l MATCHES "^Qt6::")
        set(uses_qt TRUE)
      endif()
    endforeach()
    if("app_core" IN_LIST closure)
      _vx_pch_holder(vx_pch_tests_app app_core GTest::gtest)
      target_precompile_headers(${t} REUSE_FROM vx_pch_tests_app)
    elseif(NOT uses_qt)
      _vx_pch_holder(vx_pch_tests_native GTest::gtest)
      target_precompile_headers(${t} REUSE_FROM vx_pch_tests_native)
    else()
      # Qt's flags (-fPIC, its macros) differ from the native holder's and the app's macros are
      # missing, so a program that links Qt without the app core parses its headers itself.
      continue()
    endif()
    # Corpus replay programs call no GoogleTest but reuse its precompiled header, so they need
    # its compile flags too (the static library adds nothing to a program that calls none of it).
    if(NOT "GTest::gtest" IN_LIST closure)
      target_link_libraries(${t} PRIVATE GTest::gtest)
    endif()
  endforeach()
endfunction()

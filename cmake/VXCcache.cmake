# The compiler cache. Every build of this project, whichever folder its checkout is in, uses one
# cache with the same settings, so a fresh clone elsewhere on the machine (CI) hits what an earlier
# build compiled. The settings travel with each compiler call (an environment set by the launcher),
# so the scripts, CI and a plain `cmake --build` all use the same ones, and nothing else that uses
# ccache on the machine is touched.
#   - base_dir is the source root and the working directory is not hashed, so absolute paths of
#     the checkout do not reach the hash;
#   - with precompiled headers (VX_PCH), the sloppiness they need (their defines and time macros,
#     and headers newer than the compilation start, which a freshly made precompiled header always
#     is); without them the compiler calls are exactly those of a plain ccache launcher, so what
#     such builds cached still hits;
#   - the cache lives outside the checkout (ccache's own folder, or CCACHE_DIR if it is set when a
#     build folder is first configured), big enough for the ordinary and sanitizer (fuzzing) builds
#     together;
#   - the compilers see a fixed build date (SOURCE_DATE_EPOCH), so a unit that uses __DATE__ or
#     __TIME__ hits too;
#   - each build folder logs its own lookups (ccache-stats.log, read by .ci/run for the hit rate).
option(VX_CCACHE "Compile through ccache when it is installed" ON)
find_program(VX_CCACHE_PROGRAM ccache)
find_program(VX_ENV_PROGRAM env)

if(VX_CCACHE AND VX_CCACHE_PROGRAM AND VX_ENV_PROGRAM)
  if(DEFINED ENV{CCACHE_DIR} AND NOT "$ENV{CCACHE_DIR}" STREQUAL "")
    set(_vx_ccache_default_dir "$ENV{CCACHE_DIR}")
  else()
    # The folder ccache itself is set up to use, so that a build keeps hitting what builds made
    # before this setting existed put there.
    execute_process(COMMAND ${VX_CCACHE_PROGRAM} --get-config cache_dir
      OUTPUT_VARIABLE _vx_ccache_default_dir OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE _vx_ccache_rc ERROR_QUIET)
    if(NOT _vx_ccache_rc EQUAL 0 OR _vx_ccache_default_dir STREQUAL "")
      set(_vx_ccache_default_dir "$ENV{HOME}/.cache/ccache")
    endif()
  endif()
  set(VX_CCACHE_DIR "${_vx_ccache_default_dir}" CACHE PATH "Compiler cache folder (outside the checkout)")
  set(VX_CCACHE_MAXSIZE "20G" CACHE STRING "Compiler cache size limit")
  file(MAKE_DIRECTORY "${VX_CCACHE_DIR}")

  set(_vx_ccache_pch "")
  set(_vx_pch_sum "")
  if(VX_PCH)
    set(_vx_ccache_pch
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      CCACHE_PCH_EXTSUM=1)
    # Writes the checksum the cache hashes in place of each precompiled header (see the script).
    set(_vx_pch_sum /bin/sh ${PROJECT_SOURCE_DIR}/cmake/vx-pch-sum.sh)
    # When a direct lookup misses, ccache preprocesses; GCC must then name the precompiled header
    # in its output instead of refusing it, or nothing that uses one is cached.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      add_compile_options(-fpch-preprocess)
    endif()
  endif()
  set(VX_CCACHE_LAUNCHER
    ${VX_ENV_PROGRAM}
    "CCACHE_DIR=${VX_CCACHE_DIR}"
    "CCACHE_MAXSIZE=${VX_CCACHE_MAXSIZE}"
    "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}"
    CCACHE_NOHASHDIR=1
    # JUCE's core stamps __DATE__ and __TIME__ into the library; with a fixed date the unit is the
    # same in every build instead of missing the cache each time.
    SOURCE_DATE_EPOCH=1700000000
    ${_vx_ccache_pch}
    "CCACHE_STATSLOG=${CMAKE_BINARY_DIR}/ccache-stats.log"
    ${_vx_pch_sum}
    ${VX_CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${VX_CCACHE_LAUNCHER})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${VX_CCACHE_LAUNCHER})
  message(STATUS "Compiler cache: ${VX_CCACHE_PROGRAM} in ${VX_CCACHE_DIR} (${VX_CCACHE_MAXSIZE})")
endif()

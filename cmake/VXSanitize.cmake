# VX_SANITIZE=address;undefined instruments every target of this build, JUCE included,
# so the sanitizer runtime sees all allocations. No sanitizer report is only printed: every one
# ends the program (-fno-sanitize-recover=all), so a test or fuzz run with a report fails.
if(VX_SANITIZE)
  set(_vx_san "")
  foreach(s IN LISTS VX_SANITIZE)
    list(APPEND _vx_san "-fsanitize=${s}")
  endforeach()
  list(JOIN _vx_san " " _vx_san_flags)
  set(CMAKE_C_FLAGS "${CMAKE_C_FLAGS} ${_vx_san_flags} -fno-omit-frame-pointer -fno-sanitize-recover=all")
  set(CMAKE_CXX_FLAGS "${CMAKE_CXX_FLAGS} ${_vx_san_flags} -fno-omit-frame-pointer -fno-sanitize-recover=all")
  set(CMAKE_EXE_LINKER_FLAGS "${CMAKE_EXE_LINKER_FLAGS} ${_vx_san_flags}")
  set(CMAKE_SHARED_LINKER_FLAGS "${CMAKE_SHARED_LINKER_FLAGS} ${_vx_san_flags}")
endif()

# A fuzzing build instruments all of our code for coverage (the fuzz targets themselves link
# libFuzzer's main) and checks it with ASan and UBSan. It is also the sanitizer build of the tests
# (scripts/test.sh --sanitize).
# Clang's function-type check is left out: the library and the app each declare the C interface's
# types on their own side (the runtime bridge's object, the exports' callbacks), as two separately
# built modules do, and a test program that holds both sides is taken for calling one through the
# other's identical twin.
if(VX_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VX_FUZZ needs clang: configure with CC=clang CXX=clang++")
  endif()
  set(_vx_fuzz_flags "-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function -fno-sanitize-recover=all -fno-omit-frame-pointer")
  set(CMAKE_C_FLAGS "${CMAKE_C_FLAGS} ${_vx_fuzz_flags}")
  set(CMAKE_CXX_FLAGS "${CMAKE_CXX_FLAGS} ${_vx_fuzz_flags}")
  set(CMAKE_EXE_LINKER_FLAGS "${CMAKE_EXE_LINKER_FLAGS} -fsanitize=address,undefined")
  set(CMAKE_SHARED_LINKER_FLAGS "${CMAKE_SHARED_LINKER_FLAGS} -fsanitize=address,undefined")
endif()

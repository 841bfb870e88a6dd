# Sourced by the scripts that configure a build folder: a new build folder is clang's when clang is
# installed (scripts/setup.sh installs it) and the caller has chosen no compiler (CC, CXX). On the
# CI machine clang compiles this project in about 60% of GCC's time, and only clang's precompiled
# headers pay (cmake/VXPrecompiledHeaders.cmake). CMake reads CC and CXX only when it first
# configures a folder, so a folder set up with another compiler keeps it; CC=gcc CXX=g++ builds
# with GCC.
if [ -z "${CC:-}" ] && [ -z "${CXX:-}" ] && command -v clang >/dev/null && command -v clang++ >/dev/null; then
  export CC=clang CXX=clang++
fi

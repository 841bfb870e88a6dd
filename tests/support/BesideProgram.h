#pragma once
// Files the build writes into its own tree (assets generated at build time), found from the
// running program's folder: an absolute build path compiled into a test would make its unit differ
// in every checkout, so a fresh clone would miss the compiler cache for it.
#include <filesystem>
#include <string>

namespace vxtest {

// `relative` is taken from the folder of the running program (/proc/self/exe).
inline std::string besideProgram(const char* relative)
{
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (exe.parent_path() / relative).lexically_normal().string();
}

} // namespace vxtest

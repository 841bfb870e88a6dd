#pragma once
// A private temporary folder that a test owns and removes at its end.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace vxtest {

class TempDir
{
public:
    TempDir()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "vxtest-XXXXXX").string();
        char* made = mkdtemp(tmpl.data());
        _path = made ? made : "";
    }
    ~TempDir()
    {
        std::error_code ec;
        if (!_path.empty())
            std::filesystem::remove_all(_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return _path; }
    std::string file(const std::string& name) const { return (_path / name).string(); }

private:
    std::filesystem::path _path;
};

} // namespace vxtest

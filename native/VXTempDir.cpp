#include "VXTempDir.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

std::string vxPrivateTempDir()
{
    static std::mutex lock;
    static std::string dir;
    std::lock_guard<std::mutex> g(lock);
    struct stat st {};
    // Made again if someone removed it meanwhile; always ours and 0700 when handed out.
    if (!dir.empty() && lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid())
        return dir;
    const char* base = std::getenv("TMPDIR");
    std::string root = (base != nullptr && *base != '\0') ? base : "/tmp";
    std::string pattern = root + "/qx720-" + std::to_string(getuid()) + "-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) == nullptr) {
        dir.clear();
        return dir;
    }
    chmod(buf.data(), 0700);
    dir = buf.data();
    // The folder is ours alone and only holds this run's files: it goes when the process ends.
    static std::once_flag cleanup;
    std::call_once(cleanup, [] {
        std::atexit([] {
            std::error_code ec;
            if (!dir.empty())
                std::filesystem::remove_all(dir, ec);
        });
    });
    return dir;
}

#include "VFileLog.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens (creating when missing) a sub-folder of dirFd without following a symbolic link.
int openSubdir(int dirFd, const char* name)
{
    if (mkdirat(dirFd, name, 0755) != 0 && errno != EEXIST)
        return -1;
    return openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool writeAll(int fd, const std::string& text)
{
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

VFileLog& VFileLog::instance()
{
    // A function-local static: made once, before two threads can race for it. It is never
    // destroyed, so threads still logging during process exit never touch a dead object.
    static VFileLog* log = new VFileLog(".");
    return *log;
}

VFileLog::VFileLog(const std::string& baseDir, std::string_view welcome)
{
    // The path "C://Users//logfile.txt" taken relative to baseDir: the doubled separators count
    // as one. Each step is opened relative to the previous one with O_NOFOLLOW, so a planted
    // symbolic link can neither redirect the log nor make us delete or truncate another file.
    int base = open(baseDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (base < 0)
        return;
    int drive = openSubdir(base, "C:");
    close(base);
    if (drive < 0)
        return;
    int users = openSubdir(drive, "Users");
    close(drive);
    if (users < 0)
        return;
    // unlinkat removes a link itself, never its target; a folder of that name stays.
    unlinkat(users, "logfile.txt", 0);
    _fd = openat(users, "logfile.txt", O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644);
    close(users);
    if (_fd < 0)
        return;

    char stamp[64] = {};
    std::time_t now = std::time(nullptr);
    std::tm tmNow {};
    localtime_r(&now, &tmNow);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tmNow);
    writeAll(_fd, std::string(welcome) + "\nLog started: " + stamp + "\n\n");
}

VFileLog::~VFileLog()
{
    if (_fd >= 0)
        close(_fd);
}

void VFileLog::logMessage(std::string_view line)
{
    std::string text(line);
    text.push_back('\n');
    std::lock_guard<std::mutex> guard(_lock);
    if (_fd >= 0)
        writeAll(_fd, text);
}

#pragma once
#include <mutex>
#include <string>
#include <string_view>

// The library's one diagnostic log. It is written by every thread of the library and never
// influences behaviour: a log that cannot be created simply drops its lines.
class VFileLog
{
public:
    // The process-wide log at "C://Users//logfile.txt" below the working directory, made on first use.
    static VFileLog& instance();

    // Shorthand for instance().logMessage(line).
    static void log(std::string_view line) { instance().logMessage(line); }

    // Opens a fresh log "C:/Users/logfile.txt" under baseDir: an existing log is deleted first.
    // No component of the path is followed when it is a symbolic link.
    explicit VFileLog(const std::string& baseDir, std::string_view welcome = "velmora log");
    ~VFileLog();
    VFileLog(const VFileLog&) = delete;
    VFileLog& operator=(const VFileLog&) = delete;

    void logMessage(std::string_view line);
    bool isOpen() const { return _fd >= 0; }

private:
    std::mutex _lock;
    int _fd = -1;
};

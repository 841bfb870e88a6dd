// The diagnostic file log.
#include "VFileLog.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Gives an empty string for a file that cannot be opened, so a check that some text is absent
// needs a second check that other text is present.
std::string readAll(const fs::path& p)
{
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(FileLog, StartsWithWelcomeAndAppendsLines)
{
    // The folder is declared outside the block and so outlives the log; the block ends the log
    // before the file is read back.
    vxtest::TempDir dir;
    {
        VFileLog log(dir.path().string());
        ASSERT_TRUE(log.isOpen());
        log.logMessage("first");
        log.logMessage("second");
    }
    const std::string text = readAll(dir.path() / "C:" / "Users" / "logfile.txt");
    // With a start position of 0, rfind matches only at the very beginning, so the welcome line
    // has to be the first thing in the file.
    EXPECT_EQ(text.rfind("velmora log\n", 0), 0u) << text;
    EXPECT_NE(text.find("first\nsecond\n"), std::string::npos) << text;
}

TEST(FileLog, SecondRunKeepsOnlyItsOwnLines)
{
    vxtest::TempDir dir;
    {
        VFileLog log(dir.path().string());
        log.logMessage("run one");
    }
    {
        VFileLog log(dir.path().string());
        log.logMessage("run two");
    }
    const std::string text = readAll(dir.path() / "C:" / "Users" / "logfile.txt");
    // This alone would also hold for a missing or empty file; the check for the second run's line
    // rules that out.
    EXPECT_EQ(text.find("run one"), std::string::npos);
    EXPECT_NE(text.find("run two"), std::string::npos);
}

TEST(FileLog, NeverFollowsASymbolicLinkAtTheLogFile)
{
    vxtest::TempDir dir;
    const fs::path victim = dir.path() / "victim.txt";
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the log opens.
    std::ofstream(victim) << "precious";
    // The folders are real and only the last part of the path is a link, which tests the handling
    // of the file apart from that of its folders.
    fs::create_directories(dir.path() / "C:" / "Users");
    fs::create_symlink(victim, dir.path() / "C:" / "Users" / "logfile.txt");
    {
        VFileLog log(dir.path().string());
        log.logMessage("line");
    }
    EXPECT_EQ(readAll(victim), "precious");
    // The link itself was removed and a real file took its place.
    EXPECT_FALSE(fs::is_symlink(dir.path() / "C:" / "Users" / "logfile.txt"));
}

TEST(FileLog, NeverFollowsASymbolicLinkedFolder)
{
    vxtest::TempDir dir;
    const fs::path elsewhere = dir.path() / "elsewhere";
    // The target has the full path and a log file of its own, so a log that followed the link
    // would succeed and overwrite it.
    fs::create_directories(elsewhere / "Users");
    std::ofstream(elsewhere / "Users" / "logfile.txt") << "precious";
    fs::create_directory_symlink(elsewhere, dir.path() / "C:");
    {
        VFileLog log(dir.path().string());
        EXPECT_FALSE(log.isOpen());
        log.logMessage("dropped"); // a log that cannot open drops its lines quietly
    }
    EXPECT_EQ(readAll(elsewhere / "Users" / "logfile.txt"), "precious");
}

// A regular file named C: blocks the creation of the folder. Unlike a permission bit, this also
// stops a test run as root.
TEST(FileLog, UnwritableLocationDropsLinesQuietly)
{
    vxtest::TempDir dir;
    std::ofstream(dir.path() / "C:") << "a file where the folder should be";
    VFileLog log(dir.path().string());
    EXPECT_FALSE(log.isOpen());
    log.logMessage("nothing happens");
}

TEST(FileLog, LinesFromManyThreadsStayWhole)
{
    vxtest::TempDir dir;
    {
        VFileLog log(dir.path().string());
        std::vector<std::thread> threads;
        // The thread number is captured by value because the loop changes it while the threads
        // run; the log itself is shared by reference.
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&log, t] {
                for (int i = 0; i < 200; ++i)
                    log.logMessage("thread " + std::to_string(t) + " line " + std::to_string(i) + " ----------");
            });
        // The threads use the log by reference, so they have to end before the block destroys it.
        for (auto& th : threads)
            th.join();
    }
    std::ifstream in(dir.path() / "C:" / "Users" / "logfile.txt");
    std::string line;
    int whole = 0;
    // Two lines run together would lower the count of 4 * 200 = 800, and a line cut short would
    // lose its ten dashes. Other lines, such as the welcome, are passed over.
    while (std::getline(in, line))
        if (line.rfind("thread ", 0) == 0) {
            EXPECT_EQ(line.substr(line.size() - 10), "----------") << line;
            ++whole;
        }
    EXPECT_EQ(whole, 800);
}

} // namespace

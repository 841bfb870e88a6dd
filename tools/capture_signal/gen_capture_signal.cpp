// Writes the capture test signal (see CaptureSignal.h) to the path given, replacing the file as a
// whole: a reader never sees half a signal.
#include "CaptureSignal.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.wav>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path out(argv[1]);
    std::error_code ec;
    if (out.has_parent_path())
        std::filesystem::create_directories(out.parent_path(), ec);
    const std::filesystem::path partial = out.string() + ".partial";
    const std::vector<uint8_t> wav = vxsignal::captureSignalWav();
    {
        std::ofstream f(partial, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
        if (!f.flush()) {
            std::fprintf(stderr, "cannot write %s\n", partial.string().c_str());
            return 1;
        }
    }
    std::filesystem::rename(partial, out, ec);
    if (ec) {
        std::fprintf(stderr, "cannot write %s: %s\n", out.string().c_str(), ec.message().c_str());
        return 1;
    }
    return 0;
}

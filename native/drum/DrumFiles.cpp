#include "DrumFiles.h"

#include <algorithm>
#include <filesystem>

namespace vxdrum {

juce::File resolvePath(const juce::String& path)
{
    // getChildFile keeps an absolute path as it is and resolves a relative one.
    return juce::File::getCurrentWorkingDirectory().getChildFile(path);
}

std::unique_ptr<juce::InputStream> openFileStream(const juce::File& file)
{
    if (file == juce::File() || !file.existsAsFile())
        return nullptr;
    auto stream = std::make_unique<juce::FileInputStream>(file);
    if (!stream->openedOk())
        return nullptr;
    return stream;
}

juce::File fileInKit(const juce::File& directory, const juce::String& name)
{
    namespace fs = std::filesystem;
    const fs::path relative(name.toStdString());
    if (name.isEmpty() || relative.has_root_path())
        return {};
    for (const auto& part : relative)
        if (part == "..")
            return {};
    std::error_code ec;
    const fs::path folder = fs::canonical(fs::path(directory.getFullPathName().toStdString()), ec);
    if (ec)
        return {};
    // Symbolic links inside the folder are followed: where the name finally leads must still be
    // inside the folder.
    const fs::path target = fs::weakly_canonical(folder / relative, ec);
    if (ec)
        return {};
    const auto [end, at] = std::mismatch(folder.begin(), folder.end(), target.begin(), target.end());
    if (end != folder.end() || at == target.end())
        return {};
    return juce::File(juce::String::fromUTF8(target.c_str()));
}

} // namespace vxdrum

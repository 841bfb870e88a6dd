#include "DrumFiles.h"

namespace vxdrum {

juce::File resolvePath(const juce::String& path)
{
    // getChildFile keeps an absolute path as it is and resolves a relative one.
    return juce::File::getCurrentWorkingDirectory().getChildFile(path);
}

std::unique_ptr<juce::InputStream> openFileStream(const juce::File& file)
{
    if (!file.existsAsFile())
        return nullptr;
    auto stream = std::make_unique<juce::FileInputStream>(file);
    if (!stream->openedOk())
        return nullptr;
    return stream;
}

} // namespace vxdrum

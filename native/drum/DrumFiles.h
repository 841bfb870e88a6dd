#pragma once
// Files of the drum player: kit samples, "sounds.json" and grooves are named by the host.
#include <juce_core/juce_core.h>

#include <memory>

namespace vxdrum {

// A path as the host gives it: absolute, or taken from the process's current working folder.
juce::File resolvePath(const juce::String& path);
// An open stream on a regular file, or null when there is none or it cannot be opened.
std::unique_ptr<juce::InputStream> openFileStream(const juce::File& file);

} // namespace vxdrum

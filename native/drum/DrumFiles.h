#pragma once
// Files of the drum player: kit samples, "sounds.json" and grooves are named by the host.
#include <juce_core/juce_core.h>

#include <memory>

namespace vxdrum {

// A path as the host gives it: absolute, or taken from the process's current working folder.
juce::File resolvePath(const juce::String& path);
// An open stream on a regular file, or null when there is none or it cannot be opened.
std::unique_ptr<juce::InputStream> openFileStream(const juce::File& file);
// The file `name` names inside the kit folder `directory`, or an empty File when the name leaves
// the folder: an absolute path, a ".." part, or a symbolic link that leads outside it.
juce::File fileInKit(const juce::File& directory, const juce::String& name);

} // namespace vxdrum

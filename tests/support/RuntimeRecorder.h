#pragma once
// Stands in for the UI runtime: a data block with "RuntimePostObject" whose posts are deep
// copied and kept, as the app's runtime layer keeps them for its UI thread.
#include "VXRuntimeApi.h"

#include <chrono>
#include <cstdint>
#include <vector>

struct PostedMessage
{
    int64_t port = 0;
    std::vector<VXRuntimeObject> items; // copies; for kind 1 item 4 points at nothing any more
    std::vector<uint8_t> bytes; // kind 1: the record's bytes, copied before the buffer was freed
    int64_t kind() const { return items.empty() ? -1 : items[0].value.asInt32; }
};

namespace runtime_recorder {

// Builds a block of the given major version and hands it to InitRuntimeApiDL.
int64_t install(int32_t major = 2);
// The block itself, for tests that call InitRuntimeApiDL themselves.
const VXRuntimeApiData* block(int32_t major);
std::vector<PostedMessage> take();
size_t count();
bool waitFor(size_t count, std::chrono::milliseconds timeout = std::chrono::milliseconds(2000));
// While set, every post fails and nothing is kept.
void setPostsFail(bool fail);

} // namespace runtime_recorder

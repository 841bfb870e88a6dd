/*
 * Supplies a fake runtime entry table and keeps a copy of each message posted through it in one
 * list. A test installs a block, lets the code under test post, then waits for a count and takes
 * the messages. The list and the failure switch share one mutex, so posts may come from another
 * thread than the test's.
 */
#include "RuntimeRecorder.h"

#include "VXLibTools.h"

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace runtime_recorder {
namespace {

std::mutex gLock;
std::condition_variable gPosted;
std::vector<PostedMessage> gMessages;
bool gFail = false;

bool postObject(int64_t port, VXRuntimeObject* message)
{
    std::lock_guard<std::mutex> g(gLock);
    // A refused post leaves before the buffer below is touched, so it stays with the sender.
    if (gFail || message == nullptr || message->type != VXRuntimeObject::Array)
        return false;
    PostedMessage m;
    m.port = port;
    for (intptr_t i = 0; i < message->value.asArray.length; ++i)
        m.items.push_back(*message->value.asArray.values[i]);
    if (m.kind() == 1 && m.items.size() == 7) {
        // As the app does: copy the record's bytes, then free the buffer it now owns.
        auto* buffer = reinterpret_cast<uint8_t*>(static_cast<intptr_t>(m.items[4].value.asInt64));
        const int32_t n = m.items[5].value.asInt32;
        if (buffer != nullptr && n > 0)
            m.bytes.assign(buffer, buffer + n);
        std::free(buffer);
    }
    gMessages.push_back(std::move(m));
    gPosted.notify_all();
    return true;
}

const VXRuntimeApiEntry gEntries[] = {
    { "RuntimeOtherFunction", nullptr },
    { "RuntimePostObject", reinterpret_cast<void (*)()>(&postObject) },
    { nullptr, nullptr },
};
VXRuntimeApiData gBlocks[4] = {
    { 0, 0, gEntries },
    { 1, 0, gEntries },
    { 2, 7, gEntries },
    { 3, 0, gEntries },
};

} // namespace

const VXRuntimeApiData* block(int32_t major)
{
    // A major outside 0 to 3 falls back to block 0: block(7) gives major 0, block(2) gives major
    // 2.
    return &gBlocks[major < 0 || major > 3 ? 0 : major];
}

int64_t install(int32_t major)
{
    return InitRuntimeApiDL(const_cast<VXRuntimeApiData*>(block(major)));
}

std::vector<PostedMessage> take()
{
    std::lock_guard<std::mutex> g(gLock);
    std::vector<PostedMessage> out;
    // The swap empties the list, so the next take() returns only later messages.
    out.swap(gMessages);
    return out;
}

size_t count()
{
    std::lock_guard<std::mutex> g(gLock);
    return gMessages.size();
}

bool waitFor(size_t n, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> g(gLock);
    // Messages already kept count at once, but those removed by take() no longer do.
    return gPosted.wait_for(g, timeout, [&] { return gMessages.size() >= n; });
}

void setPostsFail(bool fail)
{
    std::lock_guard<std::mutex> g(gLock);
    gFail = fail;
}

} // namespace runtime_recorder

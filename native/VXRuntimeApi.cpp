/*
 * Looks up one function by name in a data block handed over by the runtime and keeps its pointer
 * in an atomic, which post reads on each call. Until init has found that name, post returns false
 * without building a message.
 */
#include "VXRuntimeApi.h"

#include "VFileLog.h"

#include <atomic>
#include <cstring>

namespace vxruntime {
namespace {
std::atomic<VXRuntimePostObjectFn> gPost { nullptr };
}

int64_t init(const void* block)
{
    VFileLog::log("InitRuntimeApiDL: initialising the runtime bridge");
    const auto* data = static_cast<const VXRuntimeApiData*>(block);
    if (data == nullptr || data->major != kMajorVersion) {
        gPost.store(nullptr);
        return -1;
    }
    VXRuntimePostObjectFn post = nullptr;
    for (const VXRuntimeApiEntry* e = data->functions; e != nullptr && e->name != nullptr; ++e) {
        if (std::strcmp(e->name, "RuntimePostObject") == 0)
            post = reinterpret_cast<VXRuntimePostObjectFn>(e->function);
    }
    gPost.store(post);
    return 0;
}

bool post(int64_t port, const std::vector<VXRuntimeObject>& items)
{
    const VXRuntimePostObjectFn fn = gPost.load();
    if (fn == nullptr)
        return false;
    // The message needs pointers to non-const objects, so the items are copied and the array
    // points at the copies, which stay alive until fn returns.
    std::vector<VXRuntimeObject> copies = items;
    std::vector<VXRuntimeObject*> pointers;
    pointers.reserve(copies.size());
    for (auto& c : copies)
        pointers.push_back(&c);
    VXRuntimeObject message {};
    message.type = VXRuntimeObject::Array;
    message.value.asArray.length = static_cast<intptr_t>(pointers.size());
    message.value.asArray.values = pointers.data();
    return fn(port, &message);
}

} // namespace vxruntime

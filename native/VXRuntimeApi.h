#pragma once
#include <cstdint>
#include <vector>

// The UI runtime's native messaging, as published by the runtime: a data block of named
// functions handed to InitRuntimeApiDL, and tagged values posted to an int64 port.

struct VXRuntimeObject
{
    enum Type : int32_t { Int32 = 2, Int64 = 3, Array = 6 };
    int32_t type;
    union {
        int32_t asInt32;
        int64_t asInt64;
        struct
        {
            intptr_t length;
            VXRuntimeObject** values;
        } asArray;
    } value;
};

struct VXRuntimeApiEntry
{
    const char* name;
    void (*function)();
};

struct VXRuntimeApiData
{
    int32_t major;
    int32_t minor;
    const VXRuntimeApiEntry* functions; // ended by an entry whose name is null
};

using VXRuntimePostObjectFn = bool (*)(int64_t port, VXRuntimeObject* message);

namespace vxruntime {

constexpr int32_t kMajorVersion = 2;

// 0, or -1 when the block is missing or its major version is not 2 (nothing resolved then).
int64_t init(const void* block);
// Posts the items as one array message. False when no post function is known or it failed.
bool post(int64_t port, const std::vector<VXRuntimeObject>& items);

inline VXRuntimeObject int32Item(int32_t v)
{
    VXRuntimeObject o {};
    o.type = VXRuntimeObject::Int32;
    o.value.asInt32 = v;
    return o;
}
inline VXRuntimeObject int64Item(int64_t v)
{
    VXRuntimeObject o {};
    o.type = VXRuntimeObject::Int64;
    o.value.asInt64 = v;
    return o;
}

} // namespace vxruntime

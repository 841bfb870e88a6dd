// The UI runtime's native messaging interface, as the native library sees it.
//
// The library is handed one API data block (InitRuntimeApiDL) and finds the functions it needs in
// it by name; with RuntimePostObject it posts a RuntimeObject to a port number from any thread.
// The app is the runtime here: it builds the block itself (runtime_ports.h) and delivers every
// posted object on its UI thread. The layout below is the runtime's published one and must not
// change: the library builds these structures and reads this block.
#pragma once

#include <cstdint>

extern "C" {

// Type codes of a RuntimeObject. Only these three travel between the library and the app.
enum RuntimeObjectType : int32_t {
    RuntimeObject_kInt32 = 2, // value.asInt32
    RuntimeObject_kInt64 = 3, // value.asInt64
    RuntimeObject_kArray = 6, // value.asArray: item count and an array of item pointers
};

struct RuntimeObject {
    int32_t type;
    union {
        int32_t asInt32;
        int64_t asInt64;
        struct {
            int64_t length;
            RuntimeObject** values;
        } asArray;
    } value;
};

// Posts `message` to the port; the runtime copies what it needs before returning, so the caller
// may free the message (not what integers in it point at) at once. False when nothing was queued.
typedef bool (*RuntimePostObjectFunction)(int64_t port, RuntimeObject* message);

struct RuntimeApiEntry {
    const char* name;        // null ends the table
    void (*function)(void);  // cast to the named function's own type before calling
};

struct RuntimeApiData {
    int32_t major; // 2
    int32_t minor;
    const RuntimeApiEntry* functions;
};

} // extern "C"

inline constexpr int32_t kRuntimeApiMajorVersion = 2;
inline constexpr int32_t kRuntimeApiMinorVersion = 0;

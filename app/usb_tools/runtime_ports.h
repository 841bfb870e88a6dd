// The app's side of the native messaging: receive ports on the UI thread and the runtime API data
// block whose "RuntimePostObject" feeds them.
//
// The library posts from whatever thread an event arises on (MIDI input, its message thread, the
// UI thread inside a call). A post copies the object at once, because the poster frees it when the
// post returns, and queues the copy for the port; the UI thread's event loop then hands each copy
// to the port's handler, one call per post, in posting order, and after each call delivers what
// the handler fired on the event bus, so the notice of one message is handled before the next
// message. Nothing of the app runs on the library's threads.
#pragma once

#include "usb_tools/runtime_api.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// One posted object, owned by the app. Integers of both widths are held as 64-bit values.
struct RuntimeValue {
    int32_t type = 0;
    int64_t integer = 0;
    std::vector<RuntimeValue> items;

    bool isInteger() const { return type == RuntimeObject_kInt32 || type == RuntimeObject_kInt64; }
    bool isArray() const { return type == RuntimeObject_kArray; }
};

// Deepest nesting a post may have; the library posts flat arrays, so anything deeper is garbage
// and must not run the copy off the stack.
inline constexpr int kRuntimeMaxNesting = 8;

// Copies `object` and everything it points at. False (and `out` unspecified) for a null object or
// item, a type other than int32, int64 or array, a negative item count, or nesting deeper than
// kRuntimeMaxNesting.
bool runtimeCopyObject(const RuntimeObject* object, RuntimeValue& out);

// The block for InitRuntimeApiDL: major version 2, one entry "RuntimePostObject", then the null
// name that ends the table. It lives for the whole process.
const RuntimeApiData* runtimeApiData();

// A port the library can post to. Opened on the UI thread (the thread of the application object,
// which must exist); closed by close() or the destructor. Port numbers are never 0 and never
// reused, so a post for a closed port can never reach a newer one.
class RuntimeReceivePort {
public:
    using Handler = std::function<void(const RuntimeValue&)>;

    RuntimeReceivePort();
    ~RuntimeReceivePort();
    RuntimeReceivePort(const RuntimeReceivePort&) = delete;
    RuntimeReceivePort& operator=(const RuntimeReceivePort&) = delete;

    int64_t nativePort() const { return _port; }
    bool isOpen() const;

    // Each delivered message becomes one call of `handler` on the UI thread. Messages posted before
    // a handler is set wait for it. `undelivered` receives, at close, every message still queued,
    // so that whatever a message hands over (a native buffer) is not lost with it.
    void listen(Handler handler, Handler undelivered = {});

    // Stops delivery; later posts to this port fail. Safe to call from inside the handler and
    // more than once.
    void close();

private:
    int64_t _port = 0;
};

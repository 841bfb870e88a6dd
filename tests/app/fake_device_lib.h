// A stand-in for the library's exports, defined in the test program itself. The program exports
// its own symbols, so the app binds these by name exactly as it binds the real library's.
// getNormalWav is left out on purpose: a missing export must fail alone.
#pragma once

#include "usb_tools/lib_tools.h"
#include "usb_tools/runtime_api.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct FakeSent {
    void* device;
    uint32_t address;
    std::vector<uint8_t> bytes;
    int32_t kind;
};

// What the stand-in saw and what it will answer.
struct FakeLib {
    int initCalls = 0;
    const RuntimeApiData* block = nullptr;
    RuntimePostObjectFunction post = nullptr;

    std::map<std::string, std::vector<int32_t>> inputs, outputs; // filter -> indices reported
    std::vector<std::string> scanFilters;

    void* nextHandle = reinterpret_cast<void*>(0x1234);
    int connectCalls = 0;
    int32_t connectIn = -1, connectOut = -1;
    std::string productId;
    VXReceiveCallback receive = nullptr;
    VXStateCallback state = nullptr;
    VXSentCallback sent = nullptr;
    VXProcessCallback process = nullptr;
    std::vector<std::pair<void*, int64_t>> registered;

    bool present = true; // what checkDeviceConnecting answers for a non-null handle
    std::vector<void*> checked, disconnected;
    std::vector<FakeSent> sentMessages;
    int32_t nextSequence = 0;
    int32_t refuseSendsWith = 0; // a negative code: sendMidiMessage refuses every message with it

    std::vector<int32_t> bootArgs;
    std::string lastPath;
    int32_t updateResult = 0; // what deviceStartUpdate answers
    int32_t bootResult = -4;  // what deviceStartBoot answers (-4: the file was taken)

    // Back to an empty port list and a fresh device; the runtime block stays bound.
    void resetDevice();
};

extern FakeLib fake;

// Builds NativeMessage arrays in the library's layout; the objects live as long as the builder.
class MessageBuilder {
public:
    RuntimeObject* int32(int32_t v);
    RuntimeObject* int64(int64_t v);
    RuntimeObject* array(std::vector<RuntimeObject*> items);
    RuntimeObject* state(void* device, int32_t state);
    // Hands over a C-heap copy of the bytes, as the library does.
    RuntimeObject* receive(void* device, uint32_t address, const std::vector<uint8_t>& bytes, int32_t type = 0);
    RuntimeObject* process(void* device, int32_t phase, int32_t done, int32_t total, int32_t source);

private:
    RuntimeObject& make();
    std::vector<std::unique_ptr<RuntimeObject>> _objects;
    std::vector<std::unique_ptr<std::vector<RuntimeObject*>>> _arrays;
};

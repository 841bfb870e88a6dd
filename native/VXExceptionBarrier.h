#pragma once
// No C++ exception may leave the library: the app calls the exports through C function
// pointers, and a library thread (MIDI input, message thread, conversion) ends the whole process
// when one escapes. Every export body, and every callback the library's own threads run, goes
// through this barrier: whatever is thrown is caught, logged with the entry point's name, and
// the entry point returns its documented failure value.
//
//   VX_EXPORT int32_t sendMidiMessage(void* device, ...)
//   {
//       return vxExceptionBarrier("sendMidiMessage", -1, [&]() -> int32_t { ... });
//   }
//   VX_EXPORT void registerSendPort(void* device, int64_t port)
//   {
//       vxExceptionBarrier("registerSendPort", [&] { ... });
//   }
#include <exception>
#include <type_traits>
#include <utility>

namespace vxbarrier {
// Writes "<where>: exception caught at the library's border: <what>" to the file log; never throws.
void logCaught(const char* where, const char* what) noexcept;
// How many exceptions the barrier has caught since the process started (for tests).
long caughtCount() noexcept;
} // namespace vxbarrier

// Runs body() and returns its result, or `failure` when it throws.
template <typename Body>
std::invoke_result_t<Body&> vxExceptionBarrier(const char* where, std::invoke_result_t<Body&> failure, Body&& body) noexcept
{
    try {
        return body();
    } catch (const std::exception& e) {
        vxbarrier::logCaught(where, e.what());
    } catch (...) {
        vxbarrier::logCaught(where, "an exception of unknown type");
    }
    return failure;
}

// The same for a body without a result.
template <typename Body, typename = std::enable_if_t<std::is_void_v<std::invoke_result_t<Body&>>>>
void vxExceptionBarrier(const char* where, Body&& body) noexcept
{
    try {
        body();
    } catch (const std::exception& e) {
        vxbarrier::logCaught(where, e.what());
    } catch (...) {
        vxbarrier::logCaught(where, "an exception of unknown type");
    }
}

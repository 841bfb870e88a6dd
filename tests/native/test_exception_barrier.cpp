// No C++ exception crosses the C interface: an export whose work throws logs it and returns its
// failure value. The faults come through the MIDI seam, which the exports reach on every call.
#include "DeviceRig.h"
#include "VXExceptionBarrier.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <set>
#include <stdexcept>
#include <string>

namespace {

// Loopback ports that throw from the operations named in `failing`.
class ThrowingPorts : public MidiPorts
{
public:
    // The loopback is shared with the test, which attaches the emulated processor to it directly.
    // Only the library's side passes through the throwing wrapper.
    explicit ThrowingPorts(std::shared_ptr<LoopbackMidiPorts> inner) : _inner(std::move(inner)) {}
    // Looked up on every call, so a test can connect with the set empty and fill it afterwards.
    std::set<std::string> failing;

    std::vector<MidiPortInfo> inputs() override
    {
        maybeThrow("inputs");
        return _inner->inputs();
    }
    std::vector<MidiPortInfo> outputs() override
    {
        maybeThrow("outputs");
        return _inner->outputs();
    }
    std::unique_ptr<MidiInputPort> openInput(const std::string& id, MidiInputHandler handler) override
    {
        maybeThrow("openInput");
        return _inner->openInput(id, std::move(handler));
    }
    std::unique_ptr<MidiOutputPort> openOutput(const std::string& id) override
    {
        maybeThrow("openOutput");
        auto out = _inner->openOutput(id);
        // A port the loopback could not open stays null instead of being wrapped, so callers see
        // the same result as without the wrapper.
        return out ? std::make_unique<Output>(*this, std::move(out)) : nullptr;
    }

private:
    // Wraps an opened port so that its sends can fail later. It keeps a reference to the ports
    // object that made it, which must outlive it.
    class Output : public MidiOutputPort
    {
    public:
        Output(ThrowingPorts& owner, std::unique_ptr<MidiOutputPort> inner) : _owner(owner), _inner(std::move(inner)) {}
        std::string name() const override { return _inner->name(); }
        std::string identifier() const override { return _inner->identifier(); }
        bool send(const uint8_t* data, size_t size) override
        {
            // Asks the owner at the time of the send, so a fault set after the port was opened
            // still takes effect.
            _owner.maybeThrow("send");
            return _inner->send(data, size);
        }

    private:
        ThrowingPorts& _owner;
        std::unique_ptr<MidiOutputPort> _inner;
    };

    void maybeThrow(const std::string& what)
    {
        if (failing.count(what) == 0)
            return;
        // Two unrelated exception types go through the exports: bad_alloc is not a runtime_error,
        // so a barrier that caught only the latter would let sends through.
        if (what == "send")
            throw std::bad_alloc();
        throw std::runtime_error("port failure in " + what);
    }
    std::shared_ptr<LoopbackMidiPorts> _inner;
};

// The count is compared as a difference because it may already hold exceptions from earlier tests.
// The plain return of 7 adds nothing; the runtime_error, the thrown int and the bad_alloc add one
// each, which makes 3.
TEST(ExceptionBarrier, PassesResultsThroughAndTurnsExceptionsIntoTheFailureValue)
{
    const long before = vxbarrier::caughtCount();
    EXPECT_EQ(vxExceptionBarrier("x", -1, [] { return 7; }), 7);
    EXPECT_EQ(vxExceptionBarrier("x", -1, []() -> int { throw std::runtime_error("boom"); }), -1);
    // An int is not a std::exception, so this passes only if the barrier catches every type. The
    // cast gives the failure value the same pointer type as the lambda's result.
    EXPECT_EQ(vxExceptionBarrier("x", static_cast<const char*>(nullptr), []() -> const char* { throw 42; }), nullptr);
    bool ran = false;
    // The form without a failure value has no result to check, so the flag shows that the work ran
    // up to its throw.
    vxExceptionBarrier("x", [&] {
        ran = true;
        throw std::bad_alloc();
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(vxbarrier::caughtCount() - before, 3);
}

struct ExportCase
{
    const char* what;
    std::set<std::string> failing;
    // Calls the export with a connected device and checks its result.
    std::function<void(void* device)> call;
};

class ExportsUnderFault : public ::testing::TestWithParam<ExportCase> {};

// The order matters: the ports are installed before connecting, the faults are set only once a
// device is connected, and the count is read in between. Whatever is counted then belongs to the
// export under test.
TEST_P(ExportsUnderFault, ReturnTheirFailureValue)
{
    const auto& c = GetParam();
    auto loopback = std::make_shared<LoopbackMidiPorts>();
    auto ports = std::make_shared<ThrowingPorts>(loopback);
    VXMIDIManager::installForTesting(ports, std::make_shared<VirtualClock>());
    runtime_recorder::install();
    emu::EmulatedProcessor proc(*loopback);
    void* d = connectDevice(0, 0, "97", &DeviceRig::onReceive, &DeviceRig::onState, &DeviceRig::onSent);
    ASSERT_NE(d, nullptr);
    const long before = vxbarrier::caughtCount();
    ports->failing = c.failing;
    c.call(d);
    // Exactly one: zero would mean the fault never reached the barrier, and two that the export
    // failed more than once on the way.
    EXPECT_EQ(vxbarrier::caughtCount() - before, 1) << c.what;
    // Cleared before the ports are taken down, so that nothing done during the teardown can throw.
    ports->failing.clear();
    VXMIDIManager::installForTesting(nullptr, nullptr);
    runtime_recorder::take();
}

INSTANTIATE_TEST_SUITE_P(Native, ExportsUnderFault,
    ::testing::Values(
        ExportCase { "scan inputs", { "inputs" },
            [](void*) {
                // The callback is a lambda without captures, so it can reach only a static. The
                // value outlives the call and has to be reset before each run.
                static bool called;
                called = false;
                scanInDevice("Oriska", [](const int32_t*, int32_t) { called = true; });
                EXPECT_FALSE(called);
            } },
        ExportCase { "scan outputs", { "outputs" }, [](void*) { scanOutDevice("Oriska", nullptr); } },
        ExportCase { "connect", { "inputs" },
            [](void*) { EXPECT_EQ(connectDevice(0, 0, "97", nullptr, nullptr, nullptr), nullptr); } },
        ExportCase { "connect while opening", { "openOutput" },
            [](void*) { EXPECT_EQ(connectDevice(0, 0, "97", nullptr, nullptr, nullptr), nullptr); } },
        ExportCase { "link check", { "outputs" }, [](void* d) { EXPECT_FALSE(checkDeviceConnecting(d)); } },
        ExportCase { "probe", { "send" }, [](void* d) { EXPECT_EQ(sendMidiMessage(d, 0x3800, nullptr, 0, 18), -1); } },
        ExportCase { "queue tick", { "send" },
            [](void* d) {
                // Accepting the message succeeds even though sending would throw. The one
                // exception counted comes with the timer tick, which has no return value to check.
                ASSERT_EQ(sendMidiMessage(d, 0x90000, nullptr, 0, 17), 0);
                timerCallback(d, 0);
            } }),
    [](const auto& info) {
        // GoogleTest allows only letters, digits and underscores in parameter names, so "scan
        // inputs" becomes "scan_inputs".
        std::string name = info.param.what;
        for (auto& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

} // namespace

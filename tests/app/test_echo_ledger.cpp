// The ledger of writes waiting for their echo: which message of the processor is the late echo of
// a write that a newer write to the same address overtook.
#include "usb_tools/VXEchoLedger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Clock = VXEchoLedger::Clock;

// One event of a case: a write of ours ('w') or a message of the processor ('m'), at a time in ms.
struct Event {
    // The loop tests for 'w' alone, so an event with another kind runs as a message and has its
    // answer checked.
    char kind;
    uint32_t address;
    VXByteList bytes;
    // Counted from the start of the case, not from the event before, so 3100 means 3.1 seconds
    // after the first instant. Events that leave it out share one instant, and then only their
    // order in the list makes one write newer than another.
    int atMs = 0;
    // Read for messages only; on a write it stays false and has no effect.
    bool stale = false; // for a message: what the ledger must say
};

// The events form one history on one ledger, so the answer for a message depends on all the
// entries before it, earlier messages included. Inserting or moving an entry can change what the
// later ones must expect.
struct LedgerCase {
    const char* what;
    std::vector<Event> events;
};

class EchoLedger : public ::testing::TestWithParam<LedgerCase> {};

// Each case gets its own ledger, so no write or echo leaks into the next one. The case's text and
// the event's index go into the failure output, because all cases share this one body.
TEST_P(EchoLedger, TellsLateEchoesFromTheNewestEchoAndFromTheProcessorsOwnReports)
{
    VXEchoLedger ledger;
    // The clock is read once and every later time is computed from it. The ledger takes the time
    // as an argument, so limits of seconds are tested without sleeping and a slow machine can't
    // change a result.
    const Clock::time_point start = Clock::now();
    for (size_t i = 0; i < GetParam().events.size(); ++i) {
        const Event& e = GetParam().events[i];
        const auto at = start + std::chrono::milliseconds(e.atMs);
        // Asking is also telling: isStaleEcho() remembers that an echo arrived. After writes 1 and
        // 2, the message 1 is taken if it comes first, but is stale right after the message 2. So
        // the query runs once per message, in list order.
        if (e.kind == 'w')
            ledger.wrote(e.address, e.bytes, at);
        else
            EXPECT_EQ(ledger.isStaleEcho(e.address, e.bytes, at), e.stale) << GetParam().what << ", event " << i;
    }
}

// kItem and kEq stand for unrelated addresses. kScene and kReset are the ones whose messages must
// never be stale in these cases, even behind a newer echo. kModel and kStates differ as addresses,
// yet a newer write to one overtakes an older write to the other.
constexpr uint32_t kEq = 0x30002, kScene = 0x3000001, kChain = 0x1040001, kItem = 0x10001, kReset = 0x5000006,
                   kParam = 0x1040003, kModel = 0x1040002, kStates = 0x1090004;

// Two limits meet here: three seconds after the write, and a quarter second after the first newer
// echo. With the echo of 3 at 100 ms, the 2 at 340 comes 240 ms later and is stale, while the 1 at
// 360 comes 260 ms later and is taken. Where 0 echoes at 50 and again at 250, the 2 at 320 is
// taken: 270 ms have passed since the first echo, though only 70 since the second.
INSTANTIATE_TEST_SUITE_P(
    Ledger, EchoLedger,
    ::testing::Values(
        LedgerCase{"echoes in order: each is taken",
                   {{'w', kEq, {5, 0, 0, 0, 1}}, {'w', kEq, {5, 0, 0, 0, 2}},
                    {'m', kEq, {5, 0, 0, 0, 1}, 0, false}, {'m', kEq, {5, 0, 0, 0, 2}, 0, false}}},
        LedgerCase{"echoes reordered: the newest first, the older one after it is stale",
                   {{'w', kEq, {5, 0, 0, 0, 1}}, {'w', kEq, {5, 0, 0, 0, 2}},
                    {'m', kEq, {5, 0, 0, 0, 2}, 0, false}, {'m', kEq, {5, 0, 0, 0, 1}, 0, true}}},
        LedgerCase{"a single write's echo, then the same bytes once more: the processor's own report",
                   {{'w', kItem, {3}}, {'m', kItem, {3}, 0, false}, {'m', kItem, {3}, 0, false}}},
        LedgerCase{"a report that repeats no write of ours",
                   {{'w', kItem, {3}}, {'m', kItem, {4}, 0, false}, {'m', kItem, {3}, 0, false}}},
        LedgerCase{"another address is no newer write",
                   {{'w', kItem, {3}}, {'w', kEq, {1}}, {'m', kEq, {1}, 0, false}, {'m', kItem, {3}, 0, false}}},
        LedgerCase{"a value written twice: the newest write that matches is the echo, and the older one of "
                   "that value waits no more (a repeat of it says what the editor holds)",
                   {{'w', kItem, {5}}, {'w', kItem, {7}}, {'w', kItem, {5}},
                    {'m', kItem, {5}, 0, false}, {'m', kItem, {7}, 0, true}, {'m', kItem, {5}, 0, false}}},
        LedgerCase{"a report with zero bytes after the written ones repeats the write",
                   {{'w', kItem, {3}}, {'w', kItem, {4}},
                    {'m', kItem, {4, 0, 0, 0}, 0, false}, {'m', kItem, {3, 0, 0, 0}, 0, true}}},
        LedgerCase{"trailing bytes that are not zero are another message",
                   {{'w', kItem, {3}}, {'w', kItem, {4}}, {'m', kItem, {4}, 0, false}, {'m', kItem, {3, 0, 1, 0}, 0, false}}},
        LedgerCase{"a write whose echo never came stops waiting after three seconds",
                   {{'w', kItem, {1}, 0}, {'w', kItem, {2}, 0}, {'m', kItem, {2}, 10, false},
                    {'m', kItem, {1}, 3100, false}}},
        LedgerCase{"a lost newest echo: the older echo is taken",
                   {{'w', kItem, {1}, 0}, {'w', kItem, {2}, 10}, {'m', kItem, {1}, 50, false}}},
        LedgerCase{"the scene is not followed: its echo tells in which scene the processor applies what follows",
                   {{'w', kScene, {3}}, {'w', kScene, {4}},
                    {'m', kScene, {4, 0, 0, 0}, 0, false}, {'m', kScene, {3, 0, 0, 0}, 0, false}}},
        LedgerCase{"a write the send queue replaced never echoes: its value reported later is the processor's own",
                   {{'w', kItem, {1}, 0}, {'w', kItem, {0}, 0}, {'m', kItem, {0}, 40, false},
                    {'m', kItem, {1}, 400, false}, {'m', kItem, {1}, 450, false}}},
        LedgerCase{"a late echo right behind the newer one is stale up to a quarter second after it",
                   {{'w', kItem, {1}, 0}, {'w', kItem, {2}, 0}, {'w', kItem, {3}, 0}, {'m', kItem, {3}, 100, false},
                    {'m', kItem, {2}, 340, true}, {'m', kItem, {1}, 360, false}}},
        LedgerCase{"two chain orders echoed out of order: the older order after the newer is stale",
                   {{'w', kChain, {0, 1, 2, 3}}, {'w', kChain, {0, 2, 1, 3}},
                    {'m', kChain, {0, 2, 1, 3}, 10, false}, {'m', kChain, {0, 1, 2, 3}, 60, true}}},
        LedgerCase{"the same value written twice echoes once (the queue replaced one): the value read next is taken",
                   {{'w', kItem, {1}, 0}, {'w', kItem, {1}, 0}, {'m', kItem, {1}, 40, false},
                    {'m', kItem, {1}, 100, false}}},
        LedgerCase{"the wait for a late echo runs from the first newer echo, not the latest",
                   {{'w', kItem, {2}, 0}, {'w', kItem, {0}, 0}, {'m', kItem, {0}, 50, false},
                    {'w', kItem, {0}, 200}, {'m', kItem, {0}, 250, false},
                    {'m', kItem, {2}, 320, false}}},
        LedgerCase{"an answer that looks like a write (a reset's result) is not followed",
                   {{'w', kReset, {0, 0, 0, 0}}, {'w', kReset, {1, 0, 0, 0}}, {'w', kReset, {2, 0, 0, 0}},
                    {'m', kReset, {2, 0, 0, 0}, 0, false}, {'m', kReset, {1, 0, 0, 0}, 0, false}}},
        LedgerCase{"a parameter value of the current patch",
                   {{'w', kParam, {3, 0, 1, 0, 0, 0, 0x20, 0x41}}, {'w', kParam, {3, 0, 1, 0, 0, 0, 0x30, 0x41}},
                    {'m', kParam, {3, 0, 1, 0, 0, 0, 0x30, 0x41}, 0, false},
                    {'m', kParam, {3, 0, 1, 0, 0, 0, 0x20, 0x41}, 0, true}}},
        // Both set a slot's state: the scene's states with slot 1 off, then a new model in slot 1
        // (which the processor switches on).
        LedgerCase{"a scene's states overtaken by a new model's echo",
                   {{'w', kStates, {2, 1, 0, 1}}, {'w', kModel, {1, 0, 11, 0, 1, 0, 0, 0x0E}},
                    {'m', kModel, {1, 0, 11, 0, 1, 0, 0, 0x0E}, 0, false}, {'m', kStates, {2, 1, 0, 1}, 0, true}}},
        LedgerCase{"a new model overtaken by a scene's states",
                   {{'w', kModel, {1, 0, 11, 0, 1, 0, 0, 0x0E}}, {'w', kStates, {2, 1, 0, 1}},
                    {'m', kStates, {2, 1, 0, 1}, 0, false}, {'m', kModel, {1, 0, 11, 0, 1, 0, 0, 0x0E}, 0, true}}},
        LedgerCase{"a model and the states in order: each is taken",
                   {{'w', kStates, {2, 1, 0, 1}}, {'w', kModel, {1, 0, 11, 0, 1, 0, 0, 0x0E}},
                    {'m', kStates, {2, 1, 0, 1}, 0, false}, {'m', kModel, {1, 0, 11, 0, 1, 0, 0, 0x0E}, 0, false}}}));

TEST(EchoLedgerState, NothingWaitsAfterTheProcessorWentAwayOrLongAfter)
{
    VXEchoLedger ledger;
    const auto t0 = Clock::now();
    // The byte wraps after 255, so the values 0 to 231 are written four times and the rest three
    // times. The count of 1000 shows that equal writes are held one by one and that no smaller cap
    // applies.
    for (int i = 0; i < 1000; ++i)
        ledger.wrote(kItem, {uint8_t(i)}, t0);
    EXPECT_EQ(ledger.waiting(), 1000u);
    // This write goes to another address, yet the thousand older ones leave: expiry covers the
    // whole ledger, not just the address being written. Four seconds is past the three-second
    // limit, so only the new write remains.
    ledger.wrote(kEq, {1}, t0 + std::chrono::seconds(4)); // the old ones expire
    EXPECT_EQ(ledger.waiting(), 1u);
    ledger.clear();
    EXPECT_EQ(ledger.waiting(), 0u);
    // With nothing held, the bytes match no write and count as the processor's own report.
    EXPECT_FALSE(ledger.isStaleEcho(kEq, {1}, t0 + std::chrono::seconds(4)));
}

} // namespace

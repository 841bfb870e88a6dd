/*
 * Pins down when, where and to whom an EventBus delivers. Firing only queues an event; handlers
 * run later, when the event loop turns or deliverPending() is called, so the tests subscribe,
 * fire, drain and then compare a log or a counter. The order of delivery, the run-time type
 * filter, the lifetime of subscription handles, throwing handlers and firing from another thread
 * are each checked this way. The last test uses the bus owned by an app model instead of the
 * fixture's.
 */
#include "support/QtTestHelpers.h"
#include "thirdTools/EventBus/global_event_bus.h"
#include "thirdTools/EventBus/vx_events.h"
#include "model/VXAppModel.h"
#include "usb_tools/VXReplyRouter.h"

#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

class EventBusTest : public ::testing::Test {
protected:
    // Looks through the pointer at each call, so a handler or test that calls it after _bus was
    // replaced gets the new bus. A reference kept across the replacement would dangle.
    EventBus& bus() { return *_bus; }
    std::unique_ptr<EventBus> _bus = std::make_unique<EventBus>();
};

// Turns an event into short text so that a whole delivery order can be compared as one list. The
// casts look at the run-time type, so a subtype of a notice is described as a notice with its
// address.
std::string describe(const VXBusEvent& e)
{
    if (auto n = dynamic_cast<const VXMessageNoticeEvent*>(&e))
        return "notice:" + std::to_string(n->address);
    if (auto t = dynamic_cast<const TextEvent*>(&e))
        return "text:" + t->text.toStdString();
    if (dynamic_cast<const VXMessageProcessEvent*>(&e))
        return "process";
    return "other";
}

// A subtype with a fixed address, used to show that a subscription to the base type receives
// derived events too.
struct SpecialNotice : VXMessageNoticeEvent {
    SpecialNotice() : VXMessageNoticeEvent(7) {}
};

} // namespace

TEST_F(EventBusTest, DeliversAfterTheFiringCodeReturnsNeverInsideFire)
{
    std::vector<std::string> log;
    // The handle has to be kept in a variable: the subscription ends when the handle is destroyed,
    // and a discarded one would end before the fire.
    auto sub = bus().subscribe<VXMessageNoticeEvent>([&](const VXMessageNoticeEvent& e) {
        log.push_back("handler:" + std::to_string(e.address));
    });
    VXMessageNoticeEvent notice(0x1040003);
    notice.data = {1, 2, 3};
    bus().fire(notice);
    log.push_back("after fire");
    // Nothing has run the event loop yet, so the handler can't have logged. The drain below lets
    // it run, and it logs 0x1040003 in decimal, 17039363.
    ASSERT_EQ(log, std::vector<std::string>{"after fire"});
    vxtest::drainPosted();
    EXPECT_EQ(log, (std::vector<std::string>{"after fire", "handler:17039363"}));
}

TEST_F(EventBusTest, SubscriptionMadeAfterFiresReceivesNeither)
{
    bus().fire(VXMessageNoticeEvent(1));
    bus().fire(TextEvent("ChangePatch"));
    int count = 0;
    // Both events were fired but not yet drained when this subscription is made. The count of 0
    // shows that an event goes only to subscriptions that existed when it was fired.
    auto sub = bus().subscribeAll([&](const VXBusEvent&) { ++count; });
    vxtest::drainPosted();
    EXPECT_EQ(count, 0);
    bus().fire(TextEvent("slotTime"));
    vxtest::drainPosted();
    EXPECT_EQ(count, 1);
}

TEST_F(EventBusTest, DeliveriesInterleaveObjectByObjectInSubscriptionOrder)
{
    std::vector<std::string> log;
    auto a = bus().subscribeAll([&](const VXBusEvent& e) { log.push_back("a " + describe(e)); });
    auto b = bus().subscribeAll([&](const VXBusEvent& e) { log.push_back("b " + describe(e)); });
    bus().fire(VXMessageNoticeEvent(1));
    bus().fire(VXMessageNoticeEvent(2));
    vxtest::drainPosted();
    // The first notice reaches both subscriptions before the second reaches either. Delivery that
    // served one subscription completely before the next would log both "a" lines first.
    EXPECT_EQ(log, (std::vector<std::string>{"a notice:1", "b notice:1", "a notice:2", "b notice:2"}));
}

TEST_F(EventBusTest, EventFiredByAHandlerComesAfterTheCurrentOneReachedEverySubscription)
{
    std::vector<std::string> log;
    auto a = bus().subscribeAll([&](const VXBusEvent& e) {
        log.push_back("a " + describe(e));
        // The condition ends the chain: without it the text event would make this handler fire
        // another text event, and so on without end.
        if (describe(e) == "notice:1")
            bus().fire(TextEvent("SavePatchRefresh"));
        log.push_back("a done");
    });
    auto b = bus().subscribeAll([&](const VXBusEvent& e) { log.push_back("b " + describe(e)); });
    bus().fire(VXMessageNoticeEvent(1));
    vxtest::drainPosted();
    // "a done" comes before the text event reaches anyone, so a fire inside a handler doesn't
    // nest. It is queued behind the current event, which b still gets first.
    EXPECT_EQ(log, (std::vector<std::string>{"a notice:1", "a done", "b notice:1", "a text:SavePatchRefresh",
                                             "a done", "b text:SavePatchRefresh"}));
}

TEST_F(EventBusTest, TypedSubscriptionsFilterByRunTimeTypeIncludingSubtypes)
{
    std::vector<std::string> notices;
    std::vector<std::string> texts;
    std::vector<std::string> all;
    auto n = bus().subscribe<VXMessageNoticeEvent>(
        [&](const VXMessageNoticeEvent& e) { notices.push_back(describe(e)); });
    auto t = bus().subscribe<TextEvent>([&](const TextEvent& e) { texts.push_back(e.text.toStdString()); });
    auto any = bus().subscribeAll([&](const VXBusEvent& e) { all.push_back(describe(e)); });

    VXMessageProcessEvent progress;
    progress.source = 2;
    bus().fire(progress);
    bus().fire(TextEvent("ChangePatch"));
    // The only one of the four events that the notice subscription accepts. The progress event is
    // no notice, so it shows up only in the list of the catch-all subscription.
    bus().fire(SpecialNotice());
    bus().fire(VXloadJsonFinishEvent());
    vxtest::drainPosted();

    EXPECT_EQ(notices, std::vector<std::string>{"notice:7"});
    EXPECT_EQ(texts, std::vector<std::string>{"ChangePatch"});
    EXPECT_EQ(all, (std::vector<std::string>{"process", "text:ChangePatch", "notice:7", "other"}));
}

TEST_F(EventBusTest, EveryReceiverSeesTheSameObject)
{
    const VXBusEvent* first = nullptr;
    const VXBusEvent* second = nullptr;
    auto a = bus().subscribeAll([&](const VXBusEvent& e) { first = &e; });
    auto b = bus().subscribe<VXOperateEvent>([&](const VXOperateEvent& e) { second = &e; });
    bus().fire(VXOperateEvent({0, 0, 0, 6, 1, 0, 0, 0}, 0x6000000));
    vxtest::drainPosted();
    // Without this check two null pointers would compare equal, and the test would pass with no
    // delivery at all. The pointers are only compared, since the event need not live on after its
    // delivery.
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
}

TEST_F(EventBusTest, CancelledSubscriptionReceivesNothingAlreadyQueued)
{
    int cancelledCount = 0;
    int keptCount = 0;
    auto cancelled = bus().subscribeAll([&](const VXBusEvent&) { ++cancelledCount; });
    auto kept = bus().subscribeAll([&](const VXBusEvent&) { ++keptCount; });
    bus().fire(VXKnobEvent());
    // The cancel falls between the fire and the drain, so the subscription was active when the
    // event was queued. It must be looked at again at delivery.
    cancelled.cancel();
    EXPECT_FALSE(cancelled.isActive());
    vxtest::drainPosted();
    EXPECT_EQ(cancelledCount, 0);
    EXPECT_EQ(keptCount, 1);
}

TEST_F(EventBusTest, DroppingTheHandleEndsTheSubscription)
{
    int count = 0;
    {
        auto sub = bus().subscribeAll([&](const VXBusEvent&) { ++count; });
        EXPECT_EQ(bus().subscriptionCount(), 1);
    }
    bus().fire(VXFontSizeEvent());
    vxtest::drainPosted();
    EXPECT_EQ(count, 0);
    EXPECT_EQ(bus().subscriptionCount(), 0);
}

TEST_F(EventBusTest, HandlerCancellingALaterSubscriptionStopsItsDelivery)
{
    int laterCount = 0;
    // Declared before the first handler because that handler captures it by reference, and filled
    // in only afterwards. The subscription order matters: the cancelling handler has to run before
    // the one it cancels, within the same event.
    EventSubscription later;
    auto first = bus().subscribeAll([&](const VXBusEvent&) { later.cancel(); });
    later = bus().subscribeAll([&](const VXBusEvent&) { ++laterCount; });
    bus().fire(VXAppMainColorEvent());
    vxtest::drainPosted();
    EXPECT_EQ(laterCount, 0);
}

TEST_F(EventBusTest, ThrowingHandlerReachesNeitherFirerNorOtherSubscriptions)
{
    int after = 0;
    // Subscribed first, so the exception comes before the other handler's turn. The second fire
    // below shows that the bus still delivers after a throw.
    auto thrower = bus().subscribeAll([](const VXBusEvent&) { throw std::runtime_error("boom"); });
    auto other = bus().subscribeAll([&](const VXBusEvent&) { ++after; });
    EXPECT_NO_THROW(bus().fire(LogoutEvent()));
    EXPECT_NO_THROW(vxtest::drainPosted());
    EXPECT_EQ(after, 1);
    bus().fire(LogoutEvent());
    vxtest::drainPosted();
    EXPECT_EQ(after, 2);
}

TEST_F(EventBusTest, DeliveredBeforeTimersAndPostedWorkQueuedEarlier)
{
    std::vector<std::string> log;
    auto sub = bus().subscribeAll([&](const VXBusEvent&) { log.push_back("bus"); });

    QTimer due;
    due.setSingleShot(true);
    QObject::connect(&due, &QTimer::timeout, [&] { log.push_back("timer"); });
    due.start(1);
    QThread::msleep(5); // the timer is due before the fire
    // Posted before the fire, as the timer was due before it, so plain queue order would put the
    // bus last.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { log.push_back("posted"); }, Qt::QueuedConnection);
    bus().fire(VXKnobEvent());

    ASSERT_TRUE(vxtest::spinUntil([&] { return log.size() == 3; }));
    // Only the place of the bus is checked; the order of the timer and the posted call is left
    // open.
    EXPECT_EQ(log.front(), "bus");
}

TEST_F(EventBusTest, FireFromAnotherThreadIsDeliveredOnTheBusThread)
{
    QThread* deliveredOn = nullptr;
    auto sub = bus().subscribe<VXMessageProcessEvent>([&](const VXMessageProcessEvent&) {
        deliveredOn = QThread::currentThread();
    });
    EventBus* b = &bus();
    QThread* worker = QThread::create([b] { b->fire(VXMessageProcessEvent()); });
    worker->start();
    // Waiting blocks this thread without running its event loop, so the handler can't run yet.
    // Delivery happens in spinUntil() below, after the worker is gone.
    worker->wait();
    delete worker;
    ASSERT_TRUE(vxtest::spinUntil([&] { return deliveredOn != nullptr; }));
    EXPECT_EQ(deliveredOn, QCoreApplication::instance()->thread());
}

TEST_F(EventBusTest, AHandlerThatKeepsFiringItsTypeLetsTheEventLoopRunBetweenDrains)
{
    int delivered = 0;
    int deliveredWhenPostedWorkRan = -1;
    auto sub = bus().subscribe<VXKnobEvent>([&](const VXKnobEvent&) {
        // The handler fires again on deliveries 1 to 999, which makes exactly 1000 deliveries and
        // then stops.
        if (++delivered < 1000)
            bus().fire(VXKnobEvent());
    });
    bus().fire(VXKnobEvent());
    // Queued behind the first fire, this call records how far delivery had come when other work
    // got its turn. The starting value -1 tells "has not run" from a count.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { deliveredWhenPostedWorkRan = delivered; }, Qt::QueuedConnection);
    ASSERT_TRUE(vxtest::spinUntil([&] { return delivered == 1000 && deliveredWhenPostedWorkRan >= 0; }, 5000));
    // One drain delivers what was queued when it began; the re-fired object waits for the next.
    EXPECT_EQ(deliveredWhenPostedWorkRan, 1);
}

TEST_F(EventBusTest, DeliverPendingDeliversNowWhatIsQueued)
{
    std::vector<std::string> log;
    auto sub = bus().subscribeAll([&](const VXBusEvent& e) { log.push_back(describe(e)); });
    bus().fire(VXMessageNoticeEvent(5));
    bus().deliverPending();
    log.push_back("after");
    EXPECT_EQ(log, (std::vector<std::string>{"notice:5", "after"}));
    vxtest::drainPosted();
    // The later drain adds nothing: an event handed out by deliverPending() is not delivered a
    // second time.
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(EventBusTest, ResetDropsSubscriptionsAndHandlesStaySafe)
{
    int count = 0;
    auto sub = bus().subscribeAll([&](const VXBusEvent&) { ++count; });
    bus().fire(VXKnobEvent());
    // The old bus takes its queued event and its subscription with it. The fire below goes to the
    // new bus, where nothing is subscribed, so the count stays 0.
    _bus = std::make_unique<EventBus>(); // the bus goes (with the app model that owns it)
    EXPECT_FALSE(sub.isActive());
    bus().fire(VXKnobEvent());
    vxtest::drainPosted();
    EXPECT_EQ(count, 0);
    sub.cancel(); // after the bus is gone: harmless
}

TEST_F(EventBusTest, ADerivedNoticeCarriesItsValueAndNoData)
{
    // The overload report 0x3000008 [01 00 00 00]: its owner fires its own notice with the value 1
    // and no data, before the device link's notice of the message with its bytes.
    std::vector<std::pair<int64_t, VXByteList>> seen;
    // Declared after the list its handler fills and before the subscription handle, so on leaving
    // the test the handle goes first, then the app with its bus, then the list.
    VXAppModel app;
    auto appSub = app.eventBus().subscribe<VXMessageNoticeEvent>([&](const VXMessageNoticeEvent& e) { seen.emplace_back(e.value, e.data); });
    app.router().analysisData(0x3000008, {1, 0, 0, 0});
    vxtest::drainPosted();
    // Stops the test here if no notice came, since the next lines read the first entry. Exactly
    // one is expected, so the router must not fire a second notice carrying the bytes.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, 1);
    EXPECT_TRUE(seen[0].second.empty());
}

// The overlay host under QtTest input: stacking, barriers, Escape, focus, toast layers and
// handles that close only their own layer.
#include "Widgets/overlay/VXOverlayHost.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A plain panel with two fields and a button, as a dialog would have.
struct Panel : QWidget {
    // The panel is built without a parent. Opening it puts it inside a layer widget, which the
    // tests then reach as parentWidget().
    explicit Panel(const QString& name)
    {
        setObjectName(name);
        // The geometry checks count on this size. Centred in the 1300 x 740 window, the panel
        // starts at x = (1300 - 300) / 2 = 500 and y = (740 - 160) / 2 = 290.
        setFixedSize(300, 160);
        auto* box = new QVBoxLayout(this);
        // The order of creation is also the Tab order (first, second, button), which the focus
        // test walks through. Creating the children in another order would break it.
        first = new QLineEdit(this);
        second = new QLineEdit(this);
        button = new QPushButton(QStringLiteral("press"), this);
        box->addWidget(first);
        box->addWidget(second);
        box->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, this, [this] { ++presses; });
    }
    // The three children belong to the panel through Qt parentage, so these pointers are dead once
    // the panel's layer has closed and the deferred deletion has run.
    QLineEdit* first;
    QLineEdit* second;
    QPushButton* button;
    int presses = 0;
};

// Each test gets a shown, active window with a focused line edit and a window-sized button under
// everything. Input that leaks through a layer shows up as a click on that button or as focus in
// that edit.
class OverlayHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(1300, 740);
        beneathEdit = new QLineEdit(window.get());
        beneathEdit->setGeometry(10, 10, 200, 30);
        beneathButton = new QPushButton(QStringLiteral("beneath"), window.get());
        // The button fills the window, so a tap at any point that passes through the layers raises
        // beneathClicks. It is lowered because it was created after the edit and would otherwise
        // cover it.
        beneathButton->setGeometry(0, 0, 1300, 740);
        beneathButton->lower();
        QObject::connect(beneathButton, &QPushButton::clicked, [this] { ++beneathClicks; });
        host = std::make_unique<VXOverlayHost>(window.get());
        // With animations off, the tests can check geometry, focus and closing right after one
        // round of events. The switch is static, so TearDown has to turn it on again for later
        // tests.
        VXOverlayHost::setAnimationsEnabled(false);
        window->show();
        QApplication::setActiveWindow(window.get());
        // Focus and key checks need an active window. A fatal failure here makes GoogleTest skip
        // the test body instead of reporting misleading focus errors.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // This is the focus the layers must give back when the last of them closes.
        beneathEdit->setFocus();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The host goes first, while the window it was built on still exists.
        host.reset();
        window.reset();
        VXOverlayHost::setAnimationsEnabled(true);
    }

    // Opens a new panel and hands it back through the reference. The events are run before
    // returning so that placement and focus have settled. With default options the layer is
    // centred, takes the focus, closes on Escape and ignores barrier taps.
    VXOverlayRef open(Panel*& panel, const QString& name, VXLayerOptions options = {})
    {
        panel = new Panel(name);
        auto h = host->open(panel, options);
        QApplication::processEvents();
        return h;
    }
    // Asks the window for its own focus widget, not the application, so the answer concerns this
    // window alone.
    QWidget* focus() const { return window->focusWidget(); }
    // QTest sends a click straight to the widget it is given, so the receiver is looked up first,
    // as a real pointer would find it. childAt passes over hidden widgets and those transparent
    // for mouse events. The assertion leaves only this helper, not the calling test.
    void tapWindowAt(QPoint p)
    {
        QWidget* target = window->childAt(p);
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(window.get(), p));
        QApplication::processEvents();
    }

    // Members are destroyed in reverse order, so the host declared below also goes before the
    // window if TearDown has not reset them.
    std::unique_ptr<QWidget> window;
    std::unique_ptr<VXOverlayHost> host;
    QLineEdit* beneathEdit = nullptr;
    QPushButton* beneathButton = nullptr;
    int beneathClicks = 0;
};

} // namespace

TEST_F(OverlayHost, LayersStackInOpeningOrderAndContentIsPlacedByAlignment)
{
    Panel *a, *b;
    VXLayerOptions left;
    // Alignment runs from -1 to 1 on each axis: -1 puts the content at the left or top edge and 0
    // in the middle. The position is (1 + alignment) / 2 of the free space.
    left.alignment = QPointF(-1, -1);
    auto ha = open(a, QStringLiteral("a"), left);
    VXLayerOptions centred;
    auto hb = open(b, QStringLiteral("b"), centred);
    EXPECT_EQ(a->geometry(), QRect(0, 0, 300, 160));
    EXPECT_EQ(b->geometry(), QRect(500, 290, 300, 160));
    ASSERT_EQ(host->layers().size(), 2);
    EXPECT_EQ(host->layers()[0], ha);
    EXPECT_EQ(host->topmost(), hb);
    EXPECT_EQ(host->topmostModal(), hb);
    // What the pointer meets at a point covered by both layers is the upper one.
    QWidget* hit = window->childAt(QPoint(650, 740 - 5));
    // The point (650, 735) lies below panel b, which ends at y = 450, so the hit is the layer
    // widget itself. That widget is a direct child of the window.
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->parentWidget(), window.get());
    EXPECT_EQ(hit, b->parentWidget());

    // The window resizes: the layers follow and the content stays centred.
    window->resize(1000, 600);
    QApplication::processEvents();
    // The free space is now 700 x 440, and half of it gives (350, 220).
    EXPECT_EQ(b->geometry(), QRect(350, 220, 300, 160));
}

TEST_F(OverlayHost, BarrierTapsCloseOnlyDismissibleLayersAndNeverReachTheWindow)
{
    Panel* a;
    VXLayerOptions options;
    options.barrierColor = QColor(0, 0, 0, 128);
    auto h = open(a, QStringLiteral("a"), options);
    QSignalSpy closed(h.get(), &VXOverlayHandle::closed);
    tapWindowAt(QPoint(100, 600)); // the barrier of a layer that is not dismissible
    EXPECT_TRUE(h->isOpen());
    EXPECT_EQ(beneathClicks, 0);

    Panel* b;
    options.barrierDismissible = true;
    auto hb = open(b, QStringLiteral("b"), options);
    QSignalSpy closedB(hb.get(), &VXOverlayHandle::closed);
    // (5, 150) is in the panel's layout margin, where no child lies. A plain QWidget ignores a
    // press by default and Qt passes it on to the parent, here the layer, which must not take it
    // for a barrier tap.
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 150)); // on the content: not the barrier
    EXPECT_TRUE(hb->isOpen());
    // Both layers cover this point, but one tap closes only the upper one. The checks below make
    // sure that neither the lower layer nor the window's button noticed it.
    tapWindowAt(QPoint(100, 600));
    EXPECT_FALSE(hb->isOpen());
    ASSERT_EQ(closedB.size(), 1);
    EXPECT_EQ(closedB[0][0].value<VXCloseReason>(), VXCloseReason::Barrier);
    EXPECT_TRUE(h->isOpen());
    EXPECT_EQ(closed.size(), 0);
    EXPECT_EQ(beneathClicks, 0);
}

TEST_F(OverlayHost, EscapeGoesToTheTopmostLayerWhichMayRefuseIt)
{
    Panel *a, *b;
    auto ha = open(a, QStringLiteral("a"));
    VXLayerOptions refusing;
    refusing.escapeCloses = false;
    auto hb = open(b, QStringLiteral("b"), refusing);
    QTest::keyClick(focus(), Qt::Key_Escape);
    EXPECT_TRUE(hb->isOpen());
    EXPECT_TRUE(ha->isOpen()) << "a refused Escape does not fall through to the layer below";

    hb->close();
    QSignalSpy closedA(ha.get(), &VXOverlayHandle::closed);
    // Closing b must have put the focus back into a, or the next Escape would not be typed into a
    // field of that layer.
    ASSERT_TRUE(a->isAncestorOf(focus()));
    QTest::keyClick(focus(), Qt::Key_Escape); // typed into a field of the layer
    EXPECT_FALSE(ha->isOpen());
    ASSERT_EQ(closedA.size(), 1);
    EXPECT_EQ(closedA[0][0].value<VXCloseReason>(), VXCloseReason::Escape);
    // With no layer open, Escape is the window's again.
    QTest::keyClick(focus(), Qt::Key_Escape);
    // The closing layer gave the focus back to the field beneath, and the extra Escape leaves it
    // there.
    EXPECT_EQ(focus(), beneathEdit);
}

TEST_F(OverlayHost, FocusStaysInTheTopmostModalLayerAndComesBack)
{
    Panel* a;
    auto ha = open(a, QStringLiteral("a"));
    EXPECT_EQ(focus(), a->first);
    beneathEdit->setFocus(); // something beneath tries to take the focus
    QApplication::processEvents();
    // The host may choose which widget of the layer gets the focus back, so only being inside the
    // panel is checked.
    EXPECT_TRUE(a->isAncestorOf(focus()));
    // Tab cycles inside the layer.
    a->second->setFocus();
    QTest::keyClick(a->second, Qt::Key_Tab);
    EXPECT_EQ(focus(), a->button);
    QTest::keyClick(a->button, Qt::Key_Tab);
    EXPECT_EQ(focus(), a->first);
    QTest::keyClick(a->first, Qt::Key_Backtab);
    EXPECT_EQ(focus(), a->button);

    Panel* b;
    auto hb = open(b, QStringLiteral("b"));
    EXPECT_EQ(focus(), b->first);
    // Closing a lower layer leaves the focus where it is.
    ha->close();
    EXPECT_EQ(focus(), b->first);
    hb->close();
    // The layer below b has already closed, so the focus goes back past it to the field that had
    // it before either layer opened.
    EXPECT_EQ(focus(), beneathEdit);
}

TEST_F(OverlayHost, ToastLayersStayOnTopTakeNoFocusAndLetInputThrough)
{
    Panel* dialog;
    auto hd = open(dialog, QStringLiteral("dialog"));
    Panel* toast;
    VXLayerOptions toastOptions;
    toastOptions.toast = true;
    toastOptions.fill = true;
    auto ht = open(toast, QStringLiteral("toast"), toastOptions);
    EXPECT_EQ(focus(), dialog->first) << "the toast took the focus";
    EXPECT_EQ(host->topmostModal(), hd);
    // topmost() counts toast layers while topmostModal() skips them, so the two differ as long as
    // a toast is open.
    EXPECT_EQ(host->topmost(), ht);
    // The dialog's button is under the toast and still takes the tap.
    const QPoint onButton = dialog->button->mapTo(window.get(), dialog->button->rect().center());
    tapWindowAt(onButton);
    EXPECT_EQ(dialog->presses, 1);
    EXPECT_EQ(toast->presses, 0);
    // A dialog opened later still lies under the toast.
    Panel* later;
    auto hl = open(later, QStringLiteral("later"));
    EXPECT_EQ(host->topmost(), ht);
    const QList<QObject*> order = window->children();
    // Qt keeps child widgets in stacking order, so a higher index in children() means nearer the
    // viewer.
    EXPECT_GT(order.indexOf(toast->parentWidget()), order.indexOf(later->parentWidget()));
    // Escape goes to the topmost modal layer, not to the toast.
    QTest::keyClick(focus(), Qt::Key_Escape);
    // One Escape closes one layer: the later dialog goes, and the first dialog stays open beneath
    // it.
    EXPECT_FALSE(hl->isOpen());
    EXPECT_TRUE(ht->isOpen());
    EXPECT_TRUE(hd->isOpen());
}

TEST_F(OverlayHost, HandlesCloseOnlyTheirOwnLayerOnce)
{
    Panel *a, *b, *c;
    auto ha = open(a, QStringLiteral("a"));
    auto hb = open(b, QStringLiteral("b"));
    auto hc = open(c, QStringLiteral("c"));
    QSignalSpy closedA(ha.get(), &VXOverlayHandle::closed);
    QSignalSpy closedB(hb.get(), &VXOverlayHandle::closed);
    ha->close();
    EXPECT_FALSE(ha->isOpen());
    EXPECT_TRUE(hb->isOpen());
    EXPECT_TRUE(hc->isOpen());
    EXPECT_EQ(host->layers(), (QList<VXOverlayRef>{hb, hc}));
    ha->close(); // closing a closed handle does nothing
    ha->close(VXCloseReason::Escape);
    EXPECT_EQ(closedA.size(), 1);
    // The first close decides the reason. The later call with Escape neither signals again nor
    // changes what was recorded.
    EXPECT_EQ(closedA[0][0].value<VXCloseReason>(), VXCloseReason::Code);
    EXPECT_EQ(closedB.size(), 0);
    EXPECT_EQ(ha->content(), nullptr);
    // The content of a closed layer is gone once the loop runs.
    QPointer<Panel> gone(a);
    QApplication::processEvents();
    // processEvents() alone need not carry out deleteLater(), so the deferred deletions are
    // delivered by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
}

TEST_F(OverlayHost, ContentAddedToTheWindowLaterStaysBeneathTheLayers)
{
    Panel* a;
    auto ha = open(a, QStringLiteral("a"));
    auto* page = new QPushButton(QStringLiteral("new page"), window.get());
    // Qt puts a new child above its siblings, so the host has to bring its layers back over this
    // page. The page also needs its own show(), since the window is already visible.
    page->setGeometry(0, 0, 1300, 740);
    page->show();
    QApplication::processEvents();
    QWidget* onPanel = window->childAt(QPoint(650, 370));
    // (650, 370) is the centre of the panel, where either the panel or one of its children may be
    // hit.
    EXPECT_TRUE(onPanel == a || a->isAncestorOf(onPanel));
    EXPECT_EQ(window->childAt(QPoint(100, 600)), a->parentWidget()); // the layer, not the new page
}

TEST_F(OverlayHost, DestroyingTheHostClosesItsLayers)
{
    Panel* a;
    auto ha = open(a, QStringLiteral("a"));
    QSignalSpy closed(ha.get(), &VXOverlayHandle::closed);
    // The test still holds ha, so the handle outlives the host and can be asked afterwards.
    // TearDown then resets an empty pointer, which does nothing.
    host.reset();
    EXPECT_FALSE(ha->isOpen());
    ASSERT_EQ(closed.size(), 1);
    EXPECT_EQ(closed[0][0].value<VXCloseReason>(), VXCloseReason::HostGone);
    ha->close(); // nothing left to do, nothing breaks
    EXPECT_EQ(closed.size(), 1);
}

TEST_F(OverlayHost, HostIsFoundFromAnyWidgetOfItsWindow)
{
    EXPECT_EQ(VXOverlayHost::forWidget(beneathEdit), host.get());
    // A null widget has no window to search, so the lookup gives the current host.
    EXPECT_EQ(VXOverlayHost::forWidget(nullptr), VXOverlayHost::current());
    // This window is never shown, so finding its host cannot depend on visibility. It is declared
    // before its host and is therefore destroyed after it.
    QWidget other;
    auto second = std::make_unique<VXOverlayHost>(&other);
    auto* inOther = new QLineEdit(&other);
    EXPECT_EQ(VXOverlayHost::forWidget(inOther), second.get());
    EXPECT_EQ(VXOverlayHost::forWidget(beneathEdit), host.get());
}

// Scaling from the 1300 x 740 design size: the main page with the Edit tab on a 12-slot patch and
// every kind of dialog, alert, overlay and toast, laid out at window sizes whose width and height
// factors are equal (1950 x 1110) and unequal (1920 x 1080), and laid out again in place when the
// window goes back to the design size.
#include "EditorFixture.h"

#include "Views/AppBar/drum_dialog.h"
#include "model/VXDrumMachine.h"
#include "Views/AppBar/vx_app_bar.h"
#include "Views/AppBar/vx_main_page.h"
#include "Views/Editor/PatchSettings/patch_settings_dialog.h"
#include "Views/Editor/effect_chain/effect_chain_widget.h"
#include "Views/Editor/knob_view/vx_knob_view.h"
#include "Views/Editor/model_note/edit_model_note.h"
#include "Views/Editor/model_select/vx_model_select.h"
#include "Views/Editor/tool_bar/edit_tool_bar.h"
#include "Views/Editor/vx_editor_page.h"
#include "Widgets/overlay/VXOverlayHost.h"
#include "Widgets/toasat.h"
#include "dialog/save_template_dialog.h"
#include "dialog/vx_name_filter.h"
#include "dialog/vx_overlay_interactions.h"
#include "model/GlobalSoftwareSettings.h"
#include "main/main_page_controller.h"
#include "main/vx_interactions.h"
#include "res/VXLocalizations.h"
#include "res/font.h"
#include "support/TempDir.h"
#include "utils/sp_utils.h"
#include "vx_components_package/vx_size.h"
#include "vx_components_package/vx_text.h"

#include <QApplication>
#include <QTest>

#include <cmath>

namespace {

struct Placed {
    QPointer<QWidget> widget;
    QRect geometry; // in the window
    bool visible;
    int pixelSize;
};

class ScalingTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        PreferenceUtils::initWithFile(QString::fromStdString(dir.file("prefs.ini")));
        PreferenceUtils::setBool(QStringLiteral("firstInstallation"), false);
        root->preferences().loadFromPreferences();
        VXLocalizations::resetSharedInstance();
        VXFonts::font_delta = 0;
        VXFonts::setAllFont();
        VXOverlayHost::setAnimationsEnabled(false);
        VXMainPage::setPageFactory(0, [this](VXAppModel& services, VXInteractions& interactions, QWidget* parent) {
            return new VXEditorPage(services, chain(), patchList(), interactions, parent);
        });
        patch = loadEditorPatch();
        c().setSelectModelIndex(3);
    }
    void TearDown() override
    {
        delete page;
        ports.reset();
        host.reset();
        window.reset();
        VXSize::reset();
        VXMainPage::setPageFactory(0, {});
        VXOverlayHost::setAnimationsEnabled(true);
        PreferenceUtils::reset();
        VXLocalizations::resetSharedInstance();
        EditorTest::TearDown();
    }

    // The main page in a window that VXSize follows, the Edit tab shown.
    void open(QSize size = {1300, 740})
    {
        window = std::make_unique<QWidget>();
        window->resize(size);
        VXSize::follow(window.get());
        host = std::make_unique<VXOverlayHost>(window.get());
        VXOverlayHost::setCurrent(host.get());
        ports = std::make_unique<VXOverlayInteractions>(window.get());
        page = new VXMainPage(tabs, *root, *ports, window.get());
        page->setGeometry(window->rect());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        settle();
    }
    void resizeTo(QSize size)
    {
        window->resize(size);
        page->setGeometry(window->rect());
        settle();
    }
    void settle()
    {
        for (int i = 0; i < 4; ++i) {
            drain();
            QApplication::processEvents();
        }
    }
    VXEditorPage* editor() const { return qobject_cast<VXEditorPage*>(page->currentPage()); }
    QRect inWindow(const QWidget* w) const { return QRect(w->mapTo(window.get(), QPoint(0, 0)), w->size()); }

    // Every widget of the window with its place, in a fixed order.
    QList<Placed> placed() const
    {
        QList<Placed> out;
        for (QWidget* w : window->findChildren<QWidget*>())
            out.append({w, inWindow(w), w->isVisibleTo(window.get()), w->font().pixelSize()});
        return out;
    }

    friend class ScalingTestAccess;
    vxtest::TempDir dir;
    std::shared_ptr<VXModelPreset> patch;
    MainPageController tabs;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<VXOverlayHost> host;
    // The app's own port: dialogs open in the window's host.
    std::unique_ptr<VXOverlayInteractions> ports;
    VXMainPage* page = nullptr;
};

// What the dialog table needs of the fixture.
class ScalingTestAccess {
public:
    explicit ScalingTestAccess(ScalingTest& t) : _t(t) {}
    QWidget* window() const { return _t.window.get(); }
    VXInteractions& ports() const { return *_t.ports; }
    VXAppModel& root() const { return *_t.root; }
    // Requests whose handle must be held for the dialog to stay.
    void keep(VXInteractionRef ref) { _kept.append(std::move(ref)); }
    void keep(VXProgressRef ref) { _progress.append(std::move(ref)); }
    void closeAll()
    {
        _kept.clear();
        _progress.clear();
        for (const auto& layer : _t.host->layers())
            layer->close();
    }

private:
    ScalingTest& _t;
    QList<VXInteractionRef> _kept;
    QList<VXProgressRef> _progress;
};

// ---- real screens at three window sizes ------------------------------------------------------

TEST_F(ScalingTest, RealScreensAtThreeWindowSizes)
{
    open();
    const struct {
        QSize window;
        int appBar;
        QSize slot;
        int patchList, upperBox;
        QSize dialog;
        int nameFont, noteFont;
    } cases[] = {
        {{1300, 740}, 76, {70, 70}, 258, 260, {1000, 500}, 14, 14},
        {{1950, 1110}, 114, {105, 105}, 387, 390, {1500, 750}, 21, 21},
        // Unequal factors: widths by 1.4769, heights by 1.4595, text by the width factor.
        {{1920, 1080}, 111, {103, 102}, 381, 379, {1477, 730}, 21, 21},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window.width());
        resizeTo(c.window);
        VXEditorPage* edit = editor();
        ASSERT_TRUE(edit);
        EXPECT_EQ(page->appBar()->height(), c.appBar);
        EXPECT_EQ(page->appBar()->width(), c.window.width());
        EXPECT_EQ(edit->chainView()->slotRect(3).size().toSize(), c.slot);
        // Every slot still lies inside the chain area.
        for (int p = 0; p < 12; ++p)
            EXPECT_TRUE(QRectF(edit->chainView()->rect()).contains(edit->chainView()->slotRect(p))) << p;
        EXPECT_EQ(edit->patchListArea()->width(), c.patchList);
        EXPECT_EQ(edit->upperBox()->height(), c.upperBox);
        // The page still fills the window below the bar, 8 (scaled) in from the edges.
        EXPECT_EQ(inWindow(edit->lowerBox()).bottom() + 1, c.window.height() - VXSize::h(8));
        EXPECT_EQ(inWindow(edit->upperBox()).right() + 1, c.window.width() - VXSize::w(8));
        // Text by the width factor: a field's own font and a self-shrinking text's.
        EXPECT_EQ(edit->toolBar()->nameField()->font().pixelSize(), c.nameFont);
        EXPECT_EQ(edit->notes()->descriptionText()->baseFont().pixelSize(), c.noteFont);

        // A dialog opened at this size.
        VXOverlayRef dialog = PatchSettingsDialog::open({root->currentPatch(), root->catalogue(), root->connectedDevice()}, window.get());
        settle();
        ASSERT_TRUE(dialog && dialog->isOpen());
        EXPECT_EQ(dialog->content()->size(), c.dialog);
        // Centred in the window (within the pixel an odd size leaves).
        const QPoint offCentre = dialog->content()->geometry().center() - window->rect().center();
        EXPECT_LE(offCentre.manhattanLength(), 2);
        dialog->close();
        settle();
    }
}

// ---- laid out again in place -----------------------------------------------------------------

// Every widget under `root` whose width or height is fixed, and every font, at 1950 x 1110 is 1.5
// times what it was at the design size (within a pixel of rounding).
QStringList notFollowing(const QList<Placed>& before)
{
    QStringList unscaled;
    for (const Placed& p : before) {
        if (!p.widget || !p.visible)
            continue;
        QWidget* w = p.widget;
        const QSize min = w->minimumSize(), max = w->maximumSize();
        const QString name = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
        auto check = [&](const char* what, int design, int now) {
            if (std::abs(now - std::lround(design * 1.5)) > 1)
                unscaled << QStringLiteral("%1 %2 %3 -> %4").arg(name, QLatin1String(what)).arg(design).arg(now);
        };
        if (min.width() == max.width())
            check("width", p.geometry.width(), w->width());
        if (min.height() == max.height())
            check("height", p.geometry.height(), w->height());
        if (p.pixelSize > 0)
            check("font", p.pixelSize, w->font().pixelSize());
    }
    return unscaled;
}

TEST_F(ScalingTest, EveryFixedSizeAndFontOfThePageFollowsTheFactors)
{
    open();
    const QList<Placed> before = placed();
    resizeTo({1950, 1110});
    const QStringList unscaled = notFollowing(before);
    EXPECT_TRUE(unscaled.isEmpty()) << unscaled.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ScalingTest, BackToTheDesignSizeEveryWidgetStandsWhereItStood)
{
    open();
    const QList<Placed> before = placed();
    resizeTo({1920, 1080});
    EXPECT_EQ(page->appBar()->height(), 111);
    resizeTo({1300, 740});
    const QList<Placed> after = placed();
    ASSERT_EQ(after.size(), before.size()) << "widgets were made or destroyed by the resize";
    for (int i = 0; i < before.size(); ++i) {
        ASSERT_EQ(after[i].widget, before[i].widget) << "widget " << i << " was rebuilt";
        EXPECT_EQ(after[i].geometry, before[i].geometry) << after[i].widget->metaObject()->className();
        EXPECT_EQ(after[i].pixelSize, before[i].pixelSize) << after[i].widget->metaObject()->className();
    }
}

// ---- dialogs, alerts, overlays and toasts ----------------------------------------------------

struct DialogCase {
    const char* name;
    std::function<void(ScalingTestAccess&)> open;
};

TEST_F(ScalingTest, OpenDialogsFollowTheWindowAndComeBackInPlace)
{
    open();
    const DialogCase cases[] = {
        {"patch settings", [this](ScalingTestAccess& t) {
             PatchSettingsDialog::open({root->currentPatch(), root->catalogue(), root->connectedDevice()}, t.window());
         }},
        {"confirmation", [](ScalingTestAccess& t) {
             t.ports().confirm({QStringLiteral("CAUTION"), QStringLiteral("System overload !"), true, {}});
         }},
        {"text prompt", [](ScalingTestAccess& t) {
             VXTextPrompt r;
             r.title = QStringLiteral("Rename");
             r.label = QStringLiteral("Max. 16 characters");
             r.initial = QStringLiteral("Velvet Lead");
             t.ports().prompt(r);
         }},
        {"label prompt", [](ScalingTestAccess& t) {
             VXTextPrompt r;
             r.field = VXTextPrompt::Field::label;
             r.title = QStringLiteral("Scene Rename");
             r.label = QStringLiteral("Scene1Name");
             t.ports().prompt(r);
         }},
        {"progress", [](ScalingTestAccess& t) { t.keep(t.ports().progress(QStringLiteral("Converting"))); }},
        {"busy overlay", [](ScalingTestAccess& t) { t.keep(t.ports().busy()); }},
        {"lock", [](ScalingTestAccess& t) { t.keep(t.ports().lock(QStringLiteral("Internet function is in progress."))); }},
        {"drum", [](ScalingTestAccess& t) { DrumDialog::show(t.window(), t.root().drumMachine(), VXDrumMachine::patternNames(), {}); }},
        {"save template", [](ScalingTestAccess& t) {
             SaveTemplateDialog::show([](int, const QString&) {}, 0, QStringLiteral("Lead"), t.window());
         }},
        {"toast", [](ScalingTestAccess& t) { t.ports().toast(QStringLiteral("Copy Success"), VXToastKind::success); }},
    };
    ScalingTestAccess access(*this);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.open(access);
        settle();
        const VXOverlayRef layer = host->topmost();
        ASSERT_TRUE(layer && layer->isOpen());
        QWidget* content = layer->content();
        QList<Placed> before{{content, inWindow(content), true, content->font().pixelSize()}};
        for (QWidget* w : content->findChildren<QWidget*>())
            before.append({w, inWindow(w), w->isVisibleTo(window.get()), w->font().pixelSize()});

        resizeTo({1950, 1110});
        const QStringList unscaled = notFollowing(before);
        EXPECT_TRUE(unscaled.isEmpty()) << unscaled.join(QLatin1Char('\n')).toStdString();
        if (!layer->options().fill) {
            // The box is 1.5 times as large (text lines are as high as the font makes them: a
            // pixel or two of rounding) and still where its alignment puts it.
            EXPECT_NEAR(content->width(), before[0].geometry.width() * 1.5, 2.0);
            EXPECT_NEAR(content->height(), before[0].geometry.height() * 1.5, 3.0);
            EXPECT_LE(std::abs(content->geometry().center().x() - window->rect().center().x()), 1);
        }
        if (auto* toast = qobject_cast<ToastWidget*>(content))
            EXPECT_NEAR(toast->pillRect().height(), Toast::kPillHeight * 1.5, 0.01);

        resizeTo({1300, 740});
        for (const Placed& p : before) {
            ASSERT_TRUE(p.widget) << "a widget of the dialog was destroyed by the resize";
            EXPECT_EQ(inWindow(p.widget), p.geometry) << p.widget->metaObject()->className();
        }
        access.closeAll();
        settle();
    }
}

} // namespace

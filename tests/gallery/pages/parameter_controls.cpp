// The parameter controls: knobs, sliders, switches, band sliders, drop-downs and menus, settings
// rows, text inputs, the knob panels the factory builds from the real catalogue, the import
// picker, "Save As" and "Save Template".
#include "gallery.h"
#include "support/CurrentPatchFixture.h"
#include "model/VXModelPreset/VXPresetLibrary.h"
#include "model/VXAppModel.h"

#include "Widgets/settings_rows/global_widges.h"
#include "Widgets/settings_rows/listViewCell.h"
#include "Widgets/VXTextFieldTags/textfield_tags.h"
#include "Widgets/contextmenu/context_menu.h"
#include "Widgets/dropdown/dropdown_search.h"
#include "Widgets/eq/eq_slider_widget.h"
#include "Widgets/eq/vx_eq_slider.h"
#include "Widgets/knob/vx_knob_circle.h"
#include "Widgets/knobFactory/vx_knob_control_widget.h"
#include "Widgets/popupMenu/popup_menu.h"
#include "Widgets/searchBar/search_bar.h"
#include "Widgets/slider/slider_widget.h"
#include "Widgets/slider/switch_button.h"
#include "Widgets/slider/vx_slider_app.h"
#include "dialog/save_template_dialog.h"
#include "dialog/vx_AlertWidget.h"
#include "dialog/vx_preset_save_window.h"
#include "model/VXCompatible.h"
#include "model/VXConnectedDevice.h"
#include "model/VXModelManager/VXModel.h"
#include "model/VXModelManager/VXModelManagerCenter.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "res/VXLocalizations.h"
#include "res/colors.h"
#include "res/font.h"
#include "vx_components_package/vx_text.h"
#include "vx_components_package/vx_underline_list_tile.h"

#include <QFile>
#include <QHBoxLayout>
#include <QPainter>

namespace {

// Puts the parameter widgets on gallery pages with fixed sample values and callbacks that write to
// the stage's log, so that operating a control leaves a trace. Some pages build their configs by
// hand, with knob() as the helper for rotary knobs. The panel pages go through panel(), which
// loads the catalogue, finds a model, places it in a patch and makes one widget for each control.
// Catalogue and current patch belong to the shared app model, so what one page sets is still there
// for the next. Menus open after the page is shown, dialogs through an opener.
VXKnobConfig knob(GalleryStage& stage, const QString& name, double min, double max, double value, double step,
                  const QString& codeing, std::optional<QString> category = QStringLiteral("DLY"), int kind = 0)
{
    VXKnobConfig k;
    k.kind = kind;
    k.category = std::move(category);
    k.name = name;
    k.min = min;
    k.max = max;
    k.value = value;
    k.step = step;
    k.codeing = codeing;
    // The colour is that of DLY whatever category was passed; the category itself only goes into
    // the config. If the colour list is empty, value(0, ...) gives light grey instead of reading
    // past its end.
    k.color = getProgressColor(QStringLiteral("DLY")).value(0, QColor(0xCC, 0xCC, 0xCC));
    // The name is copied into the callback, but the stage is held by reference and so must outlive
    // the knob.
    k.onChanged = [&stage, name](double v) { stage.log(QStringLiteral("%1 -> %2").arg(name).arg(v)); };
    k.onTouch = [](bool, double, int) {};
    return k;
}

// The scale the knob panel draws before its band sliders.
QWidget* ruler()
{
    // 300 is also the height the band sliders get in p1_knobs and panel(), so scale and sliders
    // stand level.
    auto* r = new VXRuler;
    r->setFixedHeight(300);
    return r;
}

// The real catalogue of a QX-720 on firmware 1.0.7 (once per run).
bool loadCatalogue()
{
    // Only success is remembered. If the file can't be opened or the text doesn't load, the flag
    // stays false and the next call tries again.
    static bool loaded = false;
    if (loaded)
        return true;
    QFile file(VXModelManagerCenter::resolveAssetPath(QString::fromLatin1(kAlgDataPath107)));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The rules are written out here, not taken from the connected device, so a device model or
    // firmware version set by another page doesn't change which rules these panels are loaded
    // with.
    VXCatalogueLoadRules rules;
    rules.is720 = true;
    rules.firmwareVersion = QStringLiteral("V1.3.5");
    rules.canUseToneCatch = true;
    rules.isAfterTime1 = true;
    rules.canUseCommunityAlg = true;
    // The text goes into the app's shared catalogue and stays there after the page. usePatch() in
    // effect_chain.cpp loads its own only while the catalogue has no categories, so it then works
    // with what was loaded here.
    loaded = VXAppModel::current().catalogue().loadCatalogueText(file.readAll(), rules).ok;
    return loaded;
}

// Both names must match exactly, including case. The search goes on after a category without the
// model, so a second category of the same name would be looked through too. The result is null if
// nothing matches, which panel() reports in the log.
std::shared_ptr<VXModel> findModel(const QString& category, const QString& name)
{
    for (const auto& c : VXAppModel::current().catalogue().categories()) {
        if (c->name != category)
            continue;
        for (const auto& m : c->models)
            if (m->name == name)
                return m;
    }
    return nullptr;
}

// The controls of `model` as a slot holding it with its catalogue defaults shows them: slot 0 of a
// patch of the gallery's own, whatever an earlier page left.
QList<VXKnobControl> defaultControls(int category, const std::shared_ptr<VXModel>& model)
{
    auto patch = vxtest::blankPatch();
    vxtest::placeModel(*patch, 0, category, *model);
    auto& current = VXAppModel::current().currentPatch();
    // This has to come before knobControls(0), which is asked of the current patch and not of the
    // local one. The patch also stays current after the return, until the next panel() call or
    // another page replaces it.
    current.setCurretPreset(patch);
    return current.knobControls(0);
}


// One model's knob panel as the factory builds it (no current patch: default values).
void panel(GalleryStage& stage, const QString& category, const QString& name)
{
    // Pages shown before may have left a current patch (all zeros): the panels show the defaults.
    VXAppModel::current().currentPatch().setCurretPreset(nullptr);
    // A missing catalogue or model leaves a line in the log and no row on the page, so the other
    // panels of the page still get their turn.
    if (!loadCatalogue()) {
        stage.log(QStringLiteral("catalogue not found"));
        return;
    }
    auto model = findModel(category, name);
    if (!model) {
        stage.log(QStringLiteral("no model ") + name);
        return;
    }
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    bool band = false;
    // The index is looked up from the model itself, as placeModel() needs a number and the caller
    // gave only a name. Without an owner it is -1.
    const auto owner = VXAppModel::current().catalogue().getCategortWithModel(model);
    for (const VXKnobControl& c : defaultControls(owner ? owner->index : -1, model)) {
        // The scale goes in once, just before the first band slider. With ten bands the flag lets
        // the first one add the ruler and the other nine pass, while controls ahead of the bands
        // stay to the left of it.
        if (c.kind == VXKnobControl::Kind::eqBandSlider && !band) {
            layout->addWidget(ruler());
            band = true;
        }
        auto* w = new VXKnobControlWidget(c, VXColors::appMain());
        // Only band sliders get the ruler's height; other controls keep their own.
        if (c.kind == VXKnobControl::Kind::eqBandSlider)
            w->setFixedHeight(300);
        // Stretch 0 and top alignment keep each control at its own size, so a low knob next to a
        // 300 px slider is neither stretched nor centred.
        layout->addWidget(w, 0, Qt::AlignTop);
    }
    // Takes up whatever is left of the fixed 1240 px, which keeps a panel of few controls packed
    // to the left.
    layout->addStretch(1);
    row->setFixedWidth(1240);
    stage.add(category + QStringLiteral(" · ") + name, row);
}

} // namespace

VX_GALLERY_PAGE(p1_knobs, "Rotary knobs and the band scale")
{
    loadCatalogue(); // the category names the pointers are drawn for
    stage.setColumns(6, 200);
    stage.add(QStringLiteral("continuous 0..100"), new VXknobCircle(knob(stage, QStringLiteral("Mix"), 0, 100, 35, 1, QStringLiteral("ValToStr_163"))));
    // The only knob here with kind 2. From 0 to 10 in steps of 1 it has eleven positions.
    stage.add(QStringLiteral("stepping 0..10"), new VXknobCircle(knob(stage, QStringLiteral("Subdivision"), 0, 10, 4, 1, QStringLiteral("0x99999999"), QStringLiteral("DLY"), 2)));
    // One step above the minimum: (-19.5 + 20) / 40 is 1.25 % of the range, so this shows a
    // negative fractional value close to the end stop.
    stage.add(QStringLiteral("-20..20 step 0.5 at -19.5"), new VXknobCircle(knob(stage, QStringLiteral("Gain"), -20, 20, -19.5, 0.5, QString())));
    // A wide range with a fine step: 19000 / 10 gives 1900 steps, and 8000 lies about 37 % of the
    // way up.
    stage.add(QStringLiteral("1000..20000 Hz, step 10"), new VXknobCircle(knob(stage, QStringLiteral("High Freq"), 1000, 20000, 8000, 10, QStringLiteral("ValToStr_156"))));
    stage.add(QStringLiteral("FX LOOP pointer"), new VXknobCircle(knob(stage, QStringLiteral("Send Level"), 0, 100, 80, 1, QString(), QStringLiteral("FX LOOP"))));
    // std::nullopt has to be passed explicitly, because leaving the argument out would give the
    // default category DLY.
    stage.add(QStringLiteral("no category"), new VXknobCircle(knob(stage, QStringLiteral("Level"), 0, 100, 0, 1, QString(), std::nullopt)));
    stage.newRow();
    stage.add(QStringLiteral("RulerPainter"), ruler());
    // The value 3 lies 15 of 24 units above the bottom, 62.5 % of the range. The second slider
    // sits right at the lower end and has no callback, so it also shows an empty one being passed.
    auto* band = new VxEQSlider(VxEQSliderConfig{-12, 12, 3, QStringLiteral("125"),
                                                 [&stage](double v) { stage.log(QStringLiteral("band -> %1").arg(v)); }});
    band->setFixedHeight(300);
    stage.add(QStringLiteral("VxEQSlider -12..12"), band);
    auto* low = new VxEQSlider(VxEQSliderConfig{-12, 12, -12, QStringLiteral("8k"), {}});
    low->setFixedHeight(300);
    stage.add(QStringLiteral("VxEQSlider at -12"), low);
}

VX_GALLERY_PAGE(p2_sliders, "Sliders, switches and band sliders")
{
    stage.setColumns(3, 410);
    // Makes a callback for a given label. The label is copied into it, since the strings passed
    // below are temporaries, while the stage is held by reference.
    auto log = [&stage](const QString& what) {
        return [&stage, what](double v) { stage.log(QStringLiteral("%1 -> %2").arg(what).arg(v)); };
    };
    VxSliderAppConfig level;
    level.min = -61;
    level.max = 20;
    level.value = -10;
    level.valueSuffix = QStringLiteral("dB");
    level.minString = vxTr(QStringLiteral("Mute"));
    level.title = vxTr(QStringLiteral("Volume"));
    level.onChanged = log(QStringLiteral("level"));
    auto* l = new VxSliderApp(level);
    l->setFixedWidth(380);
    stage.add(QStringLiteral("VxSliderApp -61..20 dB"), l);
    // A full copy of the config, callback included, so both sliders log under "level". Only the
    // value differs: it equals min, the case minString is there for.
    VxSliderAppConfig muted = level;
    muted.value = -61;
    auto* m = new VxSliderApp(muted);
    m->setFixedWidth(380);
    stage.add(QStringLiteral("VxSliderApp at min: minString"), m);
    VxSliderAppConfig pan;
    pan.min = -50;
    pan.max = 50;
    pan.value = -20;
    // With 0 as the middle of -50..50, the prefixes name the side and midString covers the centre.
    // The minus sign is then superfluous, so -20 is meant to read as 20 on the left.
    pan.lessThanPrefix = QStringLiteral("L");
    pan.moreThanPrefix = QStringLiteral("R");
    pan.midString = vxTr(QStringLiteral("Center"));
    pan.lessMidValueIgnoreNegative = true;
    pan.title = vxTr(QStringLiteral("Pan"));
    pan.onChanged = log(QStringLiteral("pan"));
    auto* p = new VxSliderApp(pan);
    p->setFixedWidth(380);
    stage.add(QStringLiteral("VxSliderApp pan"), p);

    SliderWidgetConfig s;
    s.accent = VXColors::appMain();
    s.label = vxTr(QStringLiteral("Volume"));
    // The entry box sits 2 % of the screen after the slider and is 8 % wide: keep it in the cell.
    s.labelWidth = 100;
    s.sliderWidth = 170;
    s.min = -61;
    s.max = 20;
    s.value = -61;
    s.onChanged = log(QStringLiteral("slider"));
    stage.add(QStringLiteral("SliderWidget at -61 (Mute)"), new SliderWidget(s));
    // The same config again with another value: the first slider stands at the minimum, this one
    // at 67 of 81 units, about 83 % of the range.
    s.value = 6;
    stage.add(QStringLiteral("SliderWidget at 6"), new SliderWidget(s));
    SwitchButtonConfig sw;
    sw.name = QStringLiteral("Trails");
    sw.onImage = QStringLiteral("assets/image/Switch/edit_btn_para_on_dly.png");
    // The off picture serves for the pressed state as well.
    sw.offImage = sw.pressedImage = QStringLiteral("assets/image/Switch/edit_btn_para_off.png");
    sw.value = true;
    sw.onChanged = [&stage](bool v) { stage.log(QStringLiteral("switch -> %1").arg(v)); };
    auto* sws = new QWidget;
    auto* swl = new QHBoxLayout(sws);
    swl->setContentsMargins(0, 0, 0, 0);
    swl->addWidget(new SwitchButton(sw));
    // Only value and name change for the second switch. The callback is shared, so the log doesn't
    // tell which of the two was operated.
    sw.value = false;
    sw.name = QStringLiteral("Sync");
    swl->addWidget(new SwitchButton(sw));
    swl->addStretch(1);
    sws->setFixedWidth(380);
    stage.add(QStringLiteral("SwitchButton on / off"), sws);

    const QColor accent = VXColors::appMain();
    auto& g = GlobalWidgets::_getInstance();
    stage.add(QStringLiteral("EQSliderWidget 0..10 step 0.5"),
              g.getSliderWidget(EQSliderAlignment::LeftAndRight, 380, 30, 0, 10, 0.5, 3.5, 1, QString(), accent, true,
                                log(QStringLiteral("eq")), QColor(0x21, 0x22, 0x25), 10));
    stage.add(QStringLiteral("EQSliderWidget inactive"),
              g.getSliderWidget(EQSliderAlignment::LeftAndRight, 380, 30, -15, 15, 0.1, -4.5, 2, QString(), accent, false,
                                log(QStringLiteral("inactive")), QColor(0x21, 0x22, 0x25), 10));
    // Takes the config instead of the finished widget, because enabled and symbol have to be set
    // before the slider is built from it.
    EQSliderWidgetConfig progress = GlobalWidgets::sliderWidgetConfig(EQSliderAlignment::LeftAndRight, 380, 30, 0, 100, 1, 42, 3,
                                                                    QString(), accent, true, {}, QColor(0x21, 0x22, 0x25), 10);
    progress.enabled = false;
    progress.symbol = QStringLiteral("%");
    stage.add(QStringLiteral("EQSliderWidget as progress (read-only)"), new EQSliderWidget(progress));
}

VX_GALLERY_PAGE(p3_dropdown, "Drop-down with its list open")
{
    stage.setColumns(3, 410);
    DropdownSearch<QString>::Config c;
    c.items = QStringList{QStringLiteral("None"), QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Both"),
                          QStringLiteral("1/4"), QStringLiteral("1/8D"), QStringLiteral("1/16")};
    c.selectedItem = QStringLiteral("Right");
    // The selection is optional; if nothing is selected, the log line ends after "picked ".
    c.onChanged = [&stage](const std::optional<QString>& v) { stage.log(QStringLiteral("picked ") + v.value_or(QString())); };
    auto* single = new DropdownSearch<QString>(c);
    single->setFixedSize(200, 35);
    stage.add(QStringLiteral("single selection (open)"), single);
    // Two of the three permitted choices are already made, so there is room for one more.
    auto multi = DropdownSearch<QString>::multiSelection(
        {QStringLiteral("Rock"), QStringLiteral("Blues"), QStringLiteral("Metal"), QStringLiteral("Jazz"), QStringLiteral("Funk")},
        [&stage](const QStringList& v) { stage.log(QStringLiteral("styles ") + v.join(QLatin1Char(','))); },
        {QStringLiteral("Rock"), QStringLiteral("Jazz")});
    auto* many = new DropdownSearch<QString>(multi);
    many->setFixedSize(300, 40);
    stage.add(QStringLiteral("multi selection (at most 3)"), many);
    // Neither items nor a selection are set, which shows the drop-down with nothing to offer.
    DropdownSearch<QString>::Config none;
    none.onChanged = [](const std::optional<QString>&) {};
    auto* empty = new DropdownSearch<QString>(none);
    empty->setFixedSize(200, 35);
    stage.add(QStringLiteral("no items"), empty);
    // Opened only once the page is shown, when the drop-down has its final place in the window for
    // the list to stand by.
    stage.afterShow([single] { single->openMenu(); });
}

VX_GALLERY_PAGE(p3b_dropdown_multi, "Drop-down with several choices, its list open")
{
    stage.setColumns(3, 410);
    // The items and the preselected texts both go through vxTr(). If only one side did, "Rock" and
    // "Jazz" would no longer match an item in a translated interface.
    auto multi = DropdownSearch<QString>::multiSelection(
        {vxTr(QStringLiteral("Rock")), vxTr(QStringLiteral("Blues")), vxTr(QStringLiteral("Metal")), vxTr(QStringLiteral("Jazz")),
         vxTr(QStringLiteral("Funk")), vxTr(QStringLiteral("Pop"))},
        [&stage](const QStringList& v) { stage.log(QStringLiteral("styles ") + v.join(QLatin1Char(','))); },
        {vxTr(QStringLiteral("Rock")), vxTr(QStringLiteral("Jazz"))});
    auto* many = new DropdownSearch<QString>(multi);
    many->setFixedSize(300, 40);
    stage.add(QStringLiteral("multi selection (open; at most 3, \"Sure\" reports)"), many);
    stage.afterShow([many] { many->openMenu(); });
}

VX_GALLERY_PAGE(p4_menus, "Anchored popup menu and context menu")
{
    stage.setColumns(3, 410);
    auto* anchor = new VXText(QStringLiteral("anchor ▾"));
    anchor->setFixedSize(120, 30);
    stage.add(QStringLiteral("customShowMenu under the anchor"), anchor);
    // The entries are created inside the callback, so every call returns new widgets and none is
    // used by two menus.
    auto* area = new ContextMenuArea(new VXText(QStringLiteral("right-click here")), [](ContextMenu&) {
        QList<QWidget*> entries;
        for (const char* t : {"Copy", "Paste", "Rename", "Delete"}) {
            auto* e = new VXText(vxTr(QString::fromLatin1(t)));
            e->setFixedHeight(24);
            entries << e;
        }
        return entries;
    });
    area->setFixedSize(200, 40);
    stage.add(QStringLiteral("ContextMenuArea (opened at 1000,300)"), area);
    stage.afterShow([&stage, anchor] {
        QList<QWidget*> entries;
        for (const char* t : {"Copy", "Paste", "Rename", "Delete"}) {
            auto* text = new VXText(vxTr(QString::fromLatin1(t)));
            text->setFixedWidth(140);
            entries << new CustomPopupMenuItem(text, 40);
        }
        // A strip one pixel high along the anchor's lower edge, in window coordinates. An anchor
        // of 120 x 30 at (20, 50) gives a strip at (20, 80) that is 120 wide, so the menu hangs
        // below the anchor and doesn't cover it.
        const QRectF r(anchor->mapTo(stage.window(), QPoint(0, anchor->height())), QSizeF(anchor->width(), 1));
        customShowMenu(anchor, entries, VXRelativeRect::fromRect(r, QSizeF(stage.window()->size())), QColor(0xFF181819u), 4);
        // Opened at a fixed point of the window, without a click on the area above, so that the
        // page always shows the menu in the same spot.
        showContextMenu(QPoint(1000, 300), stage.window(), [](ContextMenu&) {
            QList<QWidget*> entries;
            for (const char* t : {"Copy", "Paste", "Rename", "Delete"}) {
                auto* e = new VXText(vxTr(QString::fromLatin1(t)));
                e->setFixedHeight(24);
                entries << e;
            }
            return entries;
        });
    });
}

VX_GALLERY_PAGE(p5_rows, "Settings rows")
{
    stage.setColumns(2, 620);
    auto& g = GlobalWidgets::_getInstance();
    auto logInt = [&stage](const QString& what) {
        return [&stage, what](int v) { stage.log(QStringLiteral("%1 -> %2").arg(what).arg(v)); };
    };
    stage.add(QStringLiteral("getDownbox [\"A\",\"\",\"B\"] at 1"),
              g.getDownbox(vxTr(QStringLiteral("Language")), 200, {QStringLiteral("A"), QString(), QStringLiteral("B")}, 1,
                           logInt(QStringLiteral("downbox"))));
    // Index 0 with an empty list: there is no item the index could refer to, and the row must cope
    // with that.
    stage.add(QStringLiteral("getDownbox without texts"), g.getDownbox(vxTr(QStringLiteral("Input")), 200, {}, 0, logInt(QStringLiteral("empty"))));
    // The colour is passed as a 64-bit integer because 0xFF4F78FF, with its alpha byte at the top,
    // is larger than a signed 32-bit int can hold. Base 16 in the log shows it as ff4f78ff.
    stage.add(QStringLiteral("getColorWidget at 0xFF4F78FF"),
              g.getColorWidget(vxTr(QStringLiteral("Color")), 0xFF4F78FF,
                               [&stage](int64_t c) { stage.log(QStringLiteral("colour %1").arg(c, 0, 16)); }));
    stage.add(QStringLiteral("getTextImageButWidget at 1"),
              g.getTextImageButWidget(vxTr(QStringLiteral("Auto Cab Match")),
                                      vxTr(QStringLiteral("Automatically match a cab when switching amps")), 1,
                                      logInt(QStringLiteral("switch"))));
    stage.add(QStringLiteral("getParameSlider"),
              g.getParameSlider(100, 0, [&stage](double v) { stage.log(QStringLiteral("param %1").arg(v)); },
                                vxTr(QStringLiteral("Brightness")), 65));
    VxSliderAppConfig under;
    under.min = 0;
    under.max = 100;
    under.value = 30;
    under.title = vxTr(QStringLiteral("Volume"));
    // The config has no onChanged, so moving the slider isn't logged; only the tap on the tile is.
    stage.add(QStringLiteral("VXUnderLineListTile"), new VXUnderLineListTile(under, stage.logger(QStringLiteral("tile tapped"))));
    auto* cells = new QWidget;
    auto* cl = new QHBoxLayout(cells);
    cl->setContentsMargins(0, 0, 0, 0);
    ListViewCellConfig a;
    a.text = vxTr(QStringLiteral("Global EQ"));
    a.selected = true;
    a.onTap = stage.logger(QStringLiteral("cell 1"));
    cl->addWidget(new ListViewCell(a));
    ListViewCellConfig b;
    b.text = vxTr(QStringLiteral("Firmware Update"));
    b.badge = true;
    b.onTap = stage.logger(QStringLiteral("cell 2"));
    cl->addWidget(new ListViewCell(b));
    cells->setFixedWidth(600);
    stage.add(QStringLiteral("ListViewCell selected / with badge"), cells);
    stage.add(QStringLiteral("getTextButWidget"),
              g.getTextButWidget(0, vxTr(QStringLiteral("Export Syslog")), vxTr(QStringLiteral("Export")),
                                 [&stage](bool) { stage.log(QStringLiteral("export")); }));
}

VX_GALLERY_PAGE(p5b_rows_more, "Settings rows: value map, picture choice, line, button rows")
{
    stage.setColumns(2, 620);
    auto& g = GlobalWidgets::_getInstance();
    const QStringList strip{vxTr(QStringLiteral("RGBNormal")), vxTr(QStringLiteral("Intensity")), vxTr(QStringLiteral("OFF"))};
    // Maps each translated text to its place in the strip: the first to 0, the second to 1, the
    // third to 2. QMap sorts by key, so the order for display has to come from the list. The three
    // translations must differ, or a later one would overwrite an earlier one.
    QMap<QString, int> values;
    for (int i = 0; i < strip.size(); ++i)
        values.insert(strip[i], i);
    stage.add(QStringLiteral("getDownboxMap at the second text"),
              g.getDownboxMap(vxTr(QStringLiteral("LED Strip")), 150, 200, strip, values, strip[1],
                              [&stage](int v) { stage.log(QStringLiteral("map -> %1").arg(v)); }));
    stage.add(QStringLiteral("getLine"), g.getLine());
    auto* choices = new QWidget;
    auto* cl = new QHBoxLayout(choices);
    cl->setContentsMargins(0, 0, 0, 0);
    // The last two arguments decide which picture is chosen: they are equal here (0, 0) and differ
    // for the second (0, 1), so the first one is marked.
    cl->addWidget(g.getselectImageMode(QStringLiteral("assets/image/EffectIcons/AMP/Velvet_Verb_HQ.png"), vxTr(QStringLiteral("Mode 1")),
                                       [&stage](int v) { stage.log(QStringLiteral("mode %1").arg(v)); }, 0, 0));
    cl->addWidget(g.getselectImageMode(QStringLiteral("assets/image/EffectIcons/DLY/Tape_Echo.png"), vxTr(QStringLiteral("Mode 2")),
                                       [&stage](int v) { stage.log(QStringLiteral("mode %1").arg(v)); }, 0, 1));
    cl->addStretch(1);
    choices->setFixedWidth(600);
    stage.add(QStringLiteral("getselectImageMode (the first chosen)"), choices);
    stage.add(QStringLiteral("getRichTextButWidget"),
              g.getRichTextButWidget(vxTr(QStringLiteral("Firmware Version: ")), QStringLiteral("V1.3.5"), vxTr(QStringLiteral("Update")),
                                     [&stage](bool) { stage.log(QStringLiteral("update")); }));
    stage.add(QStringLiteral("getTextButWidget"),
              g.getTextButWidget(0, vxTr(QStringLiteral("Using Help")), vxTr(QStringLiteral("Online Manual")),
                                 [&stage](bool) { stage.log(QStringLiteral("manual")); }));
}

VX_GALLERY_PAGE(p5c_progress_alert, "Settings rows: the progress alert")
{
    // Shared because the opener runs after this page function has returned; its copy of the
    // pointer keeps the value alive. Nothing here changes it, so the alert stays at 42 %.
    auto progress = std::make_shared<VXProgressPercent>(42.0);
    stage.opener(QStringLiteral("open getProgressAlert at 42 %"), [&stage, progress] {
        GlobalWidgets::_getInstance().getProgressAlert(stage.window(), vxTr(QStringLiteral("Firmware Update")),
                                                         vxTr(QStringLiteral("The latest firmware is being updated.")), progress);
    });
}

VX_GALLERY_PAGE(p6_text_inputs, "Search bar and tags")
{
    stage.setColumns(2, 620);
    stage.add(QStringLiteral("SearchBarWidget"),
              new SearchBarWidget([&stage](const QString& t) { stage.log(QStringLiteral("search ") + t); }, [] {}));
    // The callback returns an empty optional, meaning it has no objection to a tag.
    auto* tags = new VXTextFieldTags([](const QString&) { return std::optional<QString>(); }, vxTr(QStringLiteral("Tags")));
    tags->setFixedWidth(420);
    // The tags go in through the controller's submit call, so the page shows them without anyone
    // typing.
    tags->controller()->onSubmitted(QStringLiteral("rock"));
    tags->controller()->onSubmitted(QStringLiteral("blues"));
    tags->controller()->onSubmitted(QStringLiteral("clean"));
    stage.add(QStringLiteral("VXTextFieldTags with three tags"), tags);
    auto* full = new VXTextFieldTags([](const QString&) { return std::optional<QString>(); });
    full->setFixedWidth(420);
    // Five tags fit; submitting "f" as the sixth brings up the limit error that the caption speaks
    // of.
    for (const char* t : {"a", "b", "c", "d", "e", "f"})
        full->controller()->onSubmitted(QString::fromLatin1(t));
    stage.add(QStringLiteral("a 6th tag: the limit error"), full);
}

VX_GALLERY_PAGE(p7_panel_delay, "Knob panels from the catalogue (delay, modulation)")
{
    // One column of 1250 px, just wide enough for the 1240 px rows that panel() builds.
    stage.setColumns(1, 1250);
    // Category and model names are looked up as they stand, so a model renamed in the catalogue
    // drops out of the page and only leaves "no model" in the log.
    panel(stage, QStringLiteral("DLY"), QStringLiteral("Tape Echo"));
    panel(stage, QStringLiteral("MOD"), QStringLiteral("Silk Chorus"));
    panel(stage, QStringLiteral("FX LOOP"), QStringLiteral("FX Loop"));
}

VX_GALLERY_PAGE(p8_panel_cab_amp, "Knob panels from the catalogue (amp, cabinet, volume)")
{
    stage.setColumns(1, 1250);
    panel(stage, QStringLiteral("AMP"), QStringLiteral("Amber Crunch"));
    panel(stage, QStringLiteral("CAB"), QStringLiteral("1x8 Pine"));
    panel(stage, QStringLiteral("VOL"), QStringLiteral("Volume"));
}

VX_GALLERY_PAGE(p9_panel_eq, "Knob panel from the catalogue (graphic EQ)")
{
    stage.setColumns(1, 1250);
    panel(stage, QStringLiteral("EQ"), QStringLiteral("Graphic 10"));
}

VX_GALLERY_PAGE(q1_import_picker, "Patch import destination picker")
{
    const char* names[] = {"Velvet Crunch", "Glass Clean", "Hot Lead", "Ambient Pad", "Bass Boost"};
    QStringList patches;
    // Five names repeated to fill 300 rows, so i = 7 gives "Hot Lead". The list is long enough to
    // make the picker scroll.
    for (int i = 0; i < 300; ++i)
        patches << QString::fromLatin1(names[i % 5]);
    // The patch list is captured by copy, since the opener is used after this function has
    // returned.
    stage.opener(QStringLiteral("open the picker (3 files, row 4 chosen)"), [&stage, patches] {
        VXAlertWidget::getImprtAlert({4, 7}, nullptr, {QStringLiteral("a.prst"), QStringLiteral("b.prst"), QStringLiteral("c.prst")},
                                                    VXDeviceModel::qx720, patches,
                                                    [&stage](const QList<int>& r) {
                                                        QStringList s;
                                                        // The log takes one string, so the chosen rows are
                                                        // joined: 4, 5 and 6 become "4,5,6".
                                                        for (int i : r)
                                                            s << QString::number(i);
                                                        stage.log(QStringLiteral("import to ") + s.join(QLatin1Char(',')));
                                                    },
                                                    stage.logger(QStringLiteral("cancelled")));
    });
}

VX_GALLERY_PAGE(q2_save_as, "\"Save As\" window")
{
    stage.opener(QStringLiteral("open \"Save As\" at index 7"), [&stage] {
        // The window is created inside the opener, so each opening starts afresh with the same
        // name and index, whatever was entered before.
        auto* w = VXAlertWidget::getPresetSaveWindow(
            nullptr, vxTr(QStringLiteral("Save As")), QStringLiteral("Velvet Crunch"), 7, VXDeviceModel::qx720,
            VXPresetSaveWindow::kPatchCount,
            [&stage](int i, const QString& n) { stage.log(QStringLiteral("save %1 as %2").arg(i).arg(n)); });
        VXAlertWidget::showAlertBox(nullptr, w, VXAlertWidget::getAppDefaultStyle());
    });
}

VX_GALLERY_PAGE(q3_save_template, "\"Save Template\" dialog")
{
    stage.opener(QStringLiteral("open \"Save Template\" at position 4"), [&stage] {
        // The callback receives the position and name that the dialog reports; 4 and "Wide Stereo"
        // are what it starts with.
        SaveTemplateDialog::show([&stage](int p, const QString& n) { stage.log(QStringLiteral("template %1 %2").arg(p).arg(n)); },
                                 4, QStringLiteral("Wide Stereo"));
    });
}

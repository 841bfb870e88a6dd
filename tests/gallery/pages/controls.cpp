// The basic controls: dialog buttons, self-shrinking texts, divider, list row, image buttons,
// check-box rows, spinner, progress slots and the corner border.
#include "gallery.h"

#include "Views/Editor/border/vx_border.h"
#include "Widgets/image_button.h"
#include "Widgets/keep_alive_wrapper.h"
#include "Widgets/list_checkBox.h"
#include "Widgets/vx_gradient_progress_bar.h"
#include "Widgets/vx_spinner.h"
#include "res/VXLocalizations.h"
#include "res/colors.h"
#include "res/font.h"
#include "vx_components_package/vx_button.h"
#include "vx_components_package/vx_divider.h"
#include "vx_components_package/vx_list_tile.h"
#include "vx_components_package/vx_text.h"

#include <QPainter>

#include <memory>

namespace {

// Makes a text without a parent; whatever it is put into takes it over. The height for several
// lines is worked out last, because it depends on the font size and the line limit set before it.
VXText* label(const QString& t, double px = VXFonts::font_14, int maxLines = 1, int width = 280)
{
    auto* w = new VXText(t);
    w->setFontSize(px);
    w->setMaxLines(maxLines);
    w->setFixedWidth(width);
    if (maxLines != 1)
        w->setFixedHeight(w->heightForWidth(width));
    return w;
}

// Draws a border round a small captioned box, so that bracket lengths can be compared side by
// side.
class BorderDemo : public QWidget {
public:
    BorderDemo(double length, QString caption) : _border{length, 2, Qt::red}, _caption(std::move(caption))
    {
        setFixedSize(90, 70);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The box is smaller than the 90 x 70 widget, leaving 10 at the sides and 5 above and
        // below, so strokes that reach past its edge are not clipped.
        const QRectF box(10, 5, 70, 60);
        // Inset by 4 on each side, which gives 62 x 52 starting at 14,9 and keeps the fill apart
        // from the border lines.
        p.fillRect(box.adjusted(4, 4, -4, -4), QColor(0xFF1E1F22u));
        _border.paint(p, box, 8); // the radius is ignored: square brackets
        p.setPen(QColor(0xFF999999u));
        p.setFont(VXFonts::font(11));
        p.drawText(box, Qt::AlignCenter, _caption);
    }

private:
    VxBorder _border;
    QString _caption;
};

} // namespace

VX_GALLERY_PAGE(e_controls, "Basic controls")
{
    // Eighteen cells in four columns make four full rows and a fifth with two cells.
    stage.setColumns(4, 300);
    // stage.logger() supplies a ready callback, so a tap shows up in the status line without a
    // lambda for each control.
    stage.add(QStringLiteral("ConfirmButton, label \"\""), new ConfirmButton(140, QString(), stage.logger(QStringLiteral("OK tapped"))));
    stage.add(QStringLiteral("CancelButton (label ignored)"), new CancelButton(140, stage.logger(QStringLiteral("Cancel tapped"))));
    stage.add(QStringLiteral("delete style"),
              new ConfirmButton(140, vxTr(QStringLiteral("Delete")), stage.logger(QStringLiteral("Delete tapped")),
                                QColor(0xFFD43333u), QColor(0xFFFAFAFAu)));
    stage.add(QStringLiteral("long label in 140: shrinks to 12, then …"),
              new ConfirmButton(140, vxTr(QStringLiteral("Installing the latest application will exit the currently running application. Are you sure to continue?")),
                                stage.logger(QStringLiteral("long label tapped"))));
    stage.add(QStringLiteral("label that shrinks but fits"),
              new ConfirmButton(140, vxTr(QStringLiteral("Upload Cloud Success")), stage.logger(QStringLiteral("tapped"))));
    // The same sentence is used here and in the next cell, at the same size and width, so cutting
    // off and wrapping can be compared.
    stage.add(QStringLiteral("VXText one line (ellipsis)"),
              label(vxTr(QStringLiteral("If the device is not connected for a long time, please try restarting the device or software.")), 16, 1, 260));
    stage.add(QStringLiteral("VXText two lines"),
              label(vxTr(QStringLiteral("If the device is not connected for a long time, please try restarting the device or software.")), 16, 2, 260));
    auto* divider = new VxDivider();
    // add() aligns a control to the left instead of stretching it, so the divider would get no
    // more than its own preferred width without this.
    divider->setFixedWidth(280);
    stage.add(QStringLiteral("VxDivider"), divider);

    // The three texts take 60 + 160 + 20 = 240 of the row's 280, which leaves 40 for the gaps.
    auto* tile = new CustomListTile(label(QStringLiteral("A01-1"), 14, 1, 60), label(QStringLiteral("Velvet Crunch"), 14, 1, 160),
                                    label(QStringLiteral("›"), 16, 1, 20), stage.logger(QStringLiteral("list row tapped")));
    tile->setFixedWidth(280);
    stage.add(QStringLiteral("CustomListTile in KeepAliveWrapper"), new KeepAliveWrapper(true, tile));

    // The last argument is the number handed back to the callback, which tells the two buttons
    // apart: false from this one logs "band 1 -> 0".
    auto* on = new ImageButton(QStringLiteral("assets/image/Edit-Tool/edit_tool_btn_template.png"), vxTr(QStringLiteral("Band 1")),
                               70, [&stage](bool v, int i) { stage.log(QStringLiteral("band %1 -> %2").arg(i).arg(v)); }, true, 1);
    stage.add(QStringLiteral("ImageButton on"), on);
    stage.add(QStringLiteral("ImageButton off"),
              new ImageButton(QStringLiteral("assets/image/Edit-Tool/edit_tool_btn_template.png"), vxTr(QStringLiteral("Band 2")), 70,
                              [&stage](bool v, int i) { stage.log(QStringLiteral("band %1 -> %2").arg(i).arg(v)); }, false, 2));
    auto* tools = new QWidget;
    // No layout is used here: the buttons sit 42 apart at 0, 42 and 84, so the holder needs a
    // fixed size to get its place in the cell.
    tools->setFixedSize(120, 32);
    auto report = [&stage](const VXTapDetails& d) {
        stage.log(QStringLiteral("tool tapped at %1,%2").arg(d.localPosition.x()).arg(d.localPosition.y()));
    };
    (new EditToolImageButton(report, QStringLiteral("assets/image/Edit-Tool/edit_tool_btn_patch_settings.png"), true, tools))->move(0, 0);
    (new EditToolImageButton(report, QStringLiteral("assets/image/Edit-Tool/edit_tool_btn_save.png"), true, tools))->move(42, 0);
    (new EditToolImageButton(report, QStringLiteral("assets/image/Edit-Tool/edit_tool_btn_template.png"), false, tools))->move(84, 0);
    stage.add(QStringLiteral("EditToolImageButton (3rd inactive)"), tools);

    // The owner stores the reported value and sets it back.
    auto checkRow = [&stage](bool value, const QString& text) {
        // The callback needs the row, but the row can only be made with the callback. Both share
        // this pointer, which is filled in after construction, so the callback must not run before
        // then. It is shared because taps come long after checkRow() has returned.
        auto self = std::make_shared<List_checkBox*>(nullptr);
        auto* row = new List_checkBox(value, [self, &stage](bool v) {
            (*self)->setValue(v);
            stage.log(QStringLiteral("check box -> %1").arg(v));
        }, text);
        *self = row;
        return row;
    };
    auto* ticked = checkRow(true, QStringLiteral("A01-1  Velvet Crunch"));
    auto* unticked = checkRow(false, vxTr(QStringLiteral("Import from local")));
    stage.add(QStringLiteral("List_checkBox ticked"), ticked);
    stage.add(QStringLiteral("List_checkBox"), unticked);
    stage.add(QStringLiteral("spinner (accent)"), new VXSpinner(VXColors::appMain()));
    stage.add(QStringLiteral("spinner (lock colour)"), new VXSpinner(QColor(0xFFE2AA50u)));
    auto* borders = new QWidget;
    // Three demos 90 wide at 0, 95 and 190 fill exactly 280, with gaps of 5.
    borders->setFixedSize(280, 70);
    (new BorderDemo(6, QStringLiteral("L 6")))->setParent(borders);
    auto* b8 = new BorderDemo(8, QStringLiteral("L 8"));
    // setParent() leaves a widget hidden, but as it was not hidden explicitly it appears with its
    // parent when add() shows the cell.
    b8->setParent(borders);
    b8->move(95, 0);
    auto* b10 = new BorderDemo(10, QStringLiteral("L 10"));
    b10->setParent(borders);
    b10->move(190, 0);
    stage.add(QStringLiteral("VxBorder (accent at paint)"), borders);
    auto* slots = new QWidget;
    // The two slots paint nothing, so a blank area is the expected picture here; the fixed size
    // still reserves its room.
    slots->setFixedSize(60, 200);
    (new VXGradientProgress(slots))->move(0, 0);
    (new VXGradientProgress(slots))->move(30, 0);
    stage.add(QStringLiteral("VXGradientProgress (draws nothing)"), slots);
}

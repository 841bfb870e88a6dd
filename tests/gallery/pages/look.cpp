// Colours, font sizes, texts and artwork of the kit.
#include "gallery.h"

#include "res/VXArtwork.h"
#include "res/VXLocalizations.h"
#include "res/colors.h"
#include "res/font.h"

#include <QPainter>

namespace {

// A small painted swatch row for a list of colours.
class Swatches : public QWidget {
public:
    Swatches(QList<QColor> colours, QString name) : _colours(std::move(colours)), _name(std::move(name))
    {
        setFixedSize(280, 34);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        int x = 0;
        for (const QColor& c : _colours) {
            p.setBrush(c);
            p.setPen(QColor(0x44, 0x44, 0x44));
            // Swatches are 28 px wide at a 34 px pitch, which leaves a 6 px gap. The half-pixel
            // offset centres the one-pixel outline on whole pixels, so that it stays sharp.
            p.drawRoundedRect(QRectF(x + 0.5, 2.5, 28, 28), 4, 4);
            x += 34;
        }
        p.setPen(QColor(0xCC, 0xCC, 0xCC));
        p.setFont(VXFonts::font(VXFonts::font_14));
        // x now stands one pitch past the last swatch. With one colour it is 34, so the name
        // starts at 40 and has 280 - 34 - 6 = 240 px left; each further colour takes 34 px from
        // it.
        p.drawText(QRectF(x + 6, 0, width() - x - 6, height()), Qt::AlignVCenter | Qt::AlignLeft, _name);
    }

private:
    QList<QColor> _colours;
    QString _name;
};

// Draws one text in a given size, weight and colour, in a widget measured to fit it. The font is
// made once in the constructor, so that measuring and painting use the same one.
class TextSpecimen : public QWidget {
public:
    TextSpecimen(QString text, double px, int weight = 400, QColor colour = QColor(0xCC, 0xCC, 0xCC))
        : _text(std::move(text)), _font(VXFonts::font(px, weight)), _colour(colour)
    {
        const QSizeF s = boundingTextSize(_text, _font);
        // int() cuts off the fraction and the 2 px make up for it: a width of 40.7 becomes 42.
        // Width stops at 290, and as paintEvent() doesn't wrap, a longer line is cut at the right
        // edge.
        setFixedSize(std::min(290, int(s.width()) + 2), int(s.height()) + 2);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setFont(_font);
        p.setPen(_colour);
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignTop, _text);
    }

private:
    QString _text;
    QFont _font;
    QColor _colour;
};

// Shows one piece of artwork on a dark square with a 4 px margin on each side, hence the size + 8.
// Without a tint the empty optional goes on to VXArtwork::paint as it is.
class ArtworkTile : public QWidget {
public:
    ArtworkTile(QString path, int size, std::optional<QColor> tint = std::nullopt)
        : _path(std::move(path)), _size(size), _tint(tint)
    {
        setFixedSize(size + 8, size + 8);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x20, 0x21, 0x23));
        VXArtwork::paint(p, QRectF(4, 4, _size, _size), _path, _tint);
    }

private:
    QString _path;
    int _size;
    std::optional<QColor> _tint;
};

} // namespace

VX_GALLERY_PAGE(a_look, "Colours and font sizes")
{
    stage.setColumns(4, 300);
    // The caption is fixed text, not read from appMain(), so a new accent colour means changing it
    // here too.
    stage.add(QStringLiteral("accent (app_main)"), new Swatches({VXColors::appMain()}, QStringLiteral("0xFFF4B755")));
    for (const char* name : {"PRE AMP", "AMP", "IR", "CAB", "EQ", "DRV", "DYN", "FREQ", "RVB", "FX LOOP", "VOL",
                             "MOD", "WAH", "DLY", "CATCH", "CLONE", "other"}) {
        const QString n = QString::fromLatin1(name);
        stage.add(QStringLiteral("getProgressColor(\"%1\")").arg(n), new Swatches(getProgressColor(n), n));
    }
    stage.newRow();
    const std::pair<const char*, double> sizes[] = {
        {"font_10", VXFonts::font_10}, {"font_12", VXFonts::font_12}, {"font_14", VXFonts::font_14},
        {"font_16", VXFonts::font_16}, {"font_18", VXFonts::font_18}, {"font_20", VXFonts::font_20},
        {"font_25", VXFonts::font_25}, {"font_30", VXFonts::font_30}};
    // The sample puts Latin letters with a descender next to Chinese characters, so that both
    // scripts can be compared at each size.
    for (const auto& [name, px] : sizes)
        stage.add(QString::fromLatin1(name), new TextSpecimen(vxTr(QStringLiteral("Patch")) + QStringLiteral(" Ag 预设 Patch"), px));
}

VX_GALLERY_PAGE(b_translations, "Translations (telling rows)")
{
    stage.setColumns(3, 400);
    // Trailing blanks, capitals and spelling are part of the keys. "OFF" and "OFF ", or "Reset
    // Patches" and "Reset patches", are separate lookups, and tidying "Uplaod" would ask for
    // another key.
    const char* keys[] = {"OFF", "OFF ", "ON", "ON ", "Max. ", "characters", "Output Source", "Output Source ",
                          "Reset Patches", "Reset patches", "Uplaod", "Footswitch Settings", "Level", "Source",
                          "Do you really want to delete this folder?", "Getting datas...",
                          "System overload !\n Please try to reorganize your effect chain !",
                          VXLocalizations::kGlobalTempoDescription, "Velvet Verb HQ"};
    for (const char* k : keys) {
        const QString key = QString::fromUtf8(k);
        QString caption = key;
        // Only the caption is changed: a line break is shown there as a backslash and an n, while
        // vxTr() below gets the untouched key.
        caption.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        stage.add(QStringLiteral("\"%1\"").arg(caption), new TextSpecimen(vxTr(key), VXFonts::font_14));
    }
    // Put together from two translated pieces around a number, so the blank before 16 comes from
    // the first piece.
    stage.add(QStringLiteral("rename hint"),
              new TextSpecimen(vxTr(QStringLiteral("Max. ")) + QStringLiteral("16") + vxTr(QStringLiteral("characters")),
                               VXFonts::font_14, 400, QColor(0x66, 0x66, 0x66)));
}

VX_GALLERY_PAGE(c_artwork, "Artwork: drawings, category tiles, placeholder")
{
    stage.setColumns(6, 195);
    const char* names[] = {"assets/image/note_icon_save ok.png", "assets/image/note_icon_note.png",
                           "assets/image/note_icon_ok.png", "assets/image/note_icon_warning.png",
                           "assets/image/Community/alert_icon.png",
                           "assets/image/Edit-Tool/edit_tool_btn_patch_settings.png",
                           "assets/image/Edit-Tool/edit_tool_btn_save.png",
                           "assets/image/Edit-Tool/edit_tool_btn_template.png",
                           "assets/image/Edit-ParaEdit/edit_para_icon_category.png"};
    for (const char* n : names) {
        const QString path = QString::fromUtf8(n);
        // Section -1 is the part after the last slash, here the bare file name.
        stage.add(path.section(QLatin1Char('/'), -1), new ArtworkTile(path, 48));
    }
    // The same icon stands untinted in the row above, which makes the effect of the tint visible.
    stage.add(QStringLiteral("toast icon, accent tint"),
              new ArtworkTile(QStringLiteral("assets/image/note_icon_ok.png"), 24, VXColors::appMain()));
    stage.newRow();
    const char* models[] = {"assets/image/EffectIcons/AMP/Velvet_Verb_HQ.png", "assets/image/EffectIcons/DLY/Tape_Echo.png",
                            "assets/image/EffectIcons/PRE_AMP/Clean_Boost.png", "assets/image/EffectIcons/CLONE/Sound_Clone.png",
                            "assets/image/EffectIcons/FX_LOOP/Loop.png", "assets/image/EffectIcons/MOD/Chorus.png"};
    for (const char* n : models) {
        const QString path = QString::fromUtf8(n);
        // Section -2 keeps the folder as well, as in "AMP/Velvet_Verb_HQ.png", so the caption also
        // names the category.
        stage.add(QStringLiteral("tile: ") + path.section(QLatin1Char('/'), -2), new ArtworkTile(path, 60));
    }
    stage.newRow();
    stage.add(QStringLiteral("no drawing: placeholder"), new ArtworkTile(QStringLiteral("assets/image/Module/not_drawn_yet.png"), 48));
}

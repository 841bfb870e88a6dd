/*
 * Supplies what both upload forms are built from: labelled rows, the form's frame, the progress
 * overlay, the link help and the panel base. Input goes from a widget into VXUploadFields, and its
 * signals write the stored state back, each write being skipped when the widget already shows that
 * text. A form calls beginForm(), adds its rows and ends with finishForm(). Panels go on screen
 * through openOn(), which leaves them the handle that closeSelf() needs.
 */
#include "Views/Cloud/upload/upload_rows.h"

#include "Views/Cloud/upload/image_crop_page.h"
#include "Views/Cloud/upload/upload_artwork.h"
#include "Views/User/user_artwork.h"
#include "Widgets/VXTextFieldTags/textfield_tags.h"
#include "Widgets/common/vx_form_parts.h"
#include "Widgets/common/vx_scroll_style.h"
#include "provider/upload/upload_cover.h"
#include "provider/upload/upload_flow.h"
#include "res/VXArtwork.h"
#include "res/VXLocalizations.h"
#include "res/colors.h"
#include "res/font.h"
#include "res/http_request.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"
#include "vx_components_package/vx_text.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QColor kField(0xFF0A0A0Bu);

class AccentButton : public QAbstractButton {
public:
    AccentButton(const QString& text, double width, double height)
    {
        setText(text);
        VXScaled::fixedSize(this, width, height);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor c = VXColors::appMain();
        // The factor 125 divides the colour's brightness by 1.25 while the button is held.
        if (isDown())
            c = c.darker(125);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(QRectF(rect()), VXSize::sr(6), VXSize::sr(6));
        // The label is fitted to the width less 12 scaled units, so a long translation keeps a
        // margin at both ends.
        const VXTextFit fit = vxFitText(text(), VXFonts::font(15, 600), width() - VXSize::sw(12), 1, 10);
        vxDrawFittedText(p, QRectF(rect()), fit, Qt::AlignCenter, QColor(0xFF101010u));
    }
};

class LinkText : public QAbstractButton {
public:
    explicit LinkText(const QString& text)
    {
        setText(text);
        setCursor(Qt::PointingHandCursor);
        // A click on the link does not itself take the keyboard, so a link being typed is not
        // ended by it.
        setFocusPolicy(Qt::NoFocus);
    }
    QSize sizeHint() const override
    {
        // A bare QAbstractButton has no size hint of its own, and the left-aligned layout cell
        // relies on one. The font must be the one paintEvent() uses, or the text is cut.
        const QFontMetrics m(VXFonts::font(12));
        return QSize(m.horizontalAdvance(text()) + 2, m.height() + 2);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QFont f = VXFonts::font(12);
        // The underline follows the pointer. Qt does not repaint a plain widget on enter and
        // leave, so the two handlers below ask for it.
        f.setUnderline(underMouse());
        p.setFont(f);
        p.setPen(VXColors::appMain());
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
};

// A field on the forms' dark, framed box.
VXFieldFrame* fieldFrame(QWidget* field, double height)
{
    VXFieldFrameLook look;
    look.fill = kField;
    look.edge = QColor(0xFF3B3C3Du);
    look.focusEdge = QColor(0xFF636466u);
    look.radius = 4;
    look.left = 10;
    look.top = 2;
    look.right = 8;
    look.bottom = 2;
    // rebuild() of the link rows climbs from a field to its row by way of this frame, so the field
    // must remain the frame's direct child.
    return new VXFieldFrame(field, height, look);
}

QLineEdit* lineEdit(const QString& hint)
{
    auto* edit = new QLineEdit;
    // The frame around the field draws the border, so the edit's own is switched off.
    edit->setFrame(false);
    VXScaled::font(edit, 13);
    vxDarkFieldPalette(edit, QColor(0xFFE6E6E6u));
    // The panel's scroll area is styled: a field needs its own look or it falls back to white.
    edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: #E6E6E6; }"));
    edit->setPlaceholderText(hint);
    return edit;
}

} // namespace

// ---- building blocks ---------------------------------------------------------------------------

VXText* VXUploadUi::text(const QString& text, double px, const QColor& colour, int maxLines, int weight)
{
    return vxText(text, px, colour, maxLines, weight);
}

QWidget* VXUploadUi::labelColumn(const QString& label, bool required, VXText** counter, QWidget* below)
{
    // From top to bottom: star and label, the counter, the extra widget. The caller receives the
    // counter through `counter` to write to, but the column owns it, as it owns `below`.
    auto* column = new QWidget;
    VXScaled::fixedWidth(column, kLabelWidth);
    auto* layout = new QVBoxLayout(column);
    VXScaled::margins(layout, 0, 6, 6, 0);
    VXScaled::spacing(layout, 2);
    auto* head = new QHBoxLayout;
    head->setContentsMargins(0, 0, 0, 0);
    VXScaled::spacing(head, 2);
    if (required)
        head->addWidget(text(QStringLiteral("*"), 14, kStar), 0, Qt::AlignTop);
    // The label takes the width beside the star and may wrap to two lines.
    head->addWidget(text(label, 14, kText, 2), 1);
    layout->addLayout(head);
    if (counter) {
        *counter = text(QString(), 12, kFaint);
        (*counter)->setObjectName(QStringLiteral("counter"));
        layout->addWidget(*counter);
    }
    if (below)
        layout->addWidget(below, 0, Qt::AlignLeft);
    // The stretch holds the label at the top when the control beside it is taller, as with the
    // description's box.
    layout->addStretch(1);
    return column;
}

QWidget* VXUploadUi::row(QWidget* labelColumn, QWidget* control)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The label column has a fixed width and the control takes the rest, so the controls of
    // different rows start at the same x.
    layout->addWidget(labelColumn, 0);
    layout->addWidget(control, 1);
    return row;
}

void VXUploadUi::vxUploadStyleRows(QScrollArea* area)
{
    vxStyleScrollArea(area, 4);
    // The rows lie on the panel itself.
    area->viewport()->setStyleSheet(QStringLiteral("background: transparent;"));
}

QWidget* VXUploadUi::divider()
{
    auto* rule = new QWidget;
    VXScaled::fixedHeight(rule, 1);
    // A plain QWidget does not fill itself with its palette's Window colour unless told to;
    // without this the line would be invisible.
    rule->setAutoFillBackground(true);
    QPalette pal = rule->palette();
    pal.setColor(QPalette::Window, QColor(0xFF3A3A3Au));
    rule->setPalette(pal);
    return rule;
}

QAbstractButton* VXUploadUi::pictureButton(const QString& picture, double side)
{
    // Done here so that a caller can use an upload picture without thinking of registration.
    vxEnsureUploadArtwork();
    return new VXPictureButton(picture, side);
}

DropdownSearchConfig<QString> VXUploadUi::choiceConfig(const QStringList& items, std::optional<QString> selected,
                                                       double maxHeight)
{
    // Sets the common look and the contents only; `onChanged` is left to the caller. An empty
    // `selected` means that nothing is chosen yet.
    DropdownSearchConfig<QString> c;
    c.items = items;
    c.selectedItem = std::move(selected);
    c.maxHeight = maxHeight;
    c.popupColor = QColor(0xFF2A2B30u);
    c.decoration.fill = QColor(0xFF0A0A0Bu);
    c.decoration.border = QColor(0xFF3B3C3Du);
    c.decoration.focusedBorder = VXColors::appMain();
    c.dfTextStyle = VXTextStyle{13, QColor(0xCC, 0xCC, 0xCC)};
    c.menuTextStyle = VXTextStyle{13, QColor(0xCE, 0xCE, 0xCE)};
    return c;
}

QWidget* VXUploadUi::fixedHeight(QWidget* widget, double height)
{
    VXScaled::fixedHeight(widget, height);
    // The widget is handed back so that the call can stand inside row().
    return widget;
}

QAbstractButton* VXUploadUi::accentButton(const QString& label, double width, double height)
{
    return new AccentButton(label, width, height);
}

VXUploadUi::Form VXUploadUi::beginForm(QWidget* page, const QString& title, const QStringList& fileLines,
                                       const QString& productLine)
{
    vxEnsureUserArtwork();
    // The returned struct holds plain pointers. The column's widgets belong to the page through
    // its layout, but `body` has no parent until finishForm() places it, so the two calls must
    // come as a pair.
    Form form;
    form.column = new QVBoxLayout(page);
    VXScaled::margins(form.column, 20, 12, 20, 14);
    form.column->setSpacing(0);
    auto* head = new QHBoxLayout;
    // The title takes the free width, which pushes the close button to the right edge.
    head->addWidget(text(title, 20, kTitle, 1, 700), 1);
    form.close = pictureButton(VXUserArtwork::kClose, 30);
    form.close->setAccessibleName(QStringLiteral("close"));
    head->addWidget(form.close);
    form.column->addLayout(head);
    VXScaled::addSpacing(form.column, 6);

    form.scroll = new QScrollArea;
    form.scroll->setFrameShape(QFrame::NoFrame);
    // The body follows the viewport's width, so long texts wrap and the missing horizontal bar
    // hides nothing that could have been wrapped.
    form.scroll->setWidgetResizable(true);
    form.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    vxUploadStyleRows(form.scroll);
    form.body = new QWidget;
    form.rows = new QVBoxLayout(form.body);
    VXScaled::margins(form.rows, 0, 0, 10, 10);
    VXScaled::spacing(form.rows, 14);

    form.rows->addWidget(divider());
    form.rows->addWidget(text(vxTr(QStringLiteral("(Fields with red asterisks are required)")), 12, kFaint));
    auto* files = new QWidget;
    auto* fileColumn = new QVBoxLayout(files);
    fileColumn->setContentsMargins(0, 0, 0, 0);
    VXScaled::spacing(fileColumn, 2);
    // One line for each file; an empty list leaves the label with an empty column beside it.
    for (const QString& line : fileLines)
        fileColumn->addWidget(text(line, 13, kText));
    // The form's title serves a second time, as the label of the file list.
    form.rows->addWidget(row(labelColumn(title, true), files));
    form.rows->addWidget(text(productLine, 13, kText));
    return form;
}

QWidget* VXUploadUi::privacyRow(VXUploadFields& fields, DropdownSearchBase** box)
{
    // The position in this list is the stored privacy number, 0 for "Public" and 1 for "Privacy",
    // so the order must stay.
    const QStringList items{vxTr(QStringLiteral("Public")), vxTr(QStringLiteral("Privacy"))};
    DropdownSearchConfig<QString> c = choiceConfig(items, items.value(fields.privacy()), 80);
    // The callback holds a guarded pointer, so a dropdown that outlives the fields does nothing.
    QPointer<VXUploadFields> f(&fields);
    c.onChanged = [f, items](const std::optional<QString>& item) {
        // The same translated list is searched that the dropdown was given, so a picked text is
        // found at its position: "Privacy" gives 1.
        if (f && item)
            f->setPrivacy(int(items.indexOf(*item)));
    };
    auto* dropdown = new DropdownSearch<QString>(c);
    if (box)
        *box = dropdown;
    return row(labelColumn(vxTr(QStringLiteral("Privacy Setting")), true), fixedHeight(dropdown, 36));
}

QAbstractButton* VXUploadUi::finishForm(VXUploadPanel* page, const Form& form, const QString& label, double width,
                                        std::function<void()> upload)
{
    // The stretch comes after the last row and keeps the rows together at the top when they are
    // shorter than the viewport.
    form.rows->addStretch(1);
    // The body goes in when its layout is complete; from here the scroll area owns it.
    form.scroll->setWidget(form.body);
    form.column->addWidget(form.scroll, 1);
    VXScaled::addSpacing(form.column, 12);
    QAbstractButton* button = accentButton(label, width, 40);
    button->setObjectName(QStringLiteral("uploadButton"));
    form.column->addWidget(button, 0, Qt::AlignHCenter);
    QObject::connect(form.close, &QAbstractButton::clicked, page, &VXUploadPanel::closeSelf);
    // With the page as context object the connection ends together with it, so the captured `page`
    // is valid whenever this runs. A click need not move the focus to the button by itself;
    // clearFocus() makes a line edit emit editingFinished, which the link rows turn into
    // validateLink() before upload() reads the fields.
    QObject::connect(button, &QAbstractButton::clicked, page, [page, upload = std::move(upload)] {
        // The fields give up the keyboard first, so a link being typed is validated before.
        if (QWidget* focused = page->focusWidget())
            focused->clearFocus();
        upload();
    });
    return button;
}

// ---- text rows ---------------------------------------------------------------------------------

VXUploadTextRow::VXUploadTextRow(VXUploadFields& fields, VXUploadText field, const QString& label,
                                 const QString& hint, bool required, QWidget* parent)
    : QWidget(parent), _fields(fields), _field(field)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // This sets `_counter`, so it must come before the showStored() call at the end.
    layout->addWidget(VXUploadUi::labelColumn(label, required, &_counter));
    // Only the description gets the box of several lines; the other fields get a line edit.
    // showStored() tells the two apart by which pointer is set.
    if (field == VXUploadText::description) {
        _box = new QPlainTextEdit;
        _box->setFrameShape(QFrame::NoFrame);
        VXScaled::font(_box, 13);
        vxDarkFieldPalette(_box, QColor(0xFFE6E6E6u));
        _box->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; border: none; color: #E6E6E6; }"));
        _box->setPlaceholderText(hint);
        layout->addWidget(fieldFrame(_box, 4 * 34), 1);
        // textChanged also fires when the text is set from code, which is why showStored() blocks
        // the box's signals.
        connect(_box, &QPlainTextEdit::textChanged, this, [this] { edited(_box->toPlainText()); });
    } else {
        _line = lineEdit(hint);
        layout->addWidget(fieldFrame(_line, 34), 1);
        // textEdited fires for the user's changes only, so setText() in showStored() does not come
        // back here.
        connect(_line, &QLineEdit::textEdited, this, &VXUploadTextRow::edited);
    }
    // The signal is shared by the rows of a form, so each row picks out its own field.
    connect(&_fields, &VXUploadFields::textChanged, this, [this](VXUploadText changed) {
        if (changed == _field)
            showStored();
    });
    // Shows a text that was stored before the row existed, and gives the counter its first value.
    showStored();
}

void VXUploadTextRow::edited(const QString& text)
{
    // Storing may already bring showStored() through the textChanged signal. The comparison below
    // covers the case where the stored text stays as it was and no signal comes, for example one
    // more character typed into a full field.
    _fields.setText(_field, text);
    // A pasted text over the limit is cut: the field shows what is stored.
    if (_fields.text(_field) != text)
        showStored();
}

void VXUploadTextRow::showStored()
{
    const QString stored = _fields.text(_field);
    // The counter is renewed even when the text below needs no change, as after normal typing.
    _counter->setText(_fields.counterText(_field));
    // setText() moves the cursor to the end, so writing an equal text would throw the user out of
    // the middle of a word.
    if (_line && _line->text() != stored)
        _line->setText(stored);
    if (_box && _box->toPlainText() != stored) {
        // Without the blocker setPlainText() would emit textChanged and call edited() again from
        // inside this method.
        const QSignalBlocker quiet(_box);
        _box->setPlainText(stored);
        // setPlainText() leaves the cursor at the start; the user goes on typing at the end.
        _box->moveCursor(QTextCursor::End);
    }
}

// ---- tags --------------------------------------------------------------------------------------

VXUploadTagsRow::VXUploadTagsRow(VXUploadFields& fields, QWidget* parent) : QWidget(parent), _fields(fields)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(VXUploadUi::labelColumn(vxTr(QStringLiteral("Tags")), false, &_counter));
    // Each entered tag goes straight to the fields. The answer is nullopt whatever addTag() makes
    // of the tag, so no message goes back to the tag widget.
    _tags = new VXTextFieldTags(
        [this](const QString& tag) -> std::optional<QString> {
            _fields.addTag(tag);
            return std::nullopt;
        },
        vxTr(QStringLiteral("Input labels are separated by commas")));
    layout->addWidget(_tags, 1);
    // A removed chip: the tags text becomes the chips that are left.
    connect(_tags->controller(), &VXTextfieldTagsController::notified, this,
            [this] { _fields.setTags(_tags->controller()->getTags()); });
    // The counter is read from the fields, not counted from the chips. tagsChanged renews just
    // this text: the chips belong to the tag widget and are not rebuilt from here.
    const auto count = [this] { _counter->setText(_fields.tagCounterText()); };
    connect(&_fields, &VXUploadFields::tagsChanged, this, count);
    count();
}

// ---- demo links --------------------------------------------------------------------------------

VXUploadLinkRows::VXUploadLinkRows(VXUploadFields& fields, VXLinkList list, QWidget* parent)
    : QWidget(parent), _fields(fields), _list(list)
{
    vxEnsureUploadArtwork();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    _help = new LinkText(vxTr(QStringLiteral("How to upload")));
    _help->setObjectName(QStringLiteral("howToUpload"));
    const QString label = list == VXLinkList::audio ? QStringLiteral("Audio Demo") : QStringLiteral("Video Demo");
    // The help link sits in the label column, under the label, in the place other rows use for the
    // counter.
    layout->addWidget(VXUploadUi::labelColumn(vxTr(label), false, nullptr, _help));
    auto* right = new QWidget;
    _rows = new QVBoxLayout(right);
    _rows->setContentsMargins(0, 0, 0, 0);
    VXScaled::spacing(_rows, 8);
    layout->addWidget(right, 1);
    // The handle is kept so that further clicks do nothing while the help is open; after it is
    // closed, the next click opens a new one.
    connect(_help, &QAbstractButton::clicked, this, [this] {
        if (!_helpDialog || !_helpDialog->isOpen())
            _helpDialog = VXUploadHelp::open(this, _list);
    });
    // The audio and the video rows listen to the same fields object, so each reacts to its own
    // list only.
    connect(&_fields, &VXUploadFields::linksChanged, this, [this](VXLinkList changed) {
        if (changed == _list)
            rebuild();
    });
    // A validated row shows what was stored (the normal form, or nothing after a refusal).
    connect(&_fields, &VXUploadFields::linkValidated, this, [this](VXLinkList changed, int row, const QString& stored) {
        // The row number comes with the signal and is checked against the fields that exist now.
        // An equal text is left alone to keep the cursor where it is.
        if (changed == _list && row >= 0 && row < _edits.size() && _edits[row]->text() != stored)
            _edits[row]->setText(stored);
    });
    // Builds the first rows from the links already stored.
    rebuild();
}

void VXUploadLinkRows::rebuild()
{
    // Brings the number of rows to the number of stored links. Rows leave and join at the end:
    // when b is removed from {a, b, c}, the third row goes and the loop at the end writes c into
    // the second.
    const QStringList links = _fields.links(_list);
    // The rows that stay keep their widgets (and the focus); only the count changes.
    while (_edits.size() > links.size()) {
        // The way up is fixed by how rows are built below: edit, frame, row. Another widget
        // between them would make this delete the wrong one.
        QWidget* row = _edits.takeLast()->parentWidget()->parentWidget();
        // `_edits` and `_buttons` run in parallel, one entry per row at the same index.
        _buttons.removeLast();
        // The call can come from the click of this very row's remove button, whose signal is still
        // being delivered; deleting at once would destroy the sender under it.
        row->deleteLater();
        _rows->removeWidget(row);
    }
    const QString hint = vxTr(_list == VXLinkList::audio ? QStringLiteral("Listening address link")
                                                        : QStringLiteral("Listening video link"));
    while (_edits.size() < links.size()) {
        // The index decides the button: the first row gets "add", the later ones "remove". As rows
        // leave from the end, the first row keeps its button for good.
        const int index = int(_edits.size());
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        VXScaled::spacing(layout, 8);
        QLineEdit* edit = lineEdit(hint);
        layout->addWidget(fieldFrame(edit, 34), 1);
        QAbstractButton* button =
            VXUploadUi::pictureButton(index == 0 ? VXUploadArtwork::kRowAdd : VXUploadArtwork::kRowRemove, 22);
        button->setAccessibleName(index == 0 ? QStringLiteral("add link") : QStringLiteral("remove link"));
        layout->addWidget(button, 0, Qt::AlignVCenter);
        _rows->addWidget(row);
        _edits << edit;
        _buttons << button;
        // The edit is captured, not its number: the position is looked up at the time of the
        // click. The first row adds a row, a later one removes itself, and a field no longer in
        // the list (-1) does nothing.
        connect(button, &QAbstractButton::clicked, this, [this, edit] {
            const int at = int(_edits.indexOf(edit));
            if (at == 0)
                _fields.addLinkRow(_list);
            else if (at > 0)
                _fields.removeLinkRow(_list, at);
        });
        // Return sends the link with `true` as the last argument, leaving the field sends it with
        // `false`.
        connect(edit, &QLineEdit::returnPressed, this, [this, edit] {
            _fields.validateLink(_list, int(_edits.indexOf(edit)), edit->text(), true);
        });
        // QLineEdit emits editingFinished on Return too, when the field still has the focus. The
        // check leaves that case to the handler above, so a link is not validated twice for one
        // key.
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
            if (!edit->hasFocus())
                _fields.validateLink(_list, int(_edits.indexOf(edit)), edit->text(), false);
        });
    }
    // A field with the focus is skipped, so a change elsewhere does not overwrite what is being
    // typed. The others are written only when they differ.
    for (int i = 0; i < links.size(); ++i)
        if (!_edits[i]->hasFocus() && _edits[i]->text() != links[i])
            _edits[i]->setText(links[i]);
}

// ---- cover -------------------------------------------------------------------------------------

namespace {

class CoverArea : public QAbstractButton {
public:
    explicit CoverArea(VXUploadCover& cover) : _cover(cover)
    {
        VXScaled::fixedSize(this, 180, 108);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QStringLiteral("cover"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (_cover.isShown()) {
            // The decoded picture is kept between repaints, so the file is read once and not at
            // each paint. The path is the only key: a different path makes it load again.
            if (_shownPath != _cover.localPath()) {
                _shownPath = _cover.localPath();
                _shown = QImage(_shownPath);
            }
            p.drawImage(QRectF(rect()), _shown);
            return;
        }
        // Reached only when there is no cover; the picture is registered by the row's constructor
        // before this widget is made.
        VXArtwork::paint(p, QRectF(rect()), VXUploadArtwork::kCoverAdd);
    }

private:
    VXUploadCover& _cover;
    QString _shownPath;
    QImage _shown;
};

} // namespace

VXUploadCoverRow::VXUploadCoverRow(VXUploadCover& cover, QWidget* parent) : QWidget(parent), _cover(cover)
{
    vxEnsureUploadArtwork();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(VXUploadUi::labelColumn(vxTr(QStringLiteral("Upload an Image")), false));
    _area = new CoverArea(cover);
    layout->addWidget(_area, 0, Qt::AlignLeft);
    layout->addStretch(1);
    connect(_area, &QAbstractButton::clicked, &_cover, &VXUploadCover::pick);
    // QWidget::update has several overloads, so the one without arguments must be named for the
    // connection.
    connect(&_cover, &VXUploadCover::coverChanged, _area, qOverload<>(&QWidget::update));
    // A click runs a circle: pick() on the cover, its request for a crop with the picked picture,
    // the crop dialog opened here, then cropped() with the framed part. The repaint comes back
    // through coverChanged.
    connect(&_cover, &VXUploadCover::cropRequested, this, [this](const QImage& picture) {
        // The crop dialog lies on the window's overlay host, not inside this row, so it can
        // outlive the form. The guarded pointer makes its result fall away when the cover is gone.
        QPointer<VXUploadCover> cover(&_cover);
        _crop = ImageCropPage::open(this, picture, [cover](const QImage& framed) {
            if (cover)
                cover->cropped(framed);
        });
    });
}

// ---- overlay -----------------------------------------------------------------------------------

VXUploadOverlay::VXUploadOverlay(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("uploadOverlay"));
    // The panel must show through, since paintEvent() lays only a translucent shade over it.
    setAttribute(Qt::WA_NoSystemBackground);
    // Lets follow() give the overlay the keyboard, so keys no longer reach the field that was
    // being edited.
    setFocusPolicy(Qt::StrongFocus);
}

VXUploadOverlay* VXUploadOverlay::follow(VXUploadPanel* panel, VXUploadFlow& flow)
{
    // The overlay is the panel's child and so shares its lifetime, but it joins no layout; the
    // panel must size it in its own resizeEvent().
    auto* overlay = new VXUploadOverlay(panel);
    overlay->hide();
    connect(&flow, &VXUploadFlow::closeRequested, panel, &VXUploadPanel::closeSelf);
    // The order matters: the overlay is sized while still hidden, then shown, and only as a
    // visible widget put on top and given the focus.
    connect(&flow, &VXUploadFlow::overlayChanged, overlay, [overlay, panel](bool shown) {
        overlay->setGeometry(panel->rect());
        overlay->setVisible(shown);
        if (shown) {
            overlay->raise();
            overlay->setFocus();
        }
    });
    connect(&flow, &VXUploadFlow::progressChanged, overlay, &VXUploadOverlay::setProgress);
    connect(&flow, &VXUploadFlow::progressTextChanged, overlay, &VXUploadOverlay::setText);
    return overlay;
}

void VXUploadOverlay::setProgress(double value)
{
    // Keeps the filled part inside the bar: a value of 1.2 is drawn as full and -0.1 as empty.
    _progress = std::clamp(value, 0.0, 1.0);
    update();
}

void VXUploadOverlay::setText(const QString& text)
{
    _text = text;
    update();
}

void VXUploadOverlay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The shade is black at 30 % opacity over the whole form; the box with text and bar is drawn
    // on top of it.
    p.fillRect(rect(), QColor(0, 0, 0, qRound(255 * 0.3)));
    const QSizeF box(VXSize::sw(320), VXSize::sh(130));
    // The sizes are scaled first and the box then centred in the widget's real pixels, so it stays
    // in the middle at any scale.
    const QRectF b(QPointF((width() - box.width()) / 2, (height() - box.height()) / 2), box);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF242528u));
    p.drawRoundedRect(b, VXSize::sr(10), VXSize::sr(10));
    p.setPen(VXUploadUi::kTitle);
    p.setFont(VXFonts::font(16, 700));
    p.drawText(QRectF(b.left(), b.top() + VXSize::sh(14), b.width(), VXSize::sh(26)), Qt::AlignCenter, _text);
    // The bar is inset by 24 units on both sides: 320 - 48 = 272 units wide, so a progress of 0.5
    // fills 136.
    const QRectF bar(b.left() + VXSize::sw(24), b.top() + VXSize::sh(56), b.width() - VXSize::sw(48), VXSize::sh(8));
    p.setBrush(QColor(0xFF3A3B3Fu));
    p.drawRoundedRect(bar, bar.height() / 2, bar.height() / 2);
    p.setBrush(VXColors::appMain());
    p.drawRoundedRect(QRectF(bar.topLeft(), QSizeF(bar.width() * _progress, bar.height())), bar.height() / 2,
                      bar.height() / 2);
    p.setPen(VXUploadUi::kFaint);
    p.setFont(VXFonts::font(12));
    p.drawText(QRectF(b.left() + VXSize::sw(10), bar.bottom() + VXSize::sh(14), b.width() - VXSize::sw(20), VXSize::sh(40)),
               Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
               vxTr(QStringLiteral("Please wait and do not operate the device...")));
}

// An accepted press goes no further; an ignored one would travel on to the parent panel.
void VXUploadOverlay::mousePressEvent(QMouseEvent* e) { e->accept(); }

// The press is absent from this list because mousePressEvent() takes it. Keys are caught here,
// ahead of QWidget::event(), since that is where Tab would move the focus to a field underneath.
bool VXUploadOverlay::event(QEvent* e)
{
    // Every input stops here: nothing under the overlay works while the files go up.
    switch (e->type()) {
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        e->accept();
        return true;
    default:
        return QWidget::event(e);
    }
}

// ---- help --------------------------------------------------------------------------------------

QStringList VXUploadHelp::texts(VXLinkList topic, bool zh)
{
    // Each branch returns six texts in the same order: title, note, first heading, first text,
    // second heading, second text. The constructor reads them by position, so a change in one
    // branch must be made in all four. The hosts come from the same source the forms pass to their
    // controllers, so the sample links name the hosts in use.
    const VXDemoLinkHosts h = VXDemoLinkHosts::fromBuild();
    if (topic == VXLinkList::audio) {
        if (zh)
            return {QStringLiteral("如何添加试听音频链接"), QStringLiteral("目前仅支持添加网易云音乐和SOUNDCLOUD的音频链接"),
                    QStringLiteral("1.添加网易云音频链接"),
                    QStringLiteral("在网易云音乐中找到您想添加的歌曲，进入该歌曲的播放页面，复制浏览器上的网址，将其粘贴到此处。网址格式为") +
                        QStringLiteral("https://") + h.musicWeb + QStringLiteral("/#/song?id=歌曲id"),
                    QStringLiteral("2.添加SOUNDCLOUD音频链接"),
                    QStringLiteral("在SOUNDCLOUND中找到您想添加的歌曲，进入该歌曲的播放页面，复制浏览器上的网址，将其粘贴到此处。网址格式为") +
                        QStringLiteral("https://") + h.audioShare + QStringLiteral("/上传者/歌曲名")};
        return {QStringLiteral("How to add audio demo link"),
                QStringLiteral("Currently only Netease Music and Soundcloud are supported"),
                QStringLiteral("1.Add Netease Music link"),
                QStringLiteral("Find the song you want to add in Netease Music and enter the play page of this song. Copy the "
                               "URL in your brower and copy it here. The URL looks like ") +
                    QStringLiteral("https://") + h.musicWeb + QStringLiteral("/#song?id=<song>id"),
                QStringLiteral("2.Add Soundcloud demo link"),
                QStringLiteral("Find the song you want to add in Soundcloud and enter the play page of this song. Copy the "
                               "URL in your brower and copy it here. The URL looks like ") +
                    QStringLiteral("https://") + h.audioShare + QStringLiteral("/<uploader name>/<song name>")};
    }
    if (zh)
        return {QStringLiteral("如何添加视频链接"), QStringLiteral("目前仅支持添加bilibili和youtube视频链接"),
                QStringLiteral("1.添加bilibili视频链接"),
                QStringLiteral("找到您想添加的视频，进入播放页，在播放器下方点击分享按钮，点击嵌入代码一栏的复制按钮，将其粘贴到此处，复制内容中包含一个格式为") +
                    QStringLiteral("//") + h.videoPlayer +
                    QStringLiteral("/player.html?aid=aid编号&bvid=bvid编号&cid=cid编号&page=1") + QStringLiteral("的网址"),
                QStringLiteral("2.添加youtube视频链接"),
                QStringLiteral("在youtube中找到您想添加的视频，进入该视频的播放页面，复制浏览器上的网址，将其粘贴到此处。网址格式为") +
                    QStringLiteral("https://") + h.videoWatch + QStringLiteral("/watch?v=视频编号")};
    return {QStringLiteral("How to add video link"), QStringLiteral("Currently only Bilibili and Youtube are supported"),
            QStringLiteral("1.Add Bilibili link"),
            QStringLiteral("Find the video you want and enter the play page, click the share button at the bottom of the "
                           "player, and click the copy button in the embed code column. The copied content contains a URL "
                           "in the format ") +
                QStringLiteral("//") + h.videoPlayer +
                QStringLiteral("/player.html?aid=<aid number>&bvid=<bvid number>&cid=<cid number>&page=1"),
            QStringLiteral("2. Add Youtube link"),
            QStringLiteral("Find the video you want and enter the play page.Copy the URL in the browser and copy it here. "
                           "The URL looks like:") +
                QStringLiteral("https://") + h.videoWatch + QStringLiteral("/watch?v=<video number>")};
}

namespace {

class HelpPicture : public QWidget {
public:
    // Fixed at 560 x 200 units: with the panel's side margins of 20 each it needs 600 of the
    // panel's width and leaves some for the scroll bar.
    explicit HelpPicture(QString picture) : _picture(std::move(picture)) { VXScaled::fixedSize(this, 560, 200); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        VXArtwork::paint(p, QRectF(rect()), _picture);
    }

private:
    QString _picture;
};

} // namespace

VXUploadHelp::VXUploadHelp(VXLinkList topic, bool zh, QWidget* parent)
    : VXUploadPanel(VXUploadUi::kPanelWidth, VXUploadUi::kPanelHeight, parent)
{
    // Also brings the close button's picture, which comes from the user artwork set.
    vxEnsureUploadArtwork();
    setObjectName(QStringLiteral("uploadHelp"));
    const QStringList t = texts(topic, zh);
    auto* outer = new QVBoxLayout(this);
    VXScaled::margins(outer, 20, 14, 20, 14);
    VXScaled::spacing(outer, 8);
    auto* head = new QHBoxLayout;
    // value() gives an empty text for a missing position, where the index operator would go out of
    // bounds.
    head->addWidget(VXUploadUi::text(t.value(0), 24, VXUploadUi::kTitle, 1, 700), 1);
    QAbstractButton* close = VXUploadUi::pictureButton(VXUserArtwork::kClose, 30);
    close->setAccessibleName(QStringLiteral("close"));
    head->addWidget(close);
    outer->addLayout(head);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    VXUploadUi::vxUploadStyleRows(scroll);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    VXScaled::spacing(column, 8);
    column->addWidget(VXUploadUi::text(t.value(1), 15, VXUploadUi::kText, 2));
    column->addWidget(VXUploadUi::text(t.value(2), 18, VXUploadUi::kTitle, 2, 600));
    column->addWidget(VXUploadUi::text(t.value(3), 15, VXUploadUi::kText, 10));
    // The topic picks the pair of pictures, one after each of the two instructions.
    column->addWidget(new HelpPicture(topic == VXLinkList::audio ? VXUploadArtwork::kAudio1 : VXUploadArtwork::kVideo1));
    column->addWidget(VXUploadUi::text(t.value(4), 18, VXUploadUi::kTitle, 2, 600));
    column->addWidget(VXUploadUi::text(t.value(5), 15, VXUploadUi::kText, 10));
    column->addWidget(new HelpPicture(topic == VXLinkList::audio ? VXUploadArtwork::kAudio2 : VXUploadArtwork::kVideo2));
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    connect(close, &QAbstractButton::clicked, this, &VXUploadPanel::closeSelf);
}

VXOverlayRef VXUploadHelp::open(QWidget* context, VXLinkList topic)
{
    // Asked before the panel is created, so nothing is built when there is no window to show it
    // in.
    if (!VXOverlayHost::forWidget(context))
        return VXOverlayHandle::makeClosed();
    // Unlike the forms, the help holds no input, so a tap outside or Escape closes it. Any
    // language flag other than "zh" gives the English texts.
    return openOn(context, new VXUploadHelp(topic, HttpRequestUtil::languageFlag() == QLatin1String("zh")), true);
}

// ---- the panel ---------------------------------------------------------------------------------

VXUploadPanel::VXUploadPanel(double width, double height, QWidget* parent) : QWidget(parent)
{
    // The size is fixed, so the host can place the panel but a layout cannot stretch it.
    VXScaled::fixedSize(this, width, height);
}

VXOverlayRef VXUploadPanel::openOn(QWidget* context, VXUploadPanel* panel, bool dismissible)
{
    VXOverlayHost* host = VXOverlayHost::forWidget(context);
    if (!host) {
        // openOn() takes charge of the panel in either case: without a host it is deleted here, so
        // the caller must not touch it unless the host was checked beforehand.
        delete panel;
        return VXOverlayHandle::makeClosed();
    }
    VXLayerOptions options;
    options.barrierColor = QColor(0, 0, 0, qRound(255 * 0.54));
    options.barrierDismissible = dismissible;
    // Escape follows the same flag as a tap outside. A form opened with `false` therefore closes
    // through its close button or its controller's request.
    options.escapeCloses = dismissible;
    VXOverlayRef handle = host->open(panel, options);
    // The panel keeps a weak link only; a full one would let the panel hold its own handle alive.
    panel->_handle = handle;
    return handle;
}

void VXUploadPanel::closeSelf()
{
    // Before openOn(), or once the handle is gone, lock() gives null and the call does nothing, so
    // a second close request is harmless.
    if (auto h = _handle.lock())
        h->close(VXCloseReason::Code);
}

void VXUploadPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The border never gets thinner than one pixel, however small the scale.
    p.setPen(QPen(VXUploadUi::kPanelBorder, std::max(1.0, VXSize::sr(1))));
    p.setBrush(VXUploadUi::kPanel);
    // Half a pixel inwards puts a border of one pixel fully inside the widget; on the edge itself
    // half of it would be cut off.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), VXSize::sr(10), VXSize::sr(10));
}

// A press on an empty part of the panel ends here instead of passing to the parent widget, where
// it could count as a tap outside.
void VXUploadPanel::mousePressEvent(QMouseEvent* e) { e->accept(); }

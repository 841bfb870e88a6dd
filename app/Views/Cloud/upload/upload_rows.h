// The rows both upload forms are made of, bound to their fields (VXUploadFields) and drawn on the
// forms' dark panel: the label column (a red "*" for a required row, the label, a counter under
// it), a text field, the tag field, the demo-link rows with their help, a single-choice box, the
// cover area and the overlay that covers the form while its files go up. Each row follows its
// field's own signal and writes through the field's setters; none keeps a value of its own.
#pragma once

#include "Widgets/dropdown/dropdown_search.h"
#include "Widgets/overlay/VXOverlayHost.h"
#include "provider/upload/upload_fields.h"

#include <QImage>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QAbstractButton;
class VXUploadFlow;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QVBoxLayout;
class VXText;
class VXTextFieldTags;
class VXUploadCover;
class DropdownSearchBase;
class VXUploadPanel;

namespace VXUploadUi {
constexpr double kLabelWidth = 125;
constexpr double kPanelWidth = 620;
constexpr double kPanelHeight = 560;
constexpr double kRowsHeight = 470;
const QColor kPanel(0xFF1B1C1Eu);
const QColor kPanelBorder(0xFF2C2D30u);
const QColor kTitle(0xFFE6E6E6u);
const QColor kText(0xFFCCCCCCu);
const QColor kFaint(0xFF8C8C8Cu);
const QColor kRule(0xFF383838u);
const QColor kStar(0xFFE5484Du);

VXText* text(const QString& text, double px, const QColor& colour, int maxLines = 1, int weight = 400);
// The label column: "*" (when required), the label, and the counter under it (when asked for).
QWidget* labelColumn(const QString& label, bool required, VXText** counter = nullptr, QWidget* below = nullptr);
// A row: the label column, then the control.
QWidget* row(QWidget* labelColumn, QWidget* control);
// A one-point rule across the panel.
QWidget* divider();
// A picture that acts as a button.
QAbstractButton* pictureButton(const QString& picture, double side);
// The rows' scroll area: transparent, with the app's thin scroll bar.
void vxUploadStyleRows(QScrollArea* area);
// A single-choice box of the forms (its items, the one shown, the popup's greatest height).
DropdownSearchConfig<QString> choiceConfig(const QStringList& items, std::optional<QString> selected, double maxHeight);
QWidget* fixedHeight(QWidget* widget, double height);
// The accent-coloured button of the forms.
QAbstractButton* accentButton(const QString& text, double width, double height);

// What both forms are built on: the title with its close control, then a scrolling column of rows
// that opens with a rule, the note on required rows, the files that go up (under `title` as their
// label) and the product line. The form adds its own rows to `rows`, then finishes.
struct Form {
    QVBoxLayout* column = nullptr;
    QAbstractButton* close = nullptr;
    QScrollArea* scroll = nullptr;
    QWidget* body = nullptr;
    QVBoxLayout* rows = nullptr;
};
Form beginForm(QWidget* page, const QString& title, const QStringList& fileLines, const QString& productLine);
// The public / private choice, bound to the fields.
QWidget* privacyRow(VXUploadFields& fields, DropdownSearchBase** box = nullptr);
// Ends the rows and puts the upload button (`width` wide) under them. The close control closes
// `page`; the upload button first takes the keyboard from the fields (so a link being typed is
// validated) and then calls `upload`.
QAbstractButton* finishForm(VXUploadPanel* page, const Form& form, const QString& label, double width,
                            std::function<void()> upload);
} // namespace VXUploadUi

// The dark, rounded panel of the forms and their dialogs on the window's overlay host. A tap on
// the panel stays in it; closeSelf() closes exactly its layer.
class VXUploadPanel : public QWidget {
    Q_OBJECT
public:
    VXUploadPanel(double width, double height, QWidget* parent = nullptr);
    void closeSelf();

protected:
    // Opens `panel` over the window of `context` (a closed handle when there is none); a tap
    // outside closes it only when `dismissible`.
    static VXOverlayRef openOn(QWidget* context, VXUploadPanel* panel, bool dismissible);
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;

private:
    std::weak_ptr<VXOverlayHandle> _handle;
};

// A text field of one line, or a box four lines high for the description.
class VXUploadTextRow : public QWidget {
    Q_OBJECT
public:
    VXUploadTextRow(VXUploadFields& fields, VXUploadText field, const QString& label, const QString& hint,
                    bool required, QWidget* parent = nullptr);
    QLineEdit* line() const { return _line; }
    QPlainTextEdit* box() const { return _box; }
    VXText* counter() const { return _counter; }

private:
    void showStored();
    void edited(const QString& text);

    VXUploadFields& _fields;
    VXUploadText _field;
    QLineEdit* _line = nullptr;
    QPlainTextEdit* _box = nullptr;
    VXText* _counter = nullptr;
};

class VXUploadTagsRow : public QWidget {
    Q_OBJECT
public:
    VXUploadTagsRow(VXUploadFields& fields, QWidget* parent = nullptr);
    VXTextFieldTags* tags() const { return _tags; }
    VXText* counter() const { return _counter; }

private:
    VXUploadFields& _fields;
    VXTextFieldTags* _tags;
    VXText* _counter = nullptr;
};

// One list of demo links: a field and an add (first row) or remove button per row, the label and
// "How to upload" at the left.
class VXUploadLinkRows : public QWidget {
    Q_OBJECT
public:
    VXUploadLinkRows(VXUploadFields& fields, VXLinkList list, QWidget* parent = nullptr);
    QList<QLineEdit*> lineEdits() const { return _edits; }
    QList<QAbstractButton*> rowButtons() const { return _buttons; }
    QAbstractButton* helpButton() const { return _help; }

private:
    void rebuild();

    VXUploadFields& _fields;
    VXLinkList _list;
    QVBoxLayout* _rows;
    QAbstractButton* _help;
    QList<QLineEdit*> _edits;
    QList<QAbstractButton*> _buttons;
    VXOverlayRef _helpDialog;
};

// The cover area: the last accepted cover in a 180 x 108 box, or the "add" picture; a tap picks
// a picture, its crop opens over the window.
class VXUploadCoverRow : public QWidget {
    Q_OBJECT
public:
    VXUploadCoverRow(VXUploadCover& cover, QWidget* parent = nullptr);
    QAbstractButton* area() const { return _area; }
    VXOverlayRef cropDialog() const { return _crop; }

private:
    VXUploadCover& _cover;
    QAbstractButton* _area;
    VXOverlayRef _crop;
};

// The overlay over the form while its files go up: black at 30 %, the progress text, a bar in the
// accent colour and the request not to touch the processor. It takes every input.
class VXUploadOverlay : public QWidget {
    Q_OBJECT
public:
    explicit VXUploadOverlay(QWidget* parent = nullptr);
    // The overlay of a form's panel, following its controller: shown, filled and worded as the
    // controller says; the panel closes when the controller asks.
    static VXUploadOverlay* follow(VXUploadPanel* panel, VXUploadFlow& flow);
    void setProgress(double value);
    void setText(const QString& text);
    double progress() const { return _progress; }
    QString text() const { return _text; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    bool event(QEvent* event) override;

private:
    double _progress = 0;
    QString _text;
};

// The help on demo links (built-in texts in English or Chinese, two pictures).
class VXUploadHelp : public VXUploadPanel {
    Q_OBJECT
public:
    VXUploadHelp(VXLinkList topic, bool zh, QWidget* parent = nullptr);
    static QStringList texts(VXLinkList topic, bool zh);
    static VXOverlayRef open(QWidget* context, VXLinkList topic);
};

/*
 * Runs the choice of destination patches for an import and draws it as an alert box. An accepted
 * tap on a row or on the select-all controls goes to the picker, which updates its flags and count
 * and emits changed(); the view answers by redrawing its rows, count text and Import button from
 * the picker. Pressing Import makes the picker compare the count with the number of files and
 * either hand the chosen indices to the confirm callback or emit a signal for a warning. Once
 * attached, the view scrolls to the first preselected row after a short delay.
 */
#include "dialog/vx_import_picker.h"

#include "dialog/vx_select_parts.h"

#include "Widgets/list_checkBox.h"
#include "Widgets/popupMenu/popup_menu.h"
#include "Widgets/toasat.h"
#include "model/VXDeviceModel.h"
#include "res/VXArtwork.h"
#include "res/VXLocalizations.h"
#include "res/colors.h"
#include "res/font.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_size.h"
#include "vx_components_package/vx_text.h"

#include <QAbstractButton>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using vxpicker::ListFrame;
using vxpicker::PictureButton;
using vxpicker::SelectAllBox;

const char* const kTooManyText = "The selected locations are already more than the patch files your selected.";

} // namespace

// ---------------------------------------------------------------------------------------------

VXImportPicker::VXImportPicker(const QList<int>& preselected, int fileCount, int rowCount,
                               std::function<void(const QList<int>&)> onConfirm,
                               std::function<void()> optionalCallback, QObject* parent)
    : QObject(parent), _preselected(preselected), _files(std::max(fileCount, 0)),
      _onConfirm(std::move(onConfirm)), _optionalCallback(std::move(optionalCallback))
{
    // Preselected indices outside the list are dropped and duplicates count once. The number of
    // files is no cap here, so preselecting 3 rows for 2 files starts with a count of 3, a state
    // that import() must handle.
    for (int i = 0; i < rowCount; ++i)
        _chosen << preselected.contains(i);
    recount();
}

QList<int> VXImportPicker::getSelectLocation() const
{
    QList<int> out;
    for (int i = 0; i < _chosen.size(); ++i) {
        if (_chosen[i])
            out << i;
    }
    return out;
}

void VXImportPicker::recount()
{
    _count = int(std::count(_chosen.cbegin(), _chosen.cend(), true));
}

bool VXImportPicker::choose(int row, bool value)
{
    // An unchanged value ends here without a signal. That also stops a loop: refresh() writes each
    // row's value back, and a row that reported it again would cause no new signal.
    if (row < 0 || row >= _chosen.size() || _chosen[row] == value)
        return false;
    if (value && _count >= _files) {
        Q_EMIT refused();
        return false;
    }
    _chosen[row] = value;
    recount();
    Q_EMIT changed();
    return true;
}

void VXImportPicker::setAllSelect(bool value)
{
    if (value) {
        // Rows already chosen keep their place in the count. With 3 files and row 5 chosen, the
        // loop adds rows 0 and 1 and stops, giving 0, 1 and 5; _count has to rise inside the loop
        // because it is the loop's bound.
        for (int i = 0; i < _chosen.size() && _count < _files; ++i) {
            if (!_chosen[i]) {
                _chosen[i] = true;
                ++_count;
            }
        }
    } else {
        for (bool& c : _chosen)
            c = false;
    }
    recount();
    // Sent even when no row changed, because setAllSelectBox() relies on it to get the new flag
    // drawn.
    Q_EMIT changed();
}

void VXImportPicker::setAllSelectBox(bool value)
{
    // Set before setAllSelect(), whose changed() signal makes the view read allSelect() at once.
    _allSelect = value;
    setAllSelect(value);
}

void VXImportPicker::tapAllSelectText() { setAllSelectBox(!_allSelect); }

VXImportPicker::ImportResult VXImportPicker::import()
{
    if (!canImport())
        return ImportResult::Disabled;
    // Too few was ruled out above, so past this check the count equals the number of files. With 0
    // files and nothing chosen that also holds, and the callback gets an empty list.
    if (_count > _files) {
        Q_EMIT tooMany();
        return ImportResult::TooMany;
    }
    if (_onConfirm)
        _onConfirm(getSelectLocation());
    return ImportResult::Reported;
}

void VXImportPicker::cancel()
{
    if (_optionalCallback)
        _optionalCallback();
}

int VXImportPicker::initialScrollOffset() const
{
    // The first index in the caller's order counts, not the smallest: {12, 3} scrolls to 12 row
    // heights. The row height is scaled before multiplying, as for the list's own height, so
    // rounding does not make the two drift apart.
    return _preselected.isEmpty() ? 0 : VXSize::h(VXImportPickerView::kRowHeight) * _preselected.first();
}

QString VXImportPicker::getPresetNumberWithIndex(VXDeviceModel model, int index)
{
    return vxPresetBankName(model, index);
}

std::optional<QColor> VXImportPicker::getColorFilter() const
{
    if (_count < _files)
        return QColor(0, 0, 0, 128);
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------

VXImportPickerView::VXImportPickerView(const QList<int>& preselected, int fileCount, VXDeviceModel model,
                                       const QStringList& patches, std::function<void(const QList<int>&)> onConfirm,
                                       std::function<void()> optionalCallback, const VXAlertStyle& style)
    : VXAlertBox(style)
{
    // The picker is a child of the view, so it lives as long as the view whose callbacks use it.
    _picker = new VXImportPicker(preselected, fileCount, int(patches.size()), std::move(onConfirm),
                                 std::move(optionalCallback), this);

    auto* title = new VXText(vxTr(QStringLiteral("Import Patch")));
    title->setFontSize(VXFonts::font_16);
    title->setColor(Qt::white);
    title->setMaxLines(2);
    column()->addWidget(title);
    _count = new VXText(QString());
    _count->setFontSize(VXFonts::font_14);
    _count->setColor(QColor(0xFF666666u));
    _count->setMaxLines(2);
    VXScaled::fixedHeight(_count, 50);
    column()->addWidget(_count);

    auto* frame = new ListFrame;
    _scroll = new QScrollArea(frame);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    vxStylePopupScrollBar(_scroll, 24);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    VXScaled::bind(_scroll, _scroll, [scroll = _scroll] {
        // Inside the frame's 1-point border (the frame's size comes from the same factors).
        const int x = VXSize::w(1), y = VXSize::h(1);
        scroll->setGeometry(x, y, VXSize::w(350) - 2 * x, VXSize::h(300) - 2 * y);
    });
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (int i = 0; i < patches.size(); ++i) {
        const QString text = VXImportPicker::getPresetNumberWithIndex(model, i) + QStringLiteral("     ") + patches[i];
        auto* row = new List_checkBox(_picker->isChosen(i), [this, i](bool v) { _picker->choose(i, v); }, text);
        _rows << row;
        rows->addWidget(row);
    }
    // A plain count goes into the lambda because the patches parameter is a reference that need
    // not outlive this constructor.
    const int count = int(patches.size());
    VXScaled::bind(list, list, [list, count] { list->setFixedHeight(VXSize::h(kRowHeight) * count); });
    _scroll->setWidget(list);
    column()->addWidget(frame, 0, Qt::AlignLeft);
    VXScaled::addSpacing(column(), 20);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);
    VXScaled::addSpacing(bottom, 20);
    // The box reports its own new value, while a tap on the text has none to give and inverts the
    // picker's flag.
    _selectAll = new SelectAllBox([this](bool v) { _picker->setAllSelectBox(v); },
                                  [this] { _picker->tapAllSelectText(); });
    bottom->addWidget(_selectAll);
    VXScaled::addSpacing(bottom, 80);
    bottom->addStretch(1);
    auto* cancel = new PictureButton(QStringLiteral("assets/image/Button/window_bg_cancel.png"), QSize(86, 40), [this] {
        _picker->cancel();
        closeSelf();
    });
    cancel->setLook(vxTr(QStringLiteral("Cancel")), QColor(0xFFCCCCCCu), std::nullopt);
    _cancel = cancel;
    bottom->addWidget(_cancel);
    VXScaled::addSpacing(bottom, 10);
    _import = new PictureButton(QStringLiteral("assets/image/Button/window_bg_ok.png"), QSize(90, 40),
                                [this] { _picker->import(); });
    bottom->addWidget(_import);
    column()->addLayout(bottom);

    connect(_picker, &VXImportPicker::changed, this, &VXImportPickerView::refresh);
    connect(_picker, &VXImportPicker::refused, this, [] { ExToast::showHintToast(vxTr(QString::fromLatin1(kTooManyText))); });
    connect(_picker, &VXImportPicker::tooMany, this, [this] {
        VXPromptOptions o;
        o.ifCancelBtn = false;
        DialogHelper::textPromptDialog([] {}, vxTr(QString::fromLatin1(kTooManyText)), vxTr(QStringLiteral("Warning")), o,
                                       this);
    });
    // The picker's constructor emits nothing, so the first texts, colours and button state are set
    // by this call.
    refresh();
}

QScrollBar* VXImportPickerView::scrollBar() const { return _scroll->verticalScrollBar(); }

QString VXImportPickerView::countText() const { return _count->text(); }

void VXImportPickerView::refresh()
{
    for (int i = 0; i < _rows.size(); ++i)
        _rows[i]->setValue(_picker->isChosen(i));
    _count->setText(vxTr(QStringLiteral("Select Patch import Location")) + QStringLiteral(" (") +
                    QString::number(_picker->getSelectLenght()) + QStringLiteral(" / ") +
                    QString::number(_picker->fileCount()) + QStringLiteral(")"));
    // The header knows these widgets only as QWidget; the casts hold because the constructor
    // creates them with exactly these types.
    static_cast<SelectAllBox*>(_selectAll)->setValue(_picker->allSelect());
    static_cast<PictureButton*>(_import)->setLook(vxTr(QStringLiteral("Import")),
                                                  _picker->canImport() ? VXColors::appMain() : QColor(0xFF666666u),
                                                  _picker->getColorFilter());
    // Stays enabled with too many rows chosen, so that a press can reach the warning.
    _import->setEnabled(_picker->canImport());
}

void VXImportPickerView::attach(const VXOverlayRef& handle)
{
    VXAlertBox::attach(handle);
    // The timer belongs to the view: a picker closed meanwhile never scrolls.
    QTimer::singleShot(kScrollDelayMs, this, &VXImportPickerView::scrollToStart);
}

void VXImportPickerView::scrollToStart()
{
    // Covers a view that has been closed but not yet destroyed when the timer fires.
    if (!isOpen())
        return;
    const int target = _picker->initialScrollOffset();
    if (!VXOverlayHost::animationsEnabled()) {
        scrollBar()->setValue(target);
        return;
    }
    auto* a = new QPropertyAnimation(scrollBar(), "value", this);
    a->setDuration(kScrollMs);
    a->setEasingCurve(QEasingCurve::InQuad);
    // Starts from where the bar is now, so a list the user moved during the delay does not jump
    // back first.
    a->setStartValue(scrollBar()->value());
    a->setEndValue(target);
    a->start(QAbstractAnimation::DeleteWhenStopped);
}

VXOverlayRef VXAlertWidget::getImprtAlert(const QList<int>& preselected, QWidget* context, const QStringList& paths,
                                          VXDeviceModel model, const QStringList& patchNames,
                                          std::function<void(const QList<int>&)> onConfirm,
                                          std::function<void()> optionalCallback)
{
    VXAlertStyle style;
    style.background = QColor(0xFF212225u);
    style.isCloseButton = true;
    style.isOverlayTapDismiss = true;
    auto* view = new VXImportPickerView(preselected, int(paths.size()), model, patchNames, std::move(onConfirm),
                                        std::move(optionalCallback), style);
    return showAlertBox(context, view, style);
}

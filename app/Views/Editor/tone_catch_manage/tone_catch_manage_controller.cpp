/*
 * Runs the capture manager: which rows are shown, which slots are ticked, and what the slot menu
 * and the batch buttons do. Deletes and exports run as child operations whose signals lead back
 * here, and _batchDelete and _export mark the one in progress. Both share a single progress
 * dialog, which is updated by showProgress and released by closeProgress. Uploads and imports are
 * handed to callbacks in the services. Most user actions pass through the interactions port, so
 * answers can arrive later and check that the manager still exists.
 */
#include "Views/Editor/tone_catch_manage/tone_catch_manage_controller.h"

#include "main/vx_interactions.h"
#include "model/VXCaptureList.h"
#include "res/VXLocalizations.h"

namespace {

// Kept untranslated; it goes through vxTr at the moment a toast is shown.
const QString kTimeout = QStringLiteral("Data transfer timeout. Please try again.");

QString fraction(int done, int of) { return QStringLiteral("%1 / %2").arg(done).arg(of); }

} // namespace

ToneCatchManageController::ToneCatchManageController(Services services, QObject* parent)
    : QObject(parent), _s(std::move(services))
{
    // The processor's list and what the manager stored itself (deletes, renames) alike.
    connect(&_s.captures, &VXCaptureList::slotsChanged, this, &ToneCatchManageController::changed);
}

ToneCatchManageController::~ToneCatchManageController()
{
    // Its export and deletes are its children: a closed manager follows no answer any more.
    closeProgress();
}

QList<ToneCatchManageController::Row> ToneCatchManageController::rows() const
{
    QList<Row> out;
    const QList<VXToneCatch>& slots = _s.captures.slots();
    for (int i = 0; i < slots.size(); ++i) {
        const bool used = slots[i].state == 1;
        // Select mode lists occupied slots alone. Each row carries its slot number because
        // positions then differ: with slots 0 and 2 in use, the second row is slot 2.
        if (_selectMode && !used)
            continue;
        out.append(Row{i, slots[i].name, used});
    }
    return out;
}

bool ToneCatchManageController::anyTicked() const
{
    for (bool t : _ticked)
        if (t)
            return true;
    return false;
}

QList<int> ToneCatchManageController::tickedSlots() const
{
    QList<int> out;
    for (int i = 0; i < kMaxSlots; ++i)
        if (_ticked[size_t(i)])
            out << i;
    return out;
}

// State 1 means that the slot holds a capture; a slot without a known state is treated as empty,
// so the menu actions ignore it.
bool ToneCatchManageController::menuActive(int slot) const { return _s.captures.stateOf(slot).value_or(0) == 1; }

void ToneCatchManageController::setSelectMode(bool on)
{
    // Leaving select mode drops the ticks, so none survive unseen until the next time it is
    // entered.
    if (!on)
        _ticked.fill(false);
    _selectMode = on;
    Q_EMIT changed();
}

void ToneCatchManageController::tick(int slot, bool value)
{
    // The range is tested before the array is indexed, and setting a tick to the value it already
    // has sends no changed signal.
    if (slot < 0 || slot >= kMaxSlots || _ticked[size_t(slot)] == value)
        return;
    _ticked[size_t(slot)] = value;
    Q_EMIT changed();
}

void ToneCatchManageController::clearTicks()
{
    _ticked.fill(false);
    Q_EMIT changed();
}

void ToneCatchManageController::showProgress(int done, int of)
{
    if (!_progress)
        return;
    // With 2 of 8 done the bar stands at 0.25; an empty batch counts as complete, which also
    // avoids dividing by zero.
    _progress->setValue(of > 0 ? double(done) / of : 1.0);
    _progress->setStatus(fraction(done, of));
}

void ToneCatchManageController::closeProgress()
{
    // The pointer is moved out before closing, so a second call, even one made during close, finds
    // no dialog and does nothing.
    if (auto p = std::move(_progress))
        p->close();
}

// ---- the slot menu -----------------------------------------------------------------------------

void ToneCatchManageController::menuExport(int slot)
{
    // A single slot takes the same path as a batch, as a list of one.
    if (menuActive(slot))
        startExport({slot});
}

void ToneCatchManageController::menuUpload(int slot)
{
    if (menuActive(slot))
        uploadToneCatch({slot});
}

void ToneCatchManageController::menuRename(int slot)
{
    if (!menuActive(slot))
        return;
    VXTextPrompt p;
    p.field = VXTextPrompt::Field::name;
    p.title = vxTr(QStringLiteral("Rename"));
    p.label = vxTr(QStringLiteral("Max. ")) + QStringLiteral("16") + vxTr(QStringLiteral("characters"));
    p.initial = _s.captures.slots().value(slot).name;
    QPointer<ToneCatchManageController> self(this);
    // The slot is fixed when the prompt opens, so the new name goes to that slot whatever is
    // selected by then.
    p.onAccept = [self, slot](const QString& text) {
        if (self)
            self->rename(slot, text);
    };
    _s.interactions.prompt(std::move(p));
}

void ToneCatchManageController::rename(int slot, const QString& name)
{
    // Refuses an empty text or exactly one space; the slot keeps its name.
    if (name.isEmpty() || name == QStringLiteral(" ")) {
        _s.interactions.toast(vxTr(QStringLiteral("input content cannot be empty")), VXToastKind::hint);
        return;
    }
    _s.captures.renameToneCatch(slot, name);
    // Updates the list held here as well, so the row shows the new name without a fresh list from
    // the processor.
    _s.captures.storeSlotName(slot, name);
    _s.interactions.toast(vxTr(QStringLiteral("Rename Success")), VXToastKind::success);
}

void ToneCatchManageController::menuDelete(int slot)
{
    if (!menuActive(slot))
        return;
    VXConfirmation c;
    c.title = vxTr(QStringLiteral("Delete"));
    c.text = vxTr(QStringLiteral("Are you sure to clear the selected clone file(s)?"));
    QPointer<ToneCatchManageController> self(this);
    c.onConfirm = [self, slot] {
        if (self)
            self->deleteOne(slot);
    };
    _s.interactions.confirm(std::move(c));
}

void ToneCatchManageController::deleteOne(int slot)
{
    // The row changes at once; success is said only once the processor acknowledged the delete.
    _s.captures.storeSlotCleared(slot);
    auto* op = new VXModelOperate({slot}, VXModelOperate::kDeleteCapture, _s.operate, this);
    op->setTiming(_s.deleteTiming);
    connect(op, &VXModelOperate::ended, this, [this, op](int status) {
        // deleteLater, because the operation is still emitting this signal and must outlive the
        // handler.
        op->deleteLater();
        if (status == VXModelOperate::done) {
            _s.interactions.toast(vxTr(QStringLiteral("Delete Success")), VXToastKind::success);
            return;
        }
        // Unconfirmed: the processor's own list shows what it holds.
        _s.interactions.toast(vxTr(kTimeout), VXToastKind::error);
        // The row was cleared in advance, so without a fresh list it could look empty while the
        // processor still holds the capture.
        _s.captures.getToneCatchList();
    });
    op->startOperate();
}

// ---- the batch operations ----------------------------------------------------------------------

void ToneCatchManageController::startDelete(const QList<int>& slots)
{
    if (slots.isEmpty())
        return;
    VXConfirmation c;
    c.title = vxTr(QStringLiteral("Delete"));
    c.text = vxTr(QStringLiteral("Are you sure to clear the selected clone file(s)?"));
    QPointer<ToneCatchManageController> self(this);
    c.onConfirm = [self, slots] {
        // Checked on the answer, not when asking: two questions could be open, and the second must
        // not replace a running delete. The slots were copied when asking, so ticks changed since
        // then have no effect.
        if (!self || self->_batchDelete)
            return;
        auto* op = new VXModelOperate(slots, VXModelOperate::kDeleteCapture, self->_s.operate, self);
        op->setTiming(self->_s.deleteTiming);
        // Set before startOperate, because onBatchDeleteStep ignores any signal that arrives while
        // _batchDelete is null.
        self->_batchDelete = op;
        self->_progress = self->_s.interactions.progress(vxTr(QStringLiteral("Delete")));
        self->_progress->setValue(0.0);
        // Followed by identity: another operation of the same kind is none of the manager's.
        connect(op, &VXModelOperate::stepped, self, &ToneCatchManageController::onBatchDeleteStep);
        connect(op, &VXModelOperate::ended, self, &ToneCatchManageController::onBatchDeleteStep);
        op->startOperate();
    };
    _s.interactions.confirm(std::move(c));
}

void ToneCatchManageController::onBatchDeleteStep()
{
    VXModelOperate* op = _batchDelete;
    // stepped and ended both lead here. Whichever first sees a finished status clears
    // _batchDelete, and a later signal stops at this check, so the outcome is shown once.
    if (!op)
        return;
    showProgress(op->doneCount(), int(op->indices().size()));
    if (op->status() == VXModelOperate::running)
        return;
    _batchDelete = nullptr;
    op->deleteLater();
    closeProgress();
    // op can still be read, as deleteLater waits for the event loop. A timeout returns before
    // clearTicks, so the selection stays for another try.
    if (op->status() == VXModelOperate::timedOut) {
        _s.interactions.toast(vxTr(kTimeout), VXToastKind::error);
        return;
    }
    _s.captures.getToneCatchList();
    clearTicks();
    VXConfirmation done;
    done.title = vxTr(QStringLiteral("Delete Success"));
    done.cancellable = false;
    _s.interactions.confirm(std::move(done));
}

void ToneCatchManageController::startExport(const QList<int>& slots)
{
    if (slots.isEmpty()) {
        _s.interactions.toast(vxTr(QStringLiteral("Please select a clone file")), VXToastKind::error);
        return;
    }
    // Tested here to spare the user a pointless folder choice, and again once the folder is
    // picked, as another export may have started in between.
    if (_export)
        return;
    VXFilePick pick;
    pick.mode = VXFilePick::Mode::folder;
    QPointer<ToneCatchManageController> self(this);
    pick.onPicked = [self, slots](const QStringList& folders) {
        // No folder, or an empty path, ends the request without a message.
        if (!self || folders.isEmpty() || folders.first().isEmpty() || self->_export)
            return;
        auto* e = new VXToneCatchExportUtils(slots, folders.first(), self->_s.captures, self->_s.device, self);
        e->setTiming(self->_s.exportTiming);
        // As with the batch delete, the pointer is stored before the start, since onExportStep
        // drops signals while _export is null.
        self->_export = e;
        self->_progress = self->_s.interactions.progress(vxTr(QStringLiteral("Export")));
        self->_progress->setValue(0.0);
        connect(e, &VXToneCatchExportUtils::stepped, self, &ToneCatchManageController::onExportStep);
        connect(e, &VXToneCatchExportUtils::ended, self, &ToneCatchManageController::onExportStep);
        e->startExport();
    };
    _s.interactions.pick(std::move(pick));
}

void ToneCatchManageController::onExportStep()
{
    VXToneCatchExportUtils* e = _export;
    if (!e)
        return;
    showProgress(e->index(), int(e->ids().size()));
    if (e->state() == VXToneCatchExportUtils::running)
        return;
    // Cleared before the outcome is shown, so a further signal from this export is ignored and a
    // new export can start.
    _export = nullptr;
    e->deleteLater();
    closeProgress();
    switch (e->state()) {
    case VXToneCatchExportUtils::timedOut:
        _s.interactions.toast(vxTr(kTimeout), VXToastKind::error);
        return;
    case VXToneCatchExportUtils::failed:
        _s.interactions.toast(vxTr(QStringLiteral("Export error. ")), VXToastKind::error);
        return;
    // Running, timed out and failed are dealt with above, so what remains is a completed export.
    default:
        break;
    }
    VXConfirmation done;
    done.title = vxTr(QStringLiteral("Export finished. "));
    done.cancellable = false;
    _s.interactions.confirm(std::move(done));
    clearTicks();
}

void ToneCatchManageController::uploadToneCatch(const QList<int>& slots)
{
    if (slots.isEmpty()) {
        _s.interactions.toast(vxTr(QStringLiteral("Please select a clone file")), VXToastKind::error);
        return;
    }
    // The callback is optional; without one the request ends here silently, as it does for the two
    // imports below.
    if (_s.upload)
        _s.upload(slots);
}

void ToneCatchManageController::importFromLocal()
{
    if (_s.importLocal)
        _s.importLocal();
}

void ToneCatchManageController::importFromCloud()
{
    if (_s.importCloud)
        _s.importCloud();
}

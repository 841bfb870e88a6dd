/*
 * Carries out the patch list's menu actions: it builds the menu, asks whatever an action needs to
 * know first, starts the work and reports the outcome. Clearing, styling and importing each run as
 * a VXModelOperate, and exporting runs as a VXModelExport that a capture export may follow; copy,
 * paste and rename go straight to the library. The current task of each kind sits in its own
 * field, and signals from a task that has lost its field are ignored. These flows share one
 * progress window, one busy indicator and one import picker, so a flow closes the one it finds
 * before it shows its own. A long action shows its progress window, starts its task, handles
 * `ended` and then emits `operationEnded`.
 */
#include "Views/Editor/preset_list_controller/vx_preset_list_operations.h"

#include "Views/Editor/preset_list_controller/export_questions.h"
#include "Views/Editor/preset_list_controller/preset_list_source_controller.h"
#include "Views/Editor/preset_list_controller/vx_preset_list_state.h"
#include "main/vx_interactions.h"
#include "model/VXCaptureList.h"
#include "model/VXConnectedDevice.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "model/VXModelPreset/VXPresetLibrary.h"
#include "model/VXToneCatchExport.h"
#include "res/VXLocalizations.h"
#include "res/vx_functions.h"

#include <QTimer>

#include <algorithm>

namespace {

// Handed to vxTr as the key, so the wording has to match the translations' key exactly. Patch
// operations, patch exports and capture exports share it.
const char* const kTimeout = "Data transfer timeout. Please try again.";
const char* const kWrongFile =
    "Wrong patch file. Please check the patch file type or make sure this file is compatible with your device.";
// The two halves are separate keys: classified() translates each on its own and joins the results
// into one question.
const char* const kUserIrImportA =
    "The patches you selected contain 3rd party IR files, which won't be imported with the patches.";
const char* const kUserIrImportB =
    "You need to import the IR files manually after importing patches, or the unit may be muted.";

// For texts that go straight into a prompt or a menu entry. toast(), warn() and showProgress()
// translate their arguments themselves, so they take the plain key; a text from here would go
// through vxTr twice.
QString trKey(const char* key) { return vxTr(QString::fromUtf8(key)); }

VXPatchMenuEntry entry(VXPatchMenuEntry::Action action, const char* key, bool enabled = true, bool warning = false)
{
    VXPatchMenuEntry e;
    e.action = action;
    e.text = trKey(key);
    e.enabled = enabled;
    e.warning = warning;
    return e;
}

} // namespace

// The enum's number indexes the table, so the names must stay in the order of PsOperate and the
// value must lie in 0 to 6. The value 2, for example, gives "PsOperate.DeletePreset".
QString psOperateText(PsOperate operation)
{
    static const char* const names[] = {"ImportPreset", "ExportPreset", "DeletePreset", "UploadPreset",
                                        "catePreset",   "copyPreset",   "pastePreset"};
    return QStringLiteral("PsOperate.") + QString::fromLatin1(names[int(operation)]);
}

// `community` may be null. The menu then disables the upload and the downloads import, and both
// actions do nothing if they are called all the same.
VXPresetListOperations::VXPresetListOperations(PresetListSourceController& source, VXPresetListState& state,
                                               VXOperateServices services, VXModelPresetControl& currentPatch,
                                               VXInteractions& interactions, VXPatchListCommunity* community,
                                               QObject* parent)
    : QObject(parent)
    , _source(source)
    , _state(state)
    , _services(services)
    , _current(currentPatch)
    , _interactions(interactions)
    , _community(community)
{
}

VXPresetListOperations::~VXPresetListOperations()
{
    // Whatever is still on screen for an operation of this list goes with it.
    closeProgress();
    closeImportPicker();
    if (_busy)
        _busy->close();
}

// Puts `next` in the field and retires the task that was there; a null `next` only retires.
// deleteLater() matters because the old task may be the very one whose signal is being handled, as
// at the end of a capture export, and deleting it at once would destroy the sender in the middle
// of its signal. Until the event loop deletes it, the old task can still emit, which is why the
// handlers compare their task with the field.
template <typename T>
void VXPresetListOperations::replace(QPointer<T>& field, T* next)
{
    // Each new operation replaces the one in its field; the list follows only the new one.
    if (field)
        field->deleteLater();
    field = next;
}

// ---- menu ----------------------------------------------------------------------------------------

QList<VXPatchMenuEntry> VXPresetListOperations::menuEntries(bool multiSelecting, bool styleRow, bool canPaste,
                                                            bool community)
{
    // The short form lets one flag stand for both community features, the downloads import and the
    // upload.
    return menuEntries(multiSelecting, styleRow, canPaste, community, community);
}

// Builds the entries from flags alone, without reading the list's state. Rename, copy and paste
// work on a single row, so a multi-selection disables them but leaves them visible. A style row
// drops copy, paste and clear altogether: it gets five entries where another row gets eight.
QList<VXPatchMenuEntry> VXPresetListOperations::menuEntries(bool multiSelecting, bool styleRow, bool canPaste,
                                                            bool downloads, bool upload)
{
    using A = VXPatchMenuEntry::Action;
    QList<VXPatchMenuEntry> entries;
    VXPatchMenuEntry import = entry(A::importFrom, "Import Patch");
    import.submenu = listImport();
    // The downloads store is the community's: without it only local files can be chosen.
    import.submenuEnabled = {downloads, true};
    entries << import;
    entries << entry(A::exportPatch, "Export Patch");
    entries << entry(A::rename, "Rename", !multiSelecting);
    if (!styleRow) {
        entries << entry(A::copy, "Copy", !multiSelecting);
        entries << entry(A::paste, "Paste", !multiSelecting && canPaste);
    }
    VXPatchMenuEntry style = entry(A::style, "select Style");
    style.submenu = listName();
    entries << style;
    entries << entry(A::upload, "Upload Cloud", upload);
    if (!styleRow)
        entries << entry(A::clear, "Delete Patch", true, true);
    return entries;
}

// The menu for the present state. Paste needs a copied row, and 0 is a valid row, hence the test
// for >= 0. The upload only needs a community here; the login is checked later, in
// uploadPatches().
QList<VXPatchMenuEntry> VXPresetListOperations::menuEntries(bool styleRow) const
{
    return menuEntries(_state.multiSelecting(), styleRow, _services.library.copyIndex() >= 0,
                       _community && _community->canImportDownloads(), _community != nullptr);
}

// In a multi-selection `row` is ignored, even when it is not one of the selected rows. With 3 and
// 7 selected, a menu opened on row 5 gives {3, 7}; without a multi-selection it gives {5}.
QList<int> VXPresetListOperations::targets(int row) const
{
    return _state.multiSelecting() ? _state.selectList() : QList<int>{row};
}

// Sends a menu choice to its method. `value` is read for the style only, as an index into
// listName_en(). Copy and paste take `row` itself rather than targets(). An import from here
// chooses local files; the downloads import goes through importPatches(true, row).
void VXPresetListOperations::operate(PsOperate operation, int value, int row)
{
    switch (operation) {
    case PsOperate::ImportPreset:
        importPatches(false, row);
        return;
    case PsOperate::ExportPreset:
        startExport(targets(row));
        return;
    case PsOperate::DeletePreset:
        clearPatches(targets(row));
        return;
    case PsOperate::UploadPreset:
        uploadPatches(targets(row));
        return;
    case PsOperate::catePreset:
        setStyle(value, targets(row));
        return;
    case PsOperate::copyPreset:
        copyPatch(row);
        return;
    case PsOperate::pastePreset:
        pastePatch(row);
        return;
    }
}

// ---- shared pieces ---------------------------------------------------------------------------------

void VXPresetListOperations::toast(const QString& key, VXToastKind kind)
{
    _interactions.toast(vxTr(key), kind);
}

// No onConfirm is set, so the message only informs and nothing depends on the answer.
void VXPresetListOperations::warn(const QString& key, bool withCancel)
{
    VXConfirmation warning;
    warning.title = trKey("Warning");
    warning.text = vxTr(key);
    warning.cancellable = withCancel;
    _interactions.confirm(std::move(warning));
}

// Closes an earlier window first, so one window at most is open and setProgress() has a single
// target. Both arguments are plain keys.
void VXPresetListOperations::showProgress(const QString& title, const QString& text)
{
    closeProgress();
    _progress = _interactions.progress(vxTr(title));
    _progress->setStatus(vxTr(text));
    _progress->setValue(0);
}

// `fraction` runs from 0 to 1. A step that arrives after closeProgress() finds the field empty and
// is dropped.
void VXPresetListOperations::setProgress(double fraction)
{
    if (_progress)
        _progress->setValue(fraction);
}

void VXPresetListOperations::closeProgress()
{
    // The field is emptied before the window closes, so code that runs during close() and comes
    // back here finds nothing to close a second time.
    if (auto progress = std::exchange(_progress, nullptr)) {
        progress->setValue(0);
        progress->close();
    }
}

void VXPresetListOperations::closeImportPicker()
{
    if (auto picker = std::exchange(_importPicker, nullptr))
        picker->close();
}

// Prepares an operation but neither starts it nor puts it in a field. The caller does that with
// replace(), connects `ended` and then calls startOperate(). One `stepped` handler serves all
// three kinds: progress counts only while the operation is still in one of the fields.
VXModelOperate* VXPresetListOperations::makeOperate(const QList<int>& indices, uint32_t command)
{
    auto* operation = new VXModelOperate(indices, command, _services, this);
    operation->setTiming(_timing.operate);
    connect(operation, &VXModelOperate::stepped, this, [this, operation] {
        if (operation == _importOperate || operation == _deleteOperate || operation == _styleOperate)
            setProgress(operation->progress());
    });
    return operation;
}

// The common end of a failed clear, style or import, called after the handler has checked that the
// operation is still the current one. A refused file has its own text; any other failure is
// reported as a timeout. The space added to kWrongFile is part of the key, so this toast looks up
// another key than the warning in classified(). The import picker is not closed here, unlike after
// a successful import.
void VXPresetListOperations::operationFailed(VXModelOperate* operation)
{
    closeProgress();
    if (operation->status() == VXModelOperate::fileRefused)
        toast(QString::fromUtf8(kWrongFile) + QLatin1Char(' '), VXToastKind::error);
    else
        toast(QString::fromUtf8(kTimeout), VXToastKind::error);
    // Rows were changed ahead of the processor (styles, names of imported files): what it holds
    // is read again.
    _services.library.startLoadPresetList();
    // A clear or an import that reached the processor may have changed its current patch even
    // when the acknowledgement never came back.
    if (operation->command() != VXModelOperate::kBindStyle && operation->indices().contains(_current.curretIndex()))
        _current.requestCurretPreset(_current.curretIndex());
    Q_EMIT operationEnded();
}

// ---- clear -----------------------------------------------------------------------------------------

void VXPresetListOperations::clearPatches(const QList<int>& indices)
{
    // Nothing changes until the user confirms; `indices` is captured by value because the answer
    // comes later.
    VXConfirmation ask;
    ask.title = trKey("Delete");
    ask.text = trKey("Are you sure to clear the selected patch?");
    ask.onConfirm = [this, indices] {
        // Empties the style shown in each row ahead of the processor and keeps the other texts. If
        // the clear fails, operationFailed() has the list loaded again, which replaces this guess.
        for (int index : indices) {
            const VXPresetListModel* row = _services.library.presetListModel()->row(index);
            if (row)
                _services.library.setRowTexts(index, row->name, QString(), row->author, row->info);
        }
        VXModelOperate* operation = makeOperate(indices, VXModelOperate::kClearPatch);
        replace(_deleteOperate, operation);
        connect(operation, &VXModelOperate::ended, this, [this, operation](int status) {
            // A clear that was replaced by a newer one can still end. Its outcome must not close
            // the newer one's progress window or show a toast.
            if (operation != _deleteOperate)
                return;
            if (status != VXModelOperate::done) {
                operationFailed(operation);
                return;
            }
            // After a success the current patch is requested whether or not it was among the
            // cleared ones; operationFailed() does so only if it was.
            _current.requestCurretPreset(_current.curretIndex());
            closeProgress();
            toast(QStringLiteral("Finished"), VXToastKind::success);
            _state.reopenTapsSoon();
            Q_EMIT operationEnded();
        });
        // The window has to be open before the start. If the operation ended inside
        // startOperate(), a window opened afterwards would stay on screen.
        showProgress(QStringLiteral("Delete Patch"), QStringLiteral("Deleting Patches"));
        operation->startOperate();
    };
    _interactions.confirm(std::move(ask));
}

// ---- style -----------------------------------------------------------------------------------------

void VXPresetListOperations::setStyle(int style, const QList<int>& indices)
{
    // `style` indexes listName_en(), whose entry is given to the operation, while the submenu
    // shows listName(). The two lists need the same order, or another style than the chosen one is
    // bound. An index outside the list is ignored.
    if (style < 0 || style >= listName_en().size())
        return;
    VXModelOperate* operation = makeOperate(indices, VXModelOperate::kBindStyle);
    operation->setStyle(listName_en().at(style));
    replace(_styleOperate, operation);
    connect(operation, &VXModelOperate::ended, this, [this, operation](int status) {
        if (operation != _styleOperate)
            return;
        if (status != VXModelOperate::done) {
            operationFailed(operation);
            return;
        }
        setProgress(1.0);
        closeProgress();
        toast(QStringLiteral("Finished"), VXToastKind::success);
        Q_EMIT operationEnded();
    });
    showProgress(QStringLiteral("Style"), QStringLiteral("Setup in progress..."));
    operation->startOperate();
}

// ---- copy, paste, rename ---------------------------------------------------------------------------

void VXPresetListOperations::copyPatch(int row)
{
    // Only the row's index is remembered. A new copy replaces it, and the menu enables Paste from
    // then on.
    _services.library.setCopyIndex(row);
    toast(QStringLiteral("Copy Success"), VXToastKind::success);
}

void VXPresetListOperations::pastePatch(int row)
{
    // The source is read before the question opens and captured with `row`, so a later change of
    // the copy index does not alter what this question pastes. A negative index means nothing was
    // copied, and no question appears.
    const int source = _services.library.copyIndex();
    if (source < 0)
        return;
    VXConfirmation ask;
    ask.title = trKey("Copy");
    ask.text = trKey("Are you sure to overwrite the selected patch?");
    ask.onConfirm = [this, row, source] {
        _services.library.copyPreset(row, source);
        toast(QStringLiteral("Paste Success"), VXToastKind::success);
        // A paste over the current patch shows at once.
        QTimer::singleShot(_timing.pasteRefreshMs, this,
                           [this] { _current.requestCurretPreset(_current.curretIndex()); });
    };
    _interactions.confirm(std::move(ask));
}

void VXPresetListOperations::askRename(int row)
{
    // A row that does not exist opens no prompt. The accepted name goes to renamePatch(), which
    // makes its own checks.
    const VXPresetListModel* patch = _services.library.presetListModel()->row(row);
    if (!patch)
        return;
    VXTextPrompt prompt;
    prompt.field = VXTextPrompt::Field::rename;
    prompt.title = trKey("Rename");
    prompt.label = _state.numberText(row);
    prompt.initial = patch->name;
    prompt.onAccept = [this, row](const QString& name) { renamePatch(row, name); };
    _interactions.prompt(std::move(prompt));
}

void VXPresetListOperations::renamePatch(int row, const QString& name)
{
    // The row is looked up again because the list may have changed while the prompt was open. An
    // empty name leaves the patch as it is, without a toast.
    if (name.isEmpty() || !_services.library.presetListModel()->row(row))
        return;
    // When the library turns the rename down, the row keeps its old name and no success is
    // reported.
    if (!_services.library.presetRename(row, name))
        return;
    // The row shows the new name at once; the processor's report of it confirms it.
    const VXPresetListModel* patch = _services.library.presetListModel()->row(row);
    // setRowTexts() takes all four texts, so the three that stay the same are passed along from
    // the row.
    _services.library.setRowTexts(row, name, patch->style, patch->author, patch->info);
    toast(QStringLiteral("Rename Success"), VXToastKind::success);
}

// ---- upload ----------------------------------------------------------------------------------------

void VXPresetListOperations::uploadPatches(const QList<int>& indices)
{
    if (!_community)
        return;
    // The toast's text states the limit itself, so it has to change together with kMaxUpload.
    if (indices.size() > kMaxUpload) {
        toast(QStringLiteral("Upload patchs count must be 50 or less."), VXToastKind::error);
        return;
    }
    // Cancel in the save prompt abandons the upload. The community and the login are checked only
    // once the prompt is settled, since the answer may come much later.
    _source.askToSaveOrAbandon([this, indices] {
        if (_community && _community->checkLogin())
            _community->openPatchUpload(indices);
    });
}

// ---- import ----------------------------------------------------------------------------------------

void VXPresetListOperations::importPatches(bool fromDownloads, int row)
{
    // When the downloads cannot be used, nothing happens; there is no fallback to local files.
    if (fromDownloads) {
        if (_community && _community->canImportDownloads())
            _community->openDownloadedPatchImport(_state.selectList(), row);
        return;
    }
    importLocal(row);
}

void VXPresetListOperations::importLocal(int row)
{
    // The busy indicator covers the file dialog and the classification that follows, so each way
    // out of the callback has to end it. One left from an earlier dialog is closed first.
    if (_busy)
        _busy->close();
    _busy = _interactions.busy();
    VXFilePick pick;
    pick.mode = VXFilePick::Mode::files;
    pick.title = trKey("Import Patch");
    pick.onPicked = [this, row](const QStringList& paths) {
        // Captured by value in the classifier's handler below, because that handler runs after
        // this callback has returned.
        const auto endBusy = [this] {
            if (auto busy = std::exchange(_busy, nullptr))
                busy->close();
        };
        if (paths.isEmpty()) {
            endBusy();
            return;
        }
        switch (VXPresetImport::checkPicked(paths)) {
        case VXPresetImport::Refusal::tooMany:
            endBusy();
            warn(QStringLiteral("The number of files imported into patch cannot exceed 300"));
            return;
        case VXPresetImport::Refusal::badExtension:
            endBusy();
            warn(QStringLiteral("Patche file extension error. Please check the files and try again. "), true);
            return;
        // Not refused at this point: whether the files fit is judged from the classifier's result,
        // in classified().
        case VXPresetImport::Refusal::wrongFile:
        case VXPresetImport::Refusal::none:
            break;
        }
        auto* classifier = new VXPresetClassifier(this);
        replace(_classifier, classifier);
        connect(classifier, &VXPresetClassifier::finished, this, [this, classifier, row, endBusy] {
            // A replaced classifier returns before endBusy(), because the indicator by then
            // belongs to the newer import.
            if (classifier != _classifier)
                return;
            endBusy();
            classified(row);
        });
        classifier->start(paths);
    };
    _interactions.pick(std::move(pick));
}

void VXPresetListOperations::classified(int row)
{
    // A copy of the result, which `take` carries along: the question below may be answered after
    // another import has replaced the classifier.
    const VXPresetImport::Classification result = _classifier->result();
    if (VXPresetImport::refuses(result)) {
        warn(QString::fromUtf8(kWrongFile));
        return;
    }
    // Turns the answer into the list of files to import. If the answer leaves no file, the import
    // ends here without a message.
    const auto take = [this, row, result](VXPresetImport::UserIrAnswer answer) {
        QStringList paths = VXPresetImport::accepted(result, answer);
        // File k goes to the k-th chosen patch, in plain text order of the paths.
        std::sort(paths.begin(), paths.end());
        if (!paths.isEmpty())
            importFilePaths(paths, row);
    };
    if (!VXPresetImport::needsUserIrAnswer(result)) {
        take(VXPresetImport::UserIrAnswer::notAsked);
        return;
    }
    VXChoice ask;
    ask.title = trKey("Import Patch");
    ask.text = trKey(kUserIrImportA) + trKey(kUserIrImportB);
    // The three outcomes stay apart because accepted() decides from the answer which files remain.
    // Cancel and dismiss go through it too and may still lead to an import.
    ask.onConfirm = [take] { take(VXPresetImport::UserIrAnswer::confirm); };
    ask.onCancel = [take] { take(VXPresetImport::UserIrAnswer::cancel); };
    ask.onDismiss = [take] { take(VXPresetImport::UserIrAnswer::dismiss); };
    _interactions.choose(std::move(ask));
}

void VXPresetListOperations::importFilePaths(const QStringList& paths, int row)
{
    VXImportDestinations destinations;
    destinations.preselected = _state.multiSelecting() ? _state.selectList() : QList<int>{row};
    destinations.paths = paths;
    destinations.model = _services.device.model();
    for (const VXPresetListModel& patch : _services.library.presetList())
        destinations.patchNames << patch.name;
    // Files and patches are paired by position, so their counts must match: with files a and b and
    // the patches 12 and 40 chosen, a goes to 12 and b to 40. With three files and two patches
    // nothing starts, and neither does a second import while one is running.
    destinations.onConfirm = [this, paths](const QList<int>& chosen) {
        if (chosen.size() != paths.size() || (_importOperate && _importOperate->isRunning()))
            return;
        showProgress(QStringLiteral("Importing patches"), QStringLiteral("Import Patch Tip"));
        // The progress window shows first and the operation is created only after the delay. With
        // `this` as the timer's context, the start is dropped if the list's operations are
        // destroyed in the meantime.
        QTimer::singleShot(_timing.importStartMs, this, [this, paths, chosen] {
            VXModelOperate* operation = makeOperate(chosen, VXModelOperate::kImportPatchFiles);
            operation->setPaths(paths);
            replace(_importOperate, operation);
            connect(operation, &VXModelOperate::ended, this, [this, operation](int status) {
                if (operation != _importOperate)
                    return;
                if (status != VXModelOperate::done) {
                    operationFailed(operation);
                    return;
                }
                closeProgress();
                closeImportPicker();
                toast(QStringLiteral("Import finished. "), VXToastKind::success);
                _current.requestCurretPreset(_current.curretIndex());
                Q_EMIT operationEnded();
            });
            operation->startOperate();
        });
    };
    // A new set of files replaces a picker that is still open, so a single picker is followed at a
    // time.
    closeImportPicker();
    _importPicker = _interactions.importDestinations(std::move(destinations));
}

// ---- export ----------------------------------------------------------------------------------------

void VXPresetListOperations::startExport(const QList<int>& indices)
{
    // An export goes on only when the current patch has no unsaved changes or they have just been
    // saved; Cancel abandons it.
    _source.askToSaveOrAbandon([this, indices] { startExportSon(indices); });
}

void VXPresetListOperations::startExportSon(const QList<int>& indices)
{
    if (_busy)
        _busy->close();
    _busy = _interactions.busy();
    VXFilePick pick;
    pick.mode = VXFilePick::Mode::folder;
    pick.title = trKey("Export Patch");
    pick.onPicked = [this, indices](const QStringList& folders) {
        // Unlike the import, the busy indicator ends as soon as the folder dialog answers, because
        // the progress window takes over from there.
        if (auto busy = std::exchange(_busy, nullptr))
            busy->close();
        if (folders.isEmpty() || folders.first().isEmpty())
            return;
        auto* task = new VXModelExport(indices, _services.library, _services.device, _services.presetLinks, this);
        task->setTiming(_timing.exportAnswer);
        task->setSavePath(folders.first());
        // The field is set and the signals are connected before startGetPresets(), since each
        // handler ignores a task that is not in the field.
        replace(_presetExport, task);
        connect(task, &VXModelExport::stepped, this, [this, task] {
            // Answered patches over all patches: 3 of 12 gives 0.25. The lower bound of 1 avoids a
            // division by zero for an empty list.
            if (task == _presetExport)
                setProgress(double(task->answeredCount()) / std::max<qsizetype>(1, task->presetIndexes().size()));
        });
        connect(task, &VXModelExport::questionAsked, this, &VXPresetListOperations::onExportQuestion);
        connect(task, &VXModelExport::ended, this, &VXPresetListOperations::onExportEnded);
        showProgress(QStringLiteral("Export Patch"), QStringLiteral("Exporting patches"));
        task->startGetPresets();
    };
    _interactions.pick(std::move(pick));
}

void VXPresetListOperations::onExportQuestion(VXModelExport::Question question)
{
    // The task is found through sender(), which is null unless a signal calls this slot. A direct
    // call therefore returns at once, as does a task that has been replaced.
    QPointer<VXModelExport> task = qobject_cast<VXModelExport*>(sender());
    if (!task || task != _presetExport)
        return;
    vxAskExportQuestion(_interactions, task, question);
}

// Handles the end of the patch part of an export. A timeout or a failed write ends the whole
// export, and no captures follow. Otherwise the captures are exported if the user asked for them
// and the patches use some.
void VXPresetListOperations::onExportEnded(int state)
{
    VXModelExport* task = qobject_cast<VXModelExport*>(sender());
    if (!task || task != _presetExport)
        return;
    if (state == VXModelExport::timedOut) {
        closeProgress();
        toast(QString::fromUtf8(kTimeout), VXToastKind::error);
        Q_EMIT operationEnded();
        return;
    }
    closeProgress();
    if (state == VXModelExport::writeFailed) {
        toast(QStringLiteral("Export error. "), VXToastKind::error);
        Q_EMIT operationEnded();
        return;
    }
    // No toast and no `operationEnded` on this path: the capture export reports for both parts
    // when it ends, so listeners hear of one export once.
    if (task->toneOperate() == PsExportToneOperate::psExportWithTone && !task->toneCatchSlots().isEmpty()) {
        startCaptureExport();
        return;
    }
    // If not everything was exported there is no success toast, but `operationEnded` is still
    // emitted.
    if (task->checkExportRealAllDone())
        toast(QStringLiteral("Export finished. "), VXToastKind::success);
    Q_EMIT operationEnded();
}

// The second part of an export. It takes the folder, the capture slots and their patches from the
// finished patch export, so that task must still be in _presetExport when this runs.
void VXPresetListOperations::startCaptureExport()
{
    VXModelExport* task = _presetExport;
    auto* captures = new VXToneCatchExportUtils({}, task->savePath(), _services.captures, _services.device, this);
    captures->setIds(task->toneCatchSlots());
    captures->setPresetMap(task->toneCatchPresets());
    VXToneCatchExportUtils::Timing timing;
    timing.resendMs = _timing.captureResendMs;
    captures->setTiming(timing);
    replace(_toneCatchExport, captures);
    connect(captures, &VXToneCatchExportUtils::stepped, this, [this, captures] {
        if (captures == _toneCatchExport)
            setProgress(captures->progress());
    });
    // The handler clears the field from inside the task's own signal, which works because
    // replace() defers the deletion. The null pointer is cast there because the template cannot
    // deduce its type from a bare nullptr.
    connect(captures, &VXToneCatchExportUtils::ended, this, [this, captures](int state) {
        if (captures != _toneCatchExport)
            return;
        closeProgress();
        // Whatever the outcome, this export is over: it goes.
        replace(_toneCatchExport, static_cast<VXToneCatchExportUtils*>(nullptr));
        if (state == VXToneCatchExportUtils::done)
            toast(QStringLiteral("Export finished. "), VXToastKind::success);
        else if (state == VXToneCatchExportUtils::timedOut)
            toast(QString::fromUtf8(kTimeout), VXToastKind::error);
        else
            toast(QStringLiteral("Export error. "), VXToastKind::error);
        Q_EMIT operationEnded();
    });
    // Opens a new window, as onExportEnded() closed the one of the patch part. Here too it comes
    // before the start, so that an immediate end can close it.
    showProgress(QStringLiteral("Exporting Dodod Evuda"), QStringLiteral("Exporting clone file(s), please wait..."));
    captures->startExport();
}

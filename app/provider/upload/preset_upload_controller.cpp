/*
 * Exports the chosen patches into a staging folder, uploads the files one by one and then submits
 * a form that lists their addresses. upload() checks the form, startExport() runs the patch
 * export, and onExportEnded() goes on either with the patch files alone or with a second export
 * for the clone files. Both ways fill _queue, which uploadNext() works through until submit()
 * sends the form. _queue, _patchFilesLeft, _total, _withClones and _fileUrls describe a single
 * attempt and are set anew for the next one. The steps run asynchronously, so the handlers first
 * check that the form is still open and, for exports, that the signal comes from the current one.
 */
#include "provider/upload/preset_upload_controller.h"

#include "Views/Editor/preset_list_controller/export_questions.h"
#include "main/platform/network_status.h"
#include "model/GlobalDataStruct.h"
#include "model/VXConnectedDevice.h"
#include "model/VXModelPreset/VXPresetLibrary.h"
#include "provider/filter_control.h"
#include "provider/upload/upload_cover.h"
#include "provider/upload/upload_fields.h"
#include "provider/upload/upload_multipart.h"
#include "provider/upload/upload_requests.h"
#include "provider/upload/upload_staging.h"
#include "provider/user_provider.h"
#include "res/VXLocalizations.h"
#include "res/http_request.h"

#include <QTimer>

#include <algorithm>

namespace {

QString trKey(const char* key) { return vxTr(QString::fromUtf8(key)); }

const char* const kBlank = "The mandatory field is blank";
const char* const kAbnormalLogin = "Abnormal login status, please log out your account and log in again";
const char* const kUploadFailed = "Upload failed";

// chooseStyles() compares names in this language, so it has to agree with the language in which
// getStyleNames() lists them.
bool editorIsZh() { return HttpRequestUtil::languageFlag() == QLatin1String("zh"); }

} // namespace

VXPresetUploadController::VXPresetUploadController(const VXPresetUploadServices& services, QList<int> patches,
                                                   VXUploadTiming timing, VXDemoLinkHosts hosts, QObject* parent)
    : VXUploadFlow(services.requests, services.connectivity, services.interactions, false, std::move(hosts), parent),
      _s(services), _patches(std::move(patches)), _timing(timing)
{
    // The catalogue can arrive after the form is shown; passing the signal on lets the form
    // refresh its lists then.
    connect(&_s.filters, &FilterControl::filterDataChanged, this, &VXPresetUploadController::catalogueChanged);
}

VXPresetUploadController::~VXPresetUploadController()
{
    // The exports go before the staging folder they write into.
    delete _cloneExport;
    delete _export;
}

void VXPresetUploadController::start()
{
    // When this returns true nothing else is set up: no catalogue request and no suggested name.
    if (closeSoonWhenOffline())
        return;
    QTimer::singleShot(_timing.catalogueDelayMs, this, [this] {
        if (isClosed())
            return;
        if (!_s.filters.filterData())
            _s.filters.getData();
        // Emitted whether or not a request was just made, so a catalogue that was already loaded
        // reaches the form as well. A fresh load announces itself later through the connection
        // made in the constructor.
        Q_EMIT catalogueChanged();
    });
    // The first patch's name is the suggested title. The index is checked because the list handed
    // in need not fit the library.
    if (!_patches.isEmpty() && _patches.first() >= 0 && _patches.first() < _s.library.presetList().size())
        _fields->setText(VXUploadText::name, _s.library.presetList().at(_patches.first()).name);
}

// One line for each patch and a closing count: patches named "Lead" and "Clean" give "Lead.prst",
// "Clean.prst" and "2 patch files", the last words translated. An index outside the library still
// gets a line, just ".prst", so the count and the lines agree.
QStringList VXPresetUploadController::fileLines() const
{
    QStringList lines;
    for (int index : _patches)
        lines << (index >= 0 && index < _s.library.presetList().size() ? _s.library.presetList().at(index).name
                                                                         : QString()) +
                     QStringLiteral(".prst");
    lines << QString::number(_patches.size()) + QLatin1Char(' ') + trKey("patch files");
    return lines;
}

QString VXPresetUploadController::productName() const { return vxUploadProduct(_s.device.model()).name; }
QString VXPresetUploadController::productId() const { return vxUploadProduct(_s.device.model()).id; }
QString VXPresetUploadController::firmwareVersion() const { return _s.globals.firwareVersion(); }

// ---- styles and instrument ---------------------------------------------------------------------

QStringList VXPresetUploadController::styleNames() const { return _s.filters.getStyleNames(); }

void VXPresetUploadController::chooseStyles(const QStringList& names)
{
    // One id for each name, in the same order. A name that is not in the catalogue, or any name
    // without a catalogue, gets an empty id, which later makes upload() stop with the blank-field
    // hint.
    QList<std::optional<int64_t>> ids;
    const bool zh = editorIsZh();
    for (const QString& name : names) {
        std::optional<int64_t> id;
        if (const auto& data = _s.filters.filterData())
            for (const auto& style : data->styles)
                if (style && (zh ? style->zh_name : style->en_name) == name) {
                    id = style->id;
                    break;
                }
        ids << id;
    }
    // Names and ids are cut to the same length so that they stay parallel; of four names the first
    // three are kept.
    const QStringList kept = names.mid(0, 3);
    ids = ids.mid(0, 3);
    // Ids are compared too: the same names can be chosen again after the catalogue has loaded, and
    // then empty ids turn into real ones.
    if (kept == _styleNames && ids == _styleIds)
        return;
    _styleNames = kept;
    _styleIds = ids;
    Q_EMIT stylesChanged();
}

QString VXPresetUploadController::styleCounterText() const { return QStringLiteral("(%1 / 3)").arg(_styleNames.size()); }

QStringList VXPresetUploadController::instrumentNames() const { return _s.filters.getMusicalsNames(); }

// Empty catalogue entries are not counted, exactly as in chooseInstrument(), so the two are
// inverse to each other. In the list A, empty, B the position of B is 1. Without a choice the
// result is 0, which fits instrumentId() taking the first instrument.
int VXPresetUploadController::instrumentPosition() const
{
    const auto& data = _s.filters.filterData();
    if (!data || !_instrumentChosen || !_instrumentId)
        return 0;
    int position = 0;
    for (const auto& m : data->musicals) {
        if (!m)
            continue;
        if (m->id == *_instrumentId)
            return position;
        ++position;
    }
    return 0;
}

void VXPresetUploadController::chooseInstrument(int position)
{
    std::optional<int64_t> id;
    if (const auto& data = _s.filters.filterData()) {
        int at = 0;
        for (const auto& m : data->musicals) {
            if (!m)
                continue;
            // Compares first and counts afterwards, so position 0 is the first entry that is not
            // empty.
            if (at++ == position) {
                id = m->id;
                break;
            }
        }
    }
    // The first choice is recorded even if it is the instrument that already applied by default;
    // from then on the id is fixed and no longer follows the catalogue's first entry.
    if (_instrumentChosen && id == _instrumentId)
        return;
    _instrumentChosen = true;
    _instrumentId = id;
    Q_EMIT instrumentChanged();
}

std::optional<int64_t> VXPresetUploadController::instrumentId() const
{
    // A choice that matched no entry returns an empty id here instead of falling back to the first
    // instrument, and upload() then refuses to go on.
    if (_instrumentChosen)
        return _instrumentId;
    // The first instrument until the user chooses another.
    if (const auto& data = _s.filters.filterData())
        for (const auto& m : data->musicals)
            if (m)
                return m->id;
    return std::nullopt;
}

// ---- the upload ---------------------------------------------------------------------------------

void VXPresetUploadController::upload()
{
    if (isBusy())
        return;
    if (_s.user.token().isEmpty()) {
        hint(kAbnormalLogin);
        return;
    }
    // The isEmpty() test is needed because all_of() is true for an empty list.
    const bool stylesChosen =
        !_styleIds.isEmpty() && std::all_of(_styleIds.begin(), _styleIds.end(), [](const auto& id) { return id.has_value(); });
    if (_fields->text(VXUploadText::description).isEmpty() || !stylesChosen ||
        _fields->text(VXUploadText::name).isEmpty() || !instrumentId()) {
        hint(kBlank);
        return;
    }
    startExport();
}

void VXPresetUploadController::startExport()
{
    // Nothing of an earlier attempt goes with this one.
    _fileUrls.clear();
    // Both exports go before newAttempt() is called, since they write into the staging folder.
    delete _cloneExport;
    delete _export;
    const QString folder = _staging->newAttempt();
    if (folder.isEmpty()) {
        toastKey(kUploadFailed, VXToastKind::error);
        return;
    }
    openProgressDialog(trKey("Loading patches..."));
    auto* task = new VXModelExport(_patches, _s.library, _s.device, _s.links, this);
    // Stored before the connections and the start, because the handlers ignore a sender that is
    // not _export; a signal emitted during startGetPresets() would otherwise be lost.
    _export = task;
    task->setSavePath(folder);
    task->setUpload(true);
    task->setTiming(_timing.exportAnswer);
    connect(task, &VXModelExport::stepped, this, &VXPresetUploadController::onExportStepped);
    // The captured task is compared with the current one, so a question from a replaced export is
    // not put to the user.
    connect(task, &VXModelExport::questionAsked, this, [this, task](VXModelExport::Question question) {
        if (task == _export && !isClosed())
            vxAskExportQuestion(_s.interactions, task, question);
    });
    connect(task, &VXModelExport::ended, this, &VXPresetUploadController::onExportEnded);
    task->startGetPresets();
}

void VXPresetUploadController::onExportStepped()
{
    if (sender() != _export || isClosed() || !progressDialog())
        return;
    // The lower bound of 1 avoids a division by zero for an empty export. With 3 of 12 patches
    // answered the bar stands at 0.25.
    progressDialog()->setValue(double(_export->answeredCount()) / std::max<qsizetype>(1, _export->presetIndexes().size()));
}

void VXPresetUploadController::onExportEnded(int state)
{
    if (sender() != _export || isClosed())
        return;
    closeProgressDialog();
    if (state == VXModelExport::timedOut) {
        toastKey(HttpRequestUtil::kTransferTimeout, VXToastKind::error);
        endAttempt();
        return;
    }
    if (state != VXModelExport::done) {
        toastKey(kUploadFailed, VXToastKind::error);
        endAttempt();
        return;
    }
    // Without tones the patch files are all there is to send. Otherwise the clone files for the
    // slots that the patches use are exported next, into the same folder.
    if (_export->toneOperate() != PsExportToneOperate::psExportWithTone) {
        uploadPatchFilesOnly();
        return;
    }
    if (_export->toneCatchSlots().isEmpty()) {
        endAttempt();
        return;
    }
    auto* clones = new VXToneCatchExportUtils(_export->toneCatchSlots(), _export->savePath(), _s.captures, _s.device, this);
    _cloneExport = clones;
    clones->setPresetMap(_export->toneCatchPresets());
    clones->setTiming(_timing.captureExport);
    connect(clones, &VXToneCatchExportUtils::stepped, this, &VXPresetUploadController::onCloneStepped);
    connect(clones, &VXToneCatchExportUtils::ended, this, &VXPresetUploadController::onCloneEnded);
    openProgressDialog(trKey("Loading clone files..."));
    clones->startExport();
}

void VXPresetUploadController::onCloneStepped(int index)
{
    if (sender() != _cloneExport || isClosed() || !progressDialog())
        return;
    const int n = int(_cloneExport->ids().size());
    // With nothing to export the bar is full rather than divided by zero. Index 2 of 5 gives 0.4
    // and the text "2 / 5".
    progressDialog()->setValue(n ? double(index) / n : 1.0);
    progressDialog()->setStatus(QStringLiteral("%1 / %2").arg(index).arg(n));
}

void VXPresetUploadController::onCloneEnded(int state)
{
    if (sender() != _cloneExport || isClosed())
        return;
    closeProgressDialog();
    // Every end other than done is reported as a timeout, in an alert that cannot be cancelled,
    // and the attempt is over.
    if (state == VXToneCatchExportUtils::done) {
        uploadWithCloneFiles();
        return;
    }
    VXConfirmation alert;
    alert.title = trKey(HttpRequestUtil::kTransferTimeout);
    alert.cancellable = false;
    _s.interactions.confirm(std::move(alert));
    endAttempt();
}

namespace {

// A patch for which no file was written has an empty path and is left out.
QStringList writtenPatchFiles(const VXModelExport& task)
{
    QStringList files;
    for (const auto& [index, path] : task.exportedFiles())
        if (!path.isEmpty())
            files << path;
    return files;
}

} // namespace

void VXPresetUploadController::uploadPatchFilesOnly()
{
    const QStringList files = writtenPatchFiles(*_export);
    if (files.isEmpty()) {
        // Every patch was left out: nothing to send, the form stays as it is.
        endAttempt();
        return;
    }
    // The file list and the count are copied into the timer's function, which therefore does not
    // need _export when it runs.
    const int total = _export->answeredCount();
    QTimer::singleShot(_timing.stepDelayMs, this, [this, files, total] {
        if (isClosed())
            return;
        _queue = files;
        _patchFilesLeft = int(files.size());
        _total = total;
        _withClones = false;
        showUploading();
        uploadNext();
    });
}

void VXPresetUploadController::uploadWithCloneFiles()
{
    if (!_s.connectivity.isOnline()) {
        closeForm(trKey(HttpRequestUtil::kNetworkNotConnected));
        return;
    }
    const QStringList patchFiles = writtenPatchFiles(*_export);
    // Patch files must come first: uploadNext() tells the two kinds apart only by counting down
    // _patchFilesLeft from the front of the queue.
    _queue = patchFiles + _cloneExport->files();
    _patchFilesLeft = int(patchFiles.size());
    _total = _export->answeredCount() + int(_cloneExport->files().size());
    _withClones = true;
    showUploading();
    uploadNext();
}

// Sends one file and is called again from its stored reply, so files never overlap. An empty queue
// means that the files are through, and the form follows if there is at least one address.
void VXPresetUploadController::uploadNext()
{
    if (isClosed())
        return;
    if (_queue.isEmpty()) {
        if (_fileUrls.isEmpty()) {
            if (_withClones) {
                closeForm(trKey(kUploadFailed));
            } else {
                setOverlay(false);
                endAttempt();
            }
            return;
        }
        // The addresses are submitted in sorted order, so the file_url numbers do not reflect the
        // order of sending.
        std::sort(_fileUrls.begin(), _fileUrls.end());
        submit();
        return;
    }
    const QString path = _queue.takeFirst();
    // The test looks at the value before the decrement. With two patch files and one clone file
    // the counter reads 2, 1 and 0, giving true, true and false.
    const bool patchFile = _patchFilesLeft-- > 0;
    if (patchFile) {
        // The user may have signed out or lost the connection since upload() was pressed, so both
        // are checked again before each patch file.
        if (_s.user.token().isEmpty()) {
            hint(kAbnormalLogin);
            setOverlay(false);
            endAttempt();
            return;
        }
        if (!_s.connectivity.isOnline()) {
            closeForm(trKey(HttpRequestUtil::kNetworkNotConnected));
            return;
        }
    }
    setProgressText(trKey("Uploading"));
    _uploader->send(path, patchFile ? VXDirectEndpoint::uploadPatchFile : VXDirectEndpoint::uploadCloneFile,
                    [this, patchFile](const VXFileUploadResult& result) {
                        if (isClosed())
                            return;
                        switch (result.kind) {
                        case VXFileUploadResult::Kind::stored:
                            _fileUrls << result.address;
                            // The extra 1 keeps a share of the bar for the submission: 3 stored
                            // files with a total of 3 give 0.75, and the bar is filled only when
                            // the form is accepted.
                            setProgress(double(_fileUrls.size()) / (_total + 1));
                            uploadNext();
                            return;
                        case VXFileUploadResult::Kind::refused:
                            closeForm(result.message);
                            return;
                        case VXFileUploadResult::Kind::unreadable:
                            // An unreadable patch file ends the attempt but not the form; an
                            // unreadable clone file is treated like a failed transfer, which
                            // closes it.
                            if (patchFile) {
                                toastKey(kUploadFailed, VXToastKind::error);
                                setOverlay(false);
                                endAttempt();
                                return;
                            }
                            [[fallthrough]];
                        case VXFileUploadResult::Kind::failed:
                            closeForm(trKey(HttpRequestUtil::kTransferTimeout));
                            return;
                        }
                    });
}

void VXPresetUploadController::submit()
{
    if (!_s.connectivity.isOnline()) {
        closeForm(trKey(HttpRequestUtil::kNetworkNotConnected));
        return;
    }
    _fields->dropEmptyLinks(VXLinkList::audio);
    _fields->dropEmptyLinks(VXLinkList::video);
    QStringList styleIds;
    // Relies on upload() having let through only styles that all have an id; dereferencing an
    // empty one would be undefined.
    for (const auto& id : _styleIds)
        styleIds << QString::number(*id);
    const VXUploadProduct product = vxUploadProduct(_s.device.model());

    VXMultipartForm form;
    form.addField("name", _fields->text(VXUploadText::name));
    form.addField("desc", _fields->text(VXUploadText::description));
    form.addField("musical_instruments_id", QString::number(instrumentId().value_or(0)));
    form.addField("styles_id", styleIds.join(QLatin1Char(',')));
    form.addField("is_open", _fields->isPublic() ? QStringLiteral("1") : QStringLiteral("0"));
    form.addField("version_no", _s.globals.firwareVersion());
    form.addField("product_id", product.id);
    form.addField("product_name", product.name);
    form.addField("product_type_id", QStringLiteral("1"));
    // "upload_audio_url" and "tags_id" are empty lists: no part.
    form.addField("song", _fields->text(VXUploadText::song));
    form.addField("band", _fields->text(VXUploadText::band));
    form.addField("musicians", _fields->text(VXUploadText::artist));
    form.addField("imageSrc", _cover->fileId().isEmpty() ? QStringLiteral("0") : _cover->fileId());
    // Writes a list as numbered fields: two addresses become file_url[0] and file_url[1], and an
    // empty list adds no field.
    const auto indexed = [&form](const char* key, const QStringList& values) {
        for (int i = 0; i < values.size(); ++i)
            form.addField(QByteArray(key) + '[' + QByteArray::number(i) + ']', values.at(i));
    };
    indexed("file_url", _fileUrls);
    // "rock,live" becomes two tags. An empty text splits into one empty value, so tags_name[0] is
    // added even without tags.
    indexed("tags_name", _fields->tagsText().split(QLatin1Char(',')));
    const auto nonEmpty = [](QStringList links) {
        links.removeAll(QString());
        return links;
    };
    // Empty links are removed before numbering, so the indexes run without gaps.
    indexed("audio_url", nonEmpty(_fields->links(VXLinkList::audio)));
    indexed("video_url", nonEmpty(_fields->links(VXLinkList::video)));

    submitTo(VXDirectEndpoint::presetSubmit, form.contentType(), form.body(),
             [this](const std::optional<VXUploadReply>& reply) {
                 // Only code 200 fills the bar; closeOnReply() gets every outcome, including a
                 // missing reply.
                 if (reply && reply->code == 200)
                     setProgress(1);
                 closeOnReply(reply);
             });
}

// ---- notices ------------------------------------------------------------------------------------

void VXPresetUploadController::hint(const char* key) { toastKey(key, VXToastKind::hint); }

void VXPresetUploadController::toastKey(const char* key, VXToastKind kind) { _s.interactions.toast(trKey(key), kind); }

/*
 * Runs a capture upload as one asynchronous chain: upload() starts an export of the slots to
 * files, onCloneEnded() passes on to uploadFiles(), uploadNext() sends the files one by one, and
 * submit() posts the JSON once the queue is empty. The steps share _cloneExport, _queue, _fileUrls
 * and _fileCount, which belong to the attempt in progress. The form can close while a step waits,
 * so the export and file callbacks test isClosed() before they go on. The catalogue loads apart
 * from this chain and supplies the category, style and instrument ids of the submission.
 */
#include "provider/upload/tone_upload_controller.h"

#include "main/platform/network_status.h"
#include "model/VXCaptureList.h"
#include "model/VXConnectedDevice.h"
#include "provider/upload/upload_cover.h"
#include "provider/upload/upload_fields.h"
#include "provider/upload/upload_requests.h"
#include "provider/upload/upload_staging.h"
#include "provider/user_provider.h"
#include "res/VXLocalizations.h"
#include "res/http_request.h"

#include <QTimer>

namespace {

QString trKey(const char* key) { return vxTr(QString::fromUtf8(key)); }

// toStdString() gives UTF-8, the encoding nlohmann::json needs: dump() throws on strings that are
// not valid UTF-8.
std::string text(const QString& s) { return s.toStdString(); }

} // namespace

// The language is read once, so the catalogue request and the labels from items() agree for the
// controller's whole life.
VXToneUploadController::VXToneUploadController(const VXToneUploadServices& services, QList<int> slots,
                                               VXUploadTiming timing, VXDemoLinkHosts hosts, QObject* parent)
    : VXUploadFlow(services.requests, services.connectivity, services.interactions, true, std::move(hosts), parent),
      _s(services), _slots(std::move(slots)), _timing(timing), _zh(HttpRequestUtil::languageFlag() == QLatin1String("zh"))
{
}

// The export is a child of this object and would otherwise be deleted only in ~QObject, after the
// members here are gone. The QPointer is null when there is no export, and deleting null does
// nothing.
VXToneUploadController::~VXToneUploadController() { delete _cloneExport; }

void VXToneUploadController::start()
{
    // When this returns true, neither the name is filled in nor the catalogue requested.
    if (closeSoonWhenOffline())
        return;
    const auto& slots = _s.captures.slots();
    // Without a valid first slot the name field keeps its text. setText() also cuts a long capture
    // name to the field's limit.
    if (!_slots.isEmpty() && _slots.first() >= 0 && _slots.first() < slots.size())
        _fields->setText(VXUploadText::name, slots.at(_slots.first()).name);
    loadCatalogue();
}

void VXToneUploadController::loadCatalogue()
{
    _catalogueLoading = true;
    VXHttpRequest request = _s.requests.directRequest(VXDirectEndpoint::toneFilter, _zh ? QStringLiteral("zh") : QStringLiteral("en"));
    VXHttpCall* call = _s.requests.send(std::move(request), this);
    connect(call, &VXHttpCall::finished, this, [this](const VXHttpResult& result) {
        // A cancelled call changes no state and emits no signal.
        if (result.outcome == VXHttpResult::Outcome::cancelled)
            return;
        _catalogueLoading = false;
        // A reply that cannot be read leaves _catalogue as it was, so after a failed first load
        // items() returns empty lists and the three ids stay 0.
        if (const auto json = HttpRequestUtil::readDirectReply(result))
            _catalogue = ToneFilterModel::fromMap(*json, false);
        if (_catalogue) {
            const auto& d = _catalogue->data;
            // The first record of each list, 0 when a list is empty.
            _categoryId = d.categories.empty() ? 0 : d.categories.front().id;
            _styleId = d.styles.empty() ? 0 : d.styles.front().id;
            _instrumentId = d.musicalInstruments.empty() ? 0 : d.musicalInstruments.front().id;
        }
        // Emitted after a failed load too, so that listeners learn that loading has ended.
        Q_EMIT catalogueChanged();
    });
}

// One line per slot plus the summary: two slots give three lines, the last starting with "2 ". A
// slot outside the capture list still gets its line, with only ".clo" in it.
QStringList VXToneUploadController::fileLines() const
{
    QStringList lines;
    const auto& slots = _s.captures.slots();
    for (int slot : _slots)
        lines << (slot >= 0 && slot < slots.size() ? slots.at(slot).name : QString()) + QStringLiteral(".clo");
    lines << QString::number(_slots.size()) + QLatin1Char(' ') + trKey("clone files");
    return lines;
}

QString VXToneUploadController::productName() const { return vxUploadProduct(_s.device.model()).name; }
QString VXToneUploadController::productId() const { return vxUploadProduct(_s.device.model()).id; }

QList<VXToneUploadController::Item> VXToneUploadController::items(Choice choice) const
{
    QList<Item> out;
    if (!_catalogue)
        return out;
    const auto& d = _catalogue->data;
    switch (choice) {
    case Choice::category:
        for (const auto& c : d.categories)
            out << Item{c.id, _zh ? c.zh_name : c.en_name};
        break;
    case Choice::style:
        for (const auto& c : d.styles)
            out << Item{c.id, _zh ? c.zh_name : c.en_name};
        break;
    case Choice::instrument:
        // Instruments keep their Chinese label in name, where categories and styles use zh_name.
        for (const auto& m : d.musicalInstruments)
            out << Item{m.id, _zh ? m.name : m.en_name};
        break;
    }
    return out;
}

int64_t VXToneUploadController::chosenId(Choice choice) const
{
    switch (choice) {
    case Choice::category: return _categoryId;
    case Choice::style: return _styleId;
    case Choice::instrument: return _instrumentId;
    }
    // Reached only for a value outside the enum; the switch covers the three named choices.
    return 0;
}

// The reference selects the member to write, so one comparison and one signal serve all three
// choices. Choosing the current id again emits nothing. The id is stored as given, without a
// look-up in the catalogue.
void VXToneUploadController::choose(Choice choice, int64_t id)
{
    int64_t& field = choice == Choice::category ? _categoryId : choice == Choice::style ? _styleId : _instrumentId;
    if (field == id)
        return;
    field = id;
    Q_EMIT choiceChanged(choice);
}

void VXToneUploadController::upload()
{
    if (isBusy())
        return;
    if (_fields->text(VXUploadText::description).isEmpty() || _fields->text(VXUploadText::name).isEmpty()) {
        _s.interactions.toast(trKey("The mandatory field is blank"), VXToastKind::hint);
        return;
    }
    // The submission sends all of _fileUrls and the progress is taken from its size, so addresses
    // of an earlier attempt must go before a new one starts.
    _fileUrls.clear();
    // Deleting the earlier export drops its connections and sets the QPointer to null, so it
    // cannot report into this attempt.
    delete _cloneExport;
    const QString folder = _staging->newAttempt();
    if (folder.isEmpty()) {
        _s.interactions.toast(trKey("Upload failed"), VXToastKind::error);
        return;
    }
    auto* clones = new VXToneCatchExportUtils(_slots, folder, _s.captures, _s.device, this);
    _cloneExport = clones;
    clones->setTiming(_timing.captureExport);
    connect(clones, &VXToneCatchExportUtils::stepped, this, &VXToneUploadController::onCloneStepped);
    connect(clones, &VXToneCatchExportUtils::ended, this, &VXToneUploadController::onCloneEnded);
    // The signals are connected and the dialog is open before startExport(), because
    // onCloneStepped() updates that dialog and onCloneEnded() closes it.
    openProgressDialog(trKey("Loading clone files..."));
    clones->startExport();
}

void VXToneUploadController::onCloneStepped(int index)
{
    // The slot uses _cloneExport, so a signal from any other sender is ignored.
    if (sender() != _cloneExport || isClosed())
        return;
    const int n = int(_cloneExport->ids().size());
    // Step 1 of 4 gives 0.25 and the text "1 / 4". With no ids the progress counts as complete,
    // which avoids a division by zero.
    setProgress(n ? double(index) / n : 1.0);
    setProgressText(QStringLiteral("%1 / %2").arg(index).arg(n));
    if (VXProgressInteraction* dialog = progressDialog()) {
        dialog->setValue(progress());
        dialog->setStatus(progressText());
    }
}

void VXToneUploadController::onCloneEnded(int state)
{
    if (sender() != _cloneExport || isClosed())
        return;
    // Closed before the state is looked at, so the dialog goes away after success and failure
    // alike.
    closeProgressDialog();
    if (state != VXToneCatchExportUtils::done) {
        _s.interactions.toast(trKey(HttpRequestUtil::kTransferTimeout), VXToastKind::error);
        // A failed export ends the attempt through endAttempt(), whereas a failed file upload
        // calls closeForm().
        endAttempt();
        return;
    }
    uploadFiles();
}

void VXToneUploadController::uploadFiles()
{
    // Checked again here because the connection may have dropped while the processor was being
    // read.
    if (!_s.connectivity.isOnline()) {
        closeForm(trKey(HttpRequestUtil::kNetworkNotConnected));
        return;
    }
    const QStringList files = _cloneExport->files();
    // The list is captured by value, so the delayed step does not depend on the export object.
    // With this as context the timer does not fire after the controller is destroyed, but the form
    // may have closed during the delay, hence the second test.
    QTimer::singleShot(_timing.stepDelayMs, this, [this, files] {
        if (isClosed())
            return;
        _queue = files;
        // Kept apart from _queue, which shrinks with each file sent, so that the progress has a
        // fixed divisor.
        _fileCount = int(files.size());
        showUploading();
        uploadNext();
    });
}

// Sends the head of the queue and calls itself from the reply, so one file is under way at a time
// and _fileUrls keeps the order of the files. The first failure closes the form: the remaining
// files are not sent and nothing is submitted.
void VXToneUploadController::uploadNext()
{
    if (isClosed())
        return;
    if (_queue.isEmpty()) {
        submit();
        return;
    }
    _uploader->send(_queue.takeFirst(), VXDirectEndpoint::uploadCloneFile, [this](const VXFileUploadResult& result) {
        if (isClosed())
            return;
        switch (result.kind) {
        case VXFileUploadResult::Kind::stored:
            _fileUrls << result.address;
            // With 4 files the first stored one gives 1 / 4 = 0.25. The lower bound of 1 keeps the
            // divisor from being zero.
            setProgress(double(_fileUrls.size()) / std::max(1, _fileCount));
            uploadNext();
            return;
        case VXFileUploadResult::Kind::refused:
            closeForm(result.message);
            return;
        case VXFileUploadResult::Kind::unreadable:
        case VXFileUploadResult::Kind::failed:
            closeForm(trKey(HttpRequestUtil::kTransferTimeout));
            return;
        }
    });
}

// ordered_json writes the keys in the order they are assigned below; a plain json object would
// sort them.
nlohmann::ordered_json VXToneUploadController::submissionBody() const
{
    // Turns link rows into an array, or into null when no row has text: {"", ""} becomes null,
    // while {"a", ""} becomes ["a", ""] with the blank row kept.
    const auto linksOrNull = [](const QStringList& rows) {
        bool allEmpty = true;
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const QString& row : rows) {
            allEmpty = allEmpty && row.isEmpty();
            list.push_back(text(row));
        }
        return allEmpty ? nlohmann::ordered_json(nullptr) : list;
    };
    nlohmann::ordered_json files = nlohmann::ordered_json::array();
    for (const QString& url : _fileUrls)
        files.push_back(text(url));
    nlohmann::ordered_json tags = nlohmann::ordered_json::array();
    // Splitting an empty string yields one empty part, which would be sent as a blank tag without
    // this test.
    if (!_fields->tagsText().isEmpty())
        for (const QString& tag : _fields->tagsText().split(QLatin1Char(',')))
            tags.push_back(text(tag));
    const VXUploadProduct product = vxUploadProduct(_s.device.model());

    nlohmann::ordered_json body;
    body["id"] = 0;
    body["product_type_id"] = "1";
    body["product_id"] = text(product.id);
    body["styles_id"] = _styleId;
    body["category_id"] = _categoryId;
    body["name"] = text(_fields->text(VXUploadText::name));
    body["desc"] = text(_fields->text(VXUploadText::description));
    body["musical_instruments_id"] = _instrumentId;
    body["tags_id"] = nlohmann::ordered_json::array();
    body["file_url"] = files;
    body["upload_audio_url"] = nlohmann::ordered_json::array();
    body["audio_url"] = linksOrNull(_fields->links(VXLinkList::audio));
    body["video_url"] = linksOrNull(_fields->links(VXLinkList::video));
    body["is_open"] = _fields->isPublic() ? "1" : "0";
    body["cover"] = text(_cover->url());
    body["tags_name"] = tags;
    body["product_name"] = text(product.name);
    return body;
}

void VXToneUploadController::submit()
{
    submitTo(VXDirectEndpoint::toneSubmit, "application/json", QByteArray::fromStdString(submissionBody().dump()),
             [this](const std::optional<VXUploadReply>& reply) {
                 // The overlay is lifted before the reply is handled, whether or not there is one.
                 setOverlay(false);
                 closeOnReply(reply);
             });
}

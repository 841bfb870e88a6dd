/*
 * Takes a batch of capture files from disk to chosen slots. takeFiles reads and names the files
 * and sets up the slot selection, so it must succeed before preselect or import can do anything.
 * import fixes the targets, asks about occupied slots and leads to proceed, which converts model
 * files in turn and then starts the sequencer. The sequencer reports to onStepped until it stops
 * running, and finished shows the outcome. Paths, names and data are parallel lists, and the model
 * indices and failed entries are positions in them.
 */
#include "Views/Editor/tone_catch_manage/capture_import_dialog_controller.h"

#include "Views/Editor/ir_manager_page/slot_selection.h"
#include "capture/ToneCatchFile.h"
#include "main/vx_interactions.h"
#include "model/VXBaseDefine.h"
#include "model/VXCaptureList.h"
#include "res/VXLocalizations.h"
#include "utils/ex_string.h"
#include "utils/tc_helper.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

CaptureImportDialogController::CaptureImportDialogController(Services services, Mode mode,
                                                             std::function<void()> optionalCallback, QObject* parent)
    : VXSlotPickController(parent), _s(std::move(services)), _mode(mode), _optionalCallback(std::move(optionalCallback))
{
}

CaptureImportDialogController::~CaptureImportDialogController()
{
    // The progress dialog comes from the interactions port and is not a child object, so it has to
    // be closed by hand.
    if (_progress)
        _progress->close();
    if (_sequencer)
        _sequencer->dispose();
}

QString CaptureImportDialogController::captureName(const QString& fileName, bool* isModel)
{
    QString name = fileName;
    if (isModel)
        *isModel = false;
    if (name.endsWith(QLatin1String(".tone"))) {
        // remove drops each occurrence, not just the ending: "a.tone.b.tone" becomes "a.b".
        name.remove(QStringLiteral(".tone"));
    } else if (name.endsWith(QLatin1String(".clo"))) {
        name.remove(QStringLiteral(".clo"));
    } else if (name.endsWith(QLatin1String(".nam"))) {
        name.remove(QStringLiteral(".nam"));
        if (isModel)
            *isModel = true;
    }
    return ExString::sanitizeFileName(urlNameToStrName(name));
}

bool CaptureImportDialogController::takeFiles(const QStringList& paths)
{
    QStringList fileNames;
    bool typeCheck = true;
    for (const QString& p : paths) {
        fileNames << QFileInfo(p).fileName();
        const QString ext = QFileInfo(p).suffix().toLower();
        // Picked model and capture files skip the type check; given paths never do.
        if (_mode == Mode::pickLocal && (ext == QLatin1String("nam") || ext == QLatin1String("clo")))
            typeCheck = false;
    }
    if (paths.isEmpty())
        return false;
    if (typeCheck && !ExString::extensionsAmong(fileNames, {QStringLiteral("tone"), QStringLiteral("clo")})) {
        VXConfirmation c;
        c.title = vxTr(QStringLiteral("Wrong file type"));
        _s.interactions.confirm(std::move(c));
        return false;
    }
    const int slots = _s.captures.slotCount();
    // Each file needs a slot of its own, so a batch larger than the slot count could not be
    // placed.
    if (paths.size() > slots) {
        VXConfirmation c;
        c.title = vxTr(QStringLiteral("Warning"));
        c.text = vxTr(QStringLiteral("The number of clone files cannot exceed")) + QLatin1Char(' ') + QString::number(slots);
        c.cancellable = false;
        _s.interactions.confirm(std::move(c));
        return false;
    }
    // The batch is gathered in locals and moved to the members only after the last file was read.
    // If one file cannot be opened, the members keep what they held before.
    QList<VXByteList> datas;
    QStringList names;
    QList<int> models;
    for (int i = 0; i < paths.size(); ++i) {
        QFile f(paths[i]);
        if (!f.open(QIODevice::ReadOnly)) {
            VXConfirmation c;
            c.title = vxTr(QStringLiteral("Warning"));
            c.text = vxTr(
                QStringLiteral("The audio file name you selected contains unsupported characters. please try again."));
            _s.interactions.confirm(std::move(c));
            return false;
        }
        const QByteArray all = f.readAll();
        datas << VXByteList(all.begin(), all.end());
        bool model = false;
        names << captureName(fileNames[i], &model);
        // Remembers the position in the batch: for a.clo, b.nam, c.nam the list becomes 1, 2.
        if (model)
            models << i;
    }
    _paths = paths;
    _datas = datas;
    _names = names;
    _modelIndices = models;
    QStringList slotNames;
    for (const VXToneCatch& slot : _s.captures.slots())
        slotNames << slot.name;
    // The capture list may hold fewer entries than the processor has slots; empty names fill the
    // rest, so there is one name per slot.
    while (slotNames.size() < slots)
        slotNames << QString();
    resetSelection(slotNames, int(_paths.size()), slots, _s.interactions,
                   vxTr(QStringLiteral("The selected locations are already more than the clone files your selected.")));
    return true;
}

void CaptureImportDialogController::preselect(const QList<int>& slots)
{
    VXSlotSelection* s = selection();
    if (!s)
        return;
    for (int slot : slots) {
        // Asks the selection for its count instead of counting rounds, so a slot that is passed
        // over uses up no file.
        if (s->selectedCount() >= s->fileCount())
            break;
        if (slot < _s.captures.slotCount())
            s->tick(slot, true);
    }
}

QString CaptureImportDialogController::title() const { return vxTr(QStringLiteral("Import clone files")); }

void CaptureImportDialogController::tapAllSelectText()
{
    qDebug().noquote() << "files: " << fileCount();
    VXSlotPickController::tapAllSelectText();
}

bool CaptureImportDialogController::import()
{
    if (!selection() || !selection()->canImport() || _started)
        return false;
    // Caps the targets at the number of files: target k receives file k, and a tick beyond the
    // last file would have no data.
    _targets = selection()->selected().mid(0, fileCount());
    bool occupied = false;
    // A slot counts as occupied only in state 1; a slot whose state is unknown counts as free.
    for (int t : _targets)
        occupied = occupied || _s.captures.stateOf(t).value_or(0) == 1;
    if (!occupied) {
        proceed();
        return true;
    }
    VXConfirmation c;
    c.title = vxTr(QStringLiteral("Warning"));
    c.text = vxTr(QStringLiteral("Caution!\nThe existing clone file will be overwritten!\nAre you sure to continue?"));
    c.onConfirm = [self = QPointer<CaptureImportDialogController>(this)] {
        if (self)
            self->proceed();
    };
    _s.interactions.confirm(std::move(c));
    // True means that the request was taken up, not that the transfer began: proceed still waits
    // for the answer.
    return true;
}

void CaptureImportDialogController::proceed()
{
    // import does not set _started while its question is open, so more than one question can be
    // pending; this check lets just the first confirmed one run.
    if (_started)
        return;
    _started = true;
    Q_EMIT changed();
    convertNext(0);
}

void CaptureImportDialogController::convertNext(int k)
{
    // Each conversion calls back with k + 1, so models run one at a time. With model indices 1 and
    // 2, k = 0 converts file 1, k = 1 converts file 2, and k = 2 starts the transfer. Without a
    // converter the transfer starts at once with the bytes as read.
    if (k >= _modelIndices.size() || !_s.convert) {
        startTransfer();
        return;
    }
    const int at = _modelIndices[k];
    QPointer<CaptureImportDialogController> self(this);
    _s.convert(_paths[at], int(_modelIndices.size()), [self, k, at](const VXByteList& bytes) {
        if (!self)
            return;
        // A model that was not converted keeps its own bytes: the sequencer refuses them.
        if (!bytes.empty())
            self->_datas[at] = bytes;
        self->convertNext(k + 1);
    });
}

void CaptureImportDialogController::startTransfer()
{
    // Captures of the older, shorter layout become current ones first.
    const std::vector<ToneCatchBytes> converted = TcHelper::handelData(
        std::vector<ToneCatchBytes>(_datas.begin(), _datas.end()), [](size_t index, const std::string& reason) {
            qDebug().noquote() << "[capture import] item" << index << "not converted:" << QString::fromStdString(reason);
        });
    // The sequencer gets this list together with the targets and names, so its order must still
    // match theirs.
    _datas = QList<VXByteList>(converted.begin(), converted.end());
    _progress = _s.interactions.progress(vxTr(QStringLiteral("Import clone files")));
    _progress->setValue(0.0);
    _progress->setStatus(QStringLiteral("0 / %1").arg(_targets.size()));
    _sequencer = new VXToneCatchImportUtils(_s.captures, _s.session, _datas, _targets, _names, _s.timing, this);
    // Connected before the start, so that a step reported from within startImport is not missed.
    connect(_sequencer, &VXToneCatchImportUtils::stepped, this, &CaptureImportDialogController::onStepped);
    _sequencer->startImport();
}

void CaptureImportDialogController::onStepped()
{
    VXToneCatchImportUtils* s = _sequencer;
    if (!s)
        return;
    const int n = int(_targets.size());
    if (_progress) {
        // With 3 of 4 done the bar stands at 0.75 and the text reads "3 / 4".
        _progress->setValue(n > 0 ? double(s->index()) / n : 0.0);
        _progress->setStatus(QStringLiteral("%1 / %2").arg(s->index()).arg(n));
    }
    if (s->state() == VXToneCatchImportUtils::running)
        return;
    if (_progress)
        _progress->close();
    // The state is read after dispose, and finished reads the failed list later still, so dispose
    // must leave both readable.
    s->dispose();
    if (s->state() == VXToneCatchImportUtils::timedOut) {
        _s.interactions.toast(vxTr(QStringLiteral("Data transfer timeout. Please try again.")), VXToastKind::error);
        return;
    }
    // Asks for the capture list again, since the slots have new content even when some files
    // failed.
    _s.captures.getToneCatchList();
    finished();
}

void CaptureImportDialogController::finished()
{
    const QList<int>& failed = _sequencer->failed();
    VXConfirmation c;
    c.cancellable = false;
    QPointer<CaptureImportDialogController> self(this);
    // Worked out now rather than when the prompt is answered. With given paths and 3 targets, one
    // failure still closes the caller, while 3 failures leave it open.
    const bool closesCaller = _mode == Mode::givenPaths && failed.size() < _targets.size();
    c.onConfirm = [self, closesCaller] {
        if (!self)
            return;
        Q_EMIT self->closeRequested();
        if (closesCaller)
            Q_EMIT self->callerCloseRequested();
    };
    if (failed.isEmpty()) {
        c.title = vxTr(QStringLiteral("Import Success"));
    } else {
        c.title = vxTr(QStringLiteral("Successfully imported")) + QLatin1Char(' ')
            + QString::number(_targets.size() - failed.size()) + QLatin1Char(' ') + vxTr(QStringLiteral("files"));
        QString list;
        // Failed entries are batch positions, not slot numbers, which is why they index _paths.
        // value gives an empty path for a position out of range.
        for (int i : failed)
            list += QFileInfo(_paths.value(i)).fileName() + QStringLiteral(", ");
        c.text = list + QLatin1Char('\n')
            + vxTr(QStringLiteral("File import exception, please check the file and try again"));
    }
    _s.interactions.confirm(std::move(c));
}

void CaptureImportDialogController::cancel()
{
    // The callback runs before the close request, while the dialog is still open.
    if (_optionalCallback)
        _optionalCallback();
    Q_EMIT closeRequested();
}

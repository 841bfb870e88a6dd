/*
 * Keeps the list of downloaded folders and files, and carries chosen files through an import. A
 * row or folder menu hands paths to handleImport: captures go on to their own dialog, while
 * patches pass a classification, a destination picker and a delayed operation that reports its end
 * by signal. Prompts and operations answer later, perhaps after the page has gone, so their
 * callbacks hold guarded pointers and test them first. The list is read again from disk after a
 * change of user or a successful delete.
 */
#include "Views/Cloud/downloads_controller.h"

#include "main/vx_interactions.h"
#include "model/PreListenerManage.h"
#include "model/VXBaseDefine.h"
#include "model/VXConnectedDevice.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "model/VXModelPreset/VXPresetLibrary.h"
#include "model/VXPresetImport.h"
#include "model/cloud/vx_file_manager.h"
#include "provider/user_provider.h"
#include "res/VXLocalizations.h"
#include "res/http_request.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace {

QString text(const char* key) { return vxTr(QString::fromUtf8(key)); }

// Takes what follows the last dot, case kept: "a.b.prst" gives "prst", and "PRST" would not match
// it. A path without a dot comes back whole, which equals none of the extensions compared here.
QString extensionOf(const QString& path)
{
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? path : path.mid(dot + 1);
}

const char* kWrongPatch = "Wrong patch file. Please check the patch file type or make sure this file is compatible with "
                          "your device.";

} // namespace

// ---- the import handling -------------------------------------------------------------------------

DownloadsImporter::DownloadsImporter(DownloadsServices services, QObject* parent) : QObject(parent), _s(std::move(services))
{
}

// Closes what is still on screen, since the guarded callbacks would do nothing once the importer
// is gone.
DownloadsImporter::~DownloadsImporter()
{
    if (_picker)
        _picker->close();
    if (_progressAlert)
        _progressAlert->close();
}

// The limit is 30 only when the check is set and returns true; with no check it is 10.
int DownloadsImporter::cloneLimit() const { return _s.renamesToneCatch && _s.renamesToneCatch() ? 30 : 10; }

void DownloadsImporter::warn(const QString& message)
{
    VXConfirmation prompt;
    prompt.title = text("Warning");
    prompt.text = message;
    prompt.cancellable = false;
    _s.interactions.confirm(std::move(prompt));
}

// Kind 0 means patches, any other value captures, matching DownloadsController::fileKind. The
// close callback is handed on only when the capture dialog is opened; a refused selection drops it
// uncalled.
void DownloadsImporter::handleImport(const QStringList& paths, int kind, std::function<void()> onCaptureClosed)
{
    if (kind != 0) {
        // One file of another type refuses the whole selection, before the count is looked at.
        for (const QString& path : paths) {
            const QString extension = extensionOf(path);
            if (extension != QLatin1String("tone") && extension != QLatin1String("clo")) {
                _s.interactions.toast(text("Please select a clone file"), VXToastKind::error);
                return;
            }
        }
        const int limit = cloneLimit();
        // With a limit of 10, ten files pass and eleven are refused. An empty selection gets the
        // same warning.
        if (paths.isEmpty() || paths.size() > limit) {
            warn(text("The number of clone files cannot exceed") + QLatin1Char(' ') + QString::number(limit));
            return;
        }
        QStringList sorted = paths;
        sorted.sort();
        QPointer<DownloadsImporter> guard(this);
        _s.interactions.captureImport(VXCaptureImport{sorted, std::move(onCaptureClosed), _preselected, [guard] {
                                                          if (guard)
                                                              Q_EMIT guard->capturesImported();
                                                      }});
        return;
    }
    if (paths.size() > kMaxPatchFiles) {
        warn(text("The number of files imported into patch cannot exceed 300"));
        return;
    }
    // The classification has three ways out: refuse everything, import straight away, or ask first
    // because of third party IR files.
    const VXPresetImport::Classification c = VXPresetImport::classify(paths);
    if (VXPresetImport::refuses(c)) {
        warn(text(kWrongPatch));
        return;
    }
    if (!VXPresetImport::needsUserIrAnswer(c)) {
        startImport(VXPresetImport::accepted(c, VXPresetImport::UserIrAnswer::notAsked));
        return;
    }
    VXChoice ask;
    ask.title = text("Import Patch  ");
    ask.text = text("The patches you selected contain 3rd party IR files, which won't be imported with the patches.") +
               text("You need to import the IR files manually after importing patches, or the unit may be muted.");
    // The user has to choose one of the two buttons, as each leads to a different set of files.
    ask.dismissible = false;
    QPointer<DownloadsImporter> guard(this);
    ask.onConfirm = [guard, c] {
        if (guard)
            guard->startImport(VXPresetImport::accepted(c, VXPresetImport::UserIrAnswer::confirm));
    };
    // Cancel does not call off the import: the files accepted under that answer are still
    // imported, and only an empty set ends it here.
    ask.onCancel = [guard, c] {
        const QStringList plain = VXPresetImport::accepted(c, VXPresetImport::UserIrAnswer::cancel);
        if (guard && !plain.isEmpty())
            guard->startImport(plain);
    };
    _s.interactions.choose(std::move(ask));
}

void DownloadsImporter::startImport(const QStringList& given)
{
    QStringList paths = given;
    // Sorted so that the repeat check below sees the same files as equal in whatever order they
    // were picked. The same sorted list goes to the picker and later to the operation.
    paths.sort();
    // The import page sends a list once: the same list again only once its operation has ended
    // (after a failure the user may try the same files again).
    if (_refuseRepeat && _operation && _operation->isRunning() && paths == _operationPaths)
        return;
    VXImportDestinations destinations;
    destinations.preselected = _preselected;
    destinations.paths = paths;
    destinations.model = _s.operate.device.model();
    for (const VXPresetListModel& patch : _s.operate.library.presetList())
        destinations.patchNames << patch.name;
    QPointer<DownloadsImporter> guard(this);
    destinations.onConfirm = [guard, paths](const QList<int>& chosen) {
        // The confirmation counts only with one chosen value for each path, so two values for
        // three files are ignored, and only while no other operation runs.
        if (!guard || chosen.size() != paths.size() || (guard->_operation && guard->_operation->isRunning()))
            return;
        // An alert left from an earlier confirmation is closed first, so that only the newest is
        // held and updated.
        if (guard->_progressAlert)
            guard->_progressAlert->close();
        guard->_progressAlert = guard->_s.interactions.progress(text("Importing patches"));
        guard->_progressAlert->setStatus(text("Import Patch Tip"));
        // The importer is also the timer's context, so Qt drops the call if it is destroyed during
        // the delay.
        QTimer::singleShot(guard->_timing.importStartMs, guard, [guard, paths, chosen] {
            if (!guard)
                return;
            auto* operation = new VXModelOperate(chosen, VXModelOperate::kImportPatchFiles, guard->_s.operate, guard);
            operation->setPaths(paths);
            operation->setTiming(guard->_timing.operate);
            // The previous operation is freed only once it has ended. One that still runs is left
            // alone, and its late signals are told apart by the comparison with _operation.
            if (guard->_operation && !guard->_operation->isRunning())
                guard->_operation->deleteLater();
            guard->_operation = operation;
            guard->_operationPaths = paths;
            // Both signals are connected before startOperate, so a step or an end reported during
            // the start is not missed.
            connect(operation, &VXModelOperate::stepped, guard, [guard, operation] {
                if (operation == guard->_operation)
                    guard->setProgress(operation->progress());
            });
            connect(operation, &VXModelOperate::ended, guard,
                    [guard, operation](int status) { guard->onEnded(operation, status); });
            operation->startOperate();
        });
    };
    // At most one picker is held: a new list of files replaces the picker of the list before.
    if (_picker)
        _picker->close();
    _picker = _s.interactions.importDestinations(std::move(destinations));
}

void DownloadsImporter::onEnded(VXModelOperate* operation, int status)
{
    // The end of an operation that has since been replaced must not close the alert or report for
    // the new one.
    if (operation != _operation)
        return;
    // Reset while the alert is still held, so that the alert and the listeners of progressChanged
    // both go back to 0.
    setProgress(0);
    if (_progressAlert) {
        _progressAlert->close();
        _progressAlert.reset();
    }
    if (status == VXModelOperate::timedOut) {
        _s.interactions.toast(text("Data transfer timeout. Please try again."), VXToastKind::error);
        Q_EMIT importFailed(status);
        return;
    }
    // Any end other than done or a timeout is reported as a wrong patch file.
    if (status != VXModelOperate::done) {
        _s.interactions.toast(text("Wrong patch file. Please check the patch file type or make sure this file is "
                                   "compatible with your device. "),
                              VXToastKind::error);
        Q_EMIT importFailed(status);
        return;
    }
    _s.interactions.toast(text("Import finished. "), VXToastKind::success);
    // Closed here only on success; after a failure the picker is left alone, so that another try
    // can be made from it.
    if (_picker) {
        _picker->close();
        _picker.reset();
    }
    // The import may have written over the patch in use, so it is requested again under its
    // current index.
    _s.currentPatch.requestCurretPreset(_s.currentPatch.curretIndex());
    Q_EMIT importFinished();
}

// The one place where progress changes: value, alert and signal stay in step. The alert may be
// absent, the signal goes out regardless.
void DownloadsImporter::setProgress(double progress)
{
    _progress = progress;
    if (_progressAlert)
        _progressAlert->setValue(progress);
    Q_EMIT progressChanged(progress);
}

// ---- the tree ------------------------------------------------------------------------------------

DownloadsController::DownloadsController(DownloadsServices services, QObject* parent)
    : QObject(parent), _s(services), _importer(services, this)
{
    // The entries are read before shownChanged goes out, so whoever reacts to it finds the new
    // user's list.
    connect(&_s.user, &UserProvider::changed, this, [this] {
        read();
        Q_EMIT shownChanged();
    });
    if (_s.audition)
        connect(_s.audition, &PreListenerManage::changed, this, &DownloadsController::auditionChanged);
    read();
}

// Leaving the page ends an audition: nothing on screen could end it any more.
DownloadsController::~DownloadsController()
{
    // Disconnected first, so that stopping the audition does not send its change signal into an
    // object being destroyed.
    if (_s.audition)
        _s.audition->disconnect(this);
    endAudition();
}

bool DownloadsController::canAudition(const QString& path) const { return _s.audition && fileKind(path) == 0; }

// The path must equal the manager's own as a string; another spelling of the same file does not
// count.
bool DownloadsController::isAuditioning(const QString& path) const
{
    return _s.audition && _s.audition->state() == PreListenerManage::State::running && _s.audition->filePath() == path;
}

void DownloadsController::toggleAudition(const QString& path)
{
    if (!canAudition(path))
        return;
    // Each path has its own timer. The first tap finds a fresh, invalid one and passes; a second
    // within kAuditionTapMs is ignored and does not restart the clock, while a tap on another file
    // is not held back.
    QElapsedTimer& last = _auditionTaps[path];
    if (last.isValid() && last.elapsed() < kAuditionTapMs)
        return;
    last.start();
    if (isAuditioning(path)) {
        _s.audition->cancelListener();
        return;
    }
    // Only the two refusals need a message; a successful start shows through auditionChanged.
    switch (_s.audition->startListener(path)) {
    case PreListenerManage::Start::started: break;
    case PreListenerManage::Start::noNetwork:
        _s.interactions.toast(QString::fromLatin1(HttpRequestUtil::kNetworkNotConnected), VXToastKind::error);
        break;
    case PreListenerManage::Start::notAPatch: {
        VXConfirmation prompt;
        prompt.title = text("Warning");
        prompt.text = text(kWrongPatch);
        prompt.cancellable = false;
        _s.interactions.confirm(std::move(prompt));
        break;
    }
    }
}

bool DownloadsController::isShown() const { return _s.user.isLogin(); }

void DownloadsController::read()
{
    _entries.clear();
    const QString presets = _s.store.getPresetsDirctory();
    if (!presets.isEmpty()) {
        QFileInfoList infos = QDir(presets).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        // Newest first; the stable sort leaves entries with the same time in the order the
        // directory listing gave.
        std::stable_sort(infos.begin(), infos.end(), [](const QFileInfo& a, const QFileInfo& b) {
            return a.lastModified() > b.lastModified();
        });
        for (const QFileInfo& info : infos) {
            // Links are skipped before the type is asked, because QFileInfo follows them: a link
            // to a folder would otherwise be listed as a folder.
            if (info.fileName().startsWith(QLatin1Char('.')) || info.isSymLink())
                continue;
            if (info.isDir())
                _entries << Entry{info.filePath(), true};
            else if (info.isFile())
                _entries << Entry{info.filePath(), false};
        }
    }
    // Runs parallel to _entries, one flag for each index. Every read closes all folders, also the
    // one after a delete.
    _expanded = QList<bool>(_entries.size(), false);
    Q_EMIT entriesChanged();
}

void DownloadsController::setExpanded(int index, bool expanded)
{
    // A call that changes nothing returns before the audition is ended. A real change ends it, as
    // folding may take the playing file's row off the screen.
    if (index < 0 || index >= _expanded.size() || _expanded[index] == expanded)
        return;
    endAudition();
    _expanded[index] = expanded;
    Q_EMIT entriesChanged();
}

// Reads one level from disk on each call, without going into subfolders. Unlike read, it keeps
// names that begin with a dot.
QList<DownloadsController::Entry> DownloadsController::children(const QString& folder)
{
    QList<Entry> out;
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // Capitals sort before small letters: "Zed.prst" comes before "amp.prst".
    std::sort(names.begin(), names.end()); // code-unit order
    for (const QString& name : names) {
        const QFileInfo info(QDir(folder).filePath(name));
        if (info.isSymLink())
            continue;
        out << Entry{info.filePath(), info.isDir()};
    }
    return out;
}

int DownloadsController::entryCount(const QString& folder) { return int(children(folder).size()); }

// Offers only what the folder's direct children allow: with "a.prst" and "b.clo" both imports and
// the delete, in an empty folder the delete alone. Files deeper down do not count.
QList<DownloadsController::MenuItem> DownloadsController::menuItems(const QString& folder)
{
    bool patch = false;
    bool clone = false;
    for (const Entry& e : children(folder)) {
        const QString extension = extensionOf(e.path);
        patch = patch || extension == QLatin1String("prst");
        clone = clone || extension == QLatin1String("tone") || extension == QLatin1String("clo");
    }
    QList<MenuItem> items;
    if (patch)
        items << MenuItem::importPatch;
    if (clone)
        items << MenuItem::importFile;
    items << MenuItem::remove;
    return items;
}

QString DownloadsController::menuText(MenuItem item)
{
    switch (item) {
    case MenuItem::importPatch: return text("Import Patch ");
    case MenuItem::importFile: return text("Import File ");
    case MenuItem::remove: return text("Delete");
    }
    return {};
}

// "/a/b.prst" gives "b.prst". Without a slash lastIndexOf returns -1, so the cut starts at 0 and
// the whole path comes back.
QString DownloadsController::fileName(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

QString DownloadsController::folderDisplayName(const QString& path)
{
    const QString name = fileName(path);
    // "My%20Set" becomes "My Set". "%FF" decodes to a byte that is not UTF-8; it turns into a
    // replacement character, which encodes back to other bytes, so the comparison fails.
    const QByteArray bytes = QByteArray::fromPercentEncoding(name.toUtf8());
    const QString decoded = QString::fromUtf8(bytes);
    // Not UTF-8 after decoding: shown as it stands.
    return decoded.toUtf8() == bytes ? decoded : name;
}

QString DownloadsController::fileDisplayName(const QString& path) { return urlNameToStrName(fileName(path)); }

// Gives 0 for a patch and 1 for everything else, unknown extensions included; handleImport sorts
// those out with its own check.
int DownloadsController::fileKind(const QString& path) { return extensionOf(path) == QLatin1String("prst") ? 0 : 1; }

void DownloadsController::endAudition()
{
    if (_s.endAudition)
        _s.endAudition();
}

void DownloadsController::chooseMenu(const QString& folder, MenuItem item)
{
    endAudition();
    if (item == MenuItem::remove) {
        askDeleteFolder(folder);
        return;
    }
    // Collected anew from disk, as the files may have gone since the menu was built; an empty
    // result then ends in a toast instead of an import.
    QStringList paths;
    for (const Entry& e : children(folder)) {
        const QString extension = extensionOf(e.path);
        if (item == MenuItem::importPatch ? extension == QLatin1String("prst")
                                          : (extension == QLatin1String("tone") || extension == QLatin1String("clo")))
            paths << e.path;
    }
    if (paths.isEmpty()) {
        _s.interactions.toast(item == MenuItem::importPatch ? text("Cannot import an empty file")
                                                            : text("Cannot import an empty file "),
                              VXToastKind::error);
        return;
    }
    _importer.handleImport(paths, item == MenuItem::importPatch ? 0 : 1);
}

// The kind follows from the extension, so a file that is neither a patch nor a clone is refused
// with the clone file message.
void DownloadsController::importFile(const QString& path)
{
    endAudition();
    _importer.handleImport({path}, fileKind(path));
}

void DownloadsController::askDeleteFolder(const QString& folder)
{
    VXConfirmation ask;
    ask.title = text("Delete");
    ask.text = text("Do you really want to delete this folder?");
    QPointer<DownloadsController> guard(this);
    ask.onConfirm = [guard, folder] {
        if (!guard)
            return;
        // Qt goes on past an entry it cannot remove and returns false at the end, so a failure may
        // still have deleted part of the folder.
        if (QDir(folder).removeRecursively()) {
            guard->read();
            guard->_s.interactions.toast(text("Delete Success"), VXToastKind::success);
            return;
        }
        // The log lies beside the folder, not in it: for "/p/Set" it is "/p/delete_error_log.txt".
        // Lines are appended, and a log that cannot be opened is passed over without a message.
        QFile log(QFileInfo(folder).dir().filePath(QStringLiteral("delete_error_log.txt")));
        if (log.open(QIODevice::Append | QIODevice::Text))
            log.write("Error occurred while deleting: " + QFileInfo(folder).fileName().toUtf8() + "\n");
        guard->_s.interactions.toast(text("Delete Failed"), VXToastKind::error);
    };
    _s.interactions.confirm(std::move(ask));
}

void DownloadsController::askDeleteFile(const QString& path)
{
    // Ended before the question is put, so the file is not being played when it is removed; a
    // cancelled delete does not start the audition again.
    endAudition();
    VXConfirmation ask;
    ask.title = text("Delete");
    ask.text = fileKind(path) == 0 ? text("Do you really want to delete this preset?")
                                   : text("Do you really want to delete this clone file?");
    QPointer<DownloadsController> guard(this);
    ask.onConfirm = [guard, path] {
        if (!guard)
            return;
        if (QFile::remove(path)) {
            guard->read();
            guard->_s.interactions.toast(text("Delete Success"), VXToastKind::success);
            return;
        }
        guard->_s.interactions.toast(text("Delete Failed"), VXToastKind::error);
    };
    _s.interactions.confirm(std::move(ask));
}

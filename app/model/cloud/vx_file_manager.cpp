/*
 * Downloads patches and sound clones as zips and unpacks each into its own folder under Presets. A
 * request becomes a Job in the queue of its store name; start sends it, store turns the reply into
 * files and a state, and finishJob reports that state and starts the next job of the same name.
 * Jobs with different names run side by side. The head of a queue is the job in progress and stays
 * there until its callback has returned.
 */
#include "model/cloud/vx_file_manager.h"

#include "model/cloud/VXModelCloudPreset.h"
#include "model/cloud/tone_cloud_model.h"
#include "provider/user_provider.h"
#include "res/http_request.h"
#include <QDebug>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

namespace {

// Counted in UTF-16 units. Twenty Chinese characters take 60 UTF-8 bytes, which percent-encoding
// turns into 180 characters.
constexpr int kCutUnits = 20;

// True for a name that cannot serve as a folder name as it is: one with a slash, a leading dot or
// a control character, an empty one, or one that is too long.
bool needsEncoding(const QString& name)
{
    if (name.contains(QLatin1Char('/')) || name.isEmpty() || name.startsWith(QLatin1Char('.')))
        return true;
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    // Measured in UTF-8 bytes because size() counts UTF-16 units: 100 Chinese characters are 100
    // units but 300 bytes.
    return name.toUtf8().size() > VXFileManager::kMaxStoreNameBytes;
}

} // namespace

QString cloudCellStateText(CloudCellState state)
{
    switch (state) {
    case CloudCellState::CloudCellState_Download_Sucess: return QStringLiteral("CloudCellState.CloudCellState_Download_Sucess");
    case CloudCellState::CloudCellState_Downloading_Error:
        return QStringLiteral("CloudCellState.CloudCellState_Downloading_Error");
    case CloudCellState::CloudCellState_Downloading_Error_Timeout:
        return QStringLiteral("CloudCellState.CloudCellState_Downloading_Error_Timeout");
    case CloudCellState::CloudCellState_Connect_Error: return QStringLiteral("CloudCellState.CloudCellState_Connect_Error");
    }
    return {};
}

VXFileManager::VXFileManager(QString root, HttpRequestUtil& requests, const UserProvider& user, QObject* parent)
    : QObject(parent), _root(std::move(root)), _requests(requests), _user(user)
{
    // The path is put together here instead of through getPresetsDirctory, which would create the
    // folder; a missing folder simply leaves nothing to sweep.
    if (!_root.isEmpty())
        sweepStaleStaging(QDir(_root).filePath(QStringLiteral("Presets")));
}

int VXFileManager::sweepStaleStaging(const QString& presetsFolder)
{
    const QDir presets(presetsFolder);
    if (presetsFolder.isEmpty() || !presets.exists())
        return 0;
    // Younger folders are left alone, since one of them may belong to an unpack still under way.
    const QDateTime staleBefore = QDateTime::currentDateTimeUtc().addSecs(-kStaleStagingSeconds);
    int removed = 0;
    // Hidden is needed because names with a leading dot count as hidden on Unix-like systems.
    const QFileInfoList found = presets.entryInfoList({QStringLiteral(".unpack-*")},
                                                      QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& info : found) {
        // Only folders the store made: a link or a file by that name is not ours to touch.
        if (info.isSymLink() || !info.isDir() || info.lastModified().toUTC() > staleBefore)
            continue;
        // Links inside go as links; nothing they point at is touched.
        if (QDir(info.filePath()).removeRecursively())
            ++removed;
        else
            qWarning().noquote() << QStringLiteral("downloads: the stale staging folder %1 could not be removed")
                                        .arg(info.fileName());
    }
    return removed;
}

VXFileManager::~VXFileManager() = default;

// Creates the folder on demand. An empty result means there is no root or the folder could not be
// made, and store treats it as a failed download.
QString VXFileManager::folder(const QString& name) const
{
    if (_root.isEmpty())
        return {};
    const QString path = QDir(_root).filePath(name);
    return QDir().mkpath(path) ? path : QString();
}

QString VXFileManager::getPresetsDirctory() const { return folder(QStringLiteral("Presets")); }
QString VXFileManager::getDownloadPresetsDirctory() const { return folder(QStringLiteral("DownloadPresets")); }
QString VXFileManager::getDownloadTonesDirctory() const { return folder(QStringLiteral("DownloadTones")); }

// Gives the name shared by the queue, the zip and the preset folder. "Bass" stays "Bass", "a/b"
// becomes "a%2Fb", and an empty name becomes the id. Long names that agree in their first 20 units
// get the same store name.
QString VXFileManager::storeName(const QString& name, int64_t id)
{
    if (name.isEmpty())
        return QString::number(id);
    if (!needsEncoding(name))
        return name;
    QString cut = name;
    if (cut.size() > kCutUnits) {
        cut.truncate(kCutUnits);
        // Half a surrogate pair would encode as a replacement character: leave it out.
        if (cut.back().isHighSurrogate())
            cut.chop(1);
    }
    QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(cut, QByteArrayLiteral("!~*'()")));
    // Percent-encoding leaves dots alone, so a leading one is replaced by hand. ".unpack-x"
    // becomes "%2Eunpack-x", which keeps finished folders out of reach of the staging sweep.
    if (encoded.startsWith(QLatin1Char('.')))
        encoded.replace(0, 1, QStringLiteral("%2E"));
    return encoded;
}

// With "Bass" and "Bass_1" present the result is "Bass_2". A plain file by that name also counts
// as taken. Nothing is reserved, so the rename has to follow at once.
QString VXFileManager::freeFolderName(const QString& presetsFolder, const QString& name)
{
    const QDir presets(presetsFolder);
    if (!presets.exists(name))
        return name;
    for (int n = 1;; ++n) {
        const QString candidate = name + QLatin1Char('_') + QString::number(n);
        if (!presets.exists(candidate))
            return candidate;
    }
}

void VXFileManager::downloadPresetFile(const VXModelCloudPreset& item, QObject* context, Done done)
{
    // The flag records whether a context was given, so that finishJob can tell "none wanted" from
    // "given but now null".
    enqueue(Job{Kind::patch, item.id, storeName(item.name, item.id), context, context != nullptr, std::move(done)});
}

void VXFileManager::downloadToneFile(const ToneListElement& item, QObject* context, Done done)
{
    const int64_t id = item.id.value_or(0);
    enqueue(Job{Kind::tone, id, storeName(item.name.value_or(QString()), id), context, context != nullptr,
                std::move(done)});
}

void VXFileManager::enqueue(Job job)
{
    QList<Job>& queue = _queues[job.storeName];
    queue.append(job);
    // Size 1 means nothing was waiting or running under this name. Otherwise finishJob will start
    // the job when its turn comes. Patches and sound clones share these queues, as both unpack
    // into Presets.
    if (queue.size() == 1)
        start(job);
}

void VXFileManager::start(const Job& job)
{
    VXHttpRequest request = _requests.directRequest(VXDirectEndpoint::presetDownload);
    // The fields are already percent-encoded, so strict mode is used in place of the tolerant
    // default, which tries to correct its input.
    request.url.setQuery(QString::fromLatin1(HttpRequestUtil::encodeFields(
                             {{QStringLiteral("id"), QString::number(job.id)}, {QStringLiteral("uid"), _user.userId()}})),
                         QUrl::StrictMode);
    request.limits.maxBodyBytes = kMaxZipBytes;
    VXHttpCall* call = _requests.send(std::move(request), this);
    // The job is captured by value because the caller's copy may be gone when the reply arrives.
    connect(call, &VXHttpCall::finished, this, [this, job](const VXHttpResult& result) {
        if (result.outcome == VXHttpResult::Outcome::cancelled)
            return;
        finishJob(job, store(job, result));
    });
}

CloudCellState VXFileManager::store(const Job& job, const VXHttpResult& result)
{
    // Only a completed response goes on to the files; a failure to connect is told apart from a
    // connection that broke later.
    switch (result.outcome) {
    case VXHttpResult::Outcome::timedOut: return CloudCellState::CloudCellState_Downloading_Error_Timeout;
    case VXHttpResult::Outcome::networkError:
        return result.connectFailed ? CloudCellState::CloudCellState_Connect_Error
                                    : CloudCellState::CloudCellState_Downloading_Error;
    case VXHttpResult::Outcome::response: break;
    default: return CloudCellState::CloudCellState_Downloading_Error;
    }
    if (result.status != 200)
        return CloudCellState::CloudCellState_Downloading_Error;

    const QString zipFolder = job.kind == Kind::patch ? getDownloadPresetsDirctory() : getDownloadTonesDirctory();
    const QString presets = getPresetsDirctory();
    if (zipFolder.isEmpty() || presets.isEmpty())
        return CloudCellState::CloudCellState_Downloading_Error;

    // QSaveFile replaces an earlier zip of the same name only on commit, and commit is reached
    // only after a full write.
    QSaveFile zip(QDir(zipFolder).filePath(job.storeName + QStringLiteral(".zip")));
    if (!zip.open(QIODevice::WriteOnly) || zip.write(result.body) != result.body.size() || !zip.commit()) {
        qWarning().noquote() << QStringLiteral("download %1: the zip could not be written").arg(job.id);
        return CloudCellState::CloudCellState_Downloading_Error;
    }

    // Staged inside Presets so that the final step is a rename within one folder, and a
    // half-unpacked preset never shows under its final name. Until auto-removal is switched off,
    // each early return deletes the staging folder.
    QTemporaryDir staging(QDir(presets).filePath(QStringLiteral(".unpack-XXXXXX")));
    if (!staging.isValid())
        return CloudCellState::CloudCellState_Downloading_Error;
    const VXZipUnpack::Result unpacked = VXZipUnpack::unpack(result.body, staging.path(), unpackLimits);
    if (!unpacked.ok) {
        qWarning().noquote() << QStringLiteral("download %1: not unpacked (%2)").arg(job.id).arg(unpacked.error);
        return CloudCellState::CloudCellState_Downloading_Error;
    }
    // Left-out entries are only logged; the download still counts as a success.
    if (!unpacked.skipped.isEmpty())
        qWarning().noquote() << QStringLiteral("download %1: %2 entries left out").arg(job.id).arg(unpacked.skipped.size());
    const QString finalName = freeFolderName(presets, job.storeName);
    if (!QDir().rename(staging.path(), QDir(presets).filePath(finalName)))
        return CloudCellState::CloudCellState_Downloading_Error;
    // The folder now lives under its final name, so the staging object must no longer try to
    // delete its old path.
    staging.setAutoRemove(false);
    return CloudCellState::CloudCellState_Download_Sucess;
}

void VXFileManager::finishJob(const Job& job, CloudCellState state)
{
    // Called while the job is still at the head of its queue: if the handler asks for the same
    // name again, that job is appended and waits instead of starting at once. The queue is looked
    // up only afterwards, because the handler may have changed the queues.
    if (job.done && (!job.hasContext || job.context))
        job.done(state);
    auto it = _queues.find(job.storeName);
    if (it == _queues.end())
        return;
    if (!it->isEmpty())
        it->removeFirst();
    if (it->isEmpty()) {
        _queues.erase(it);
        return;
    }
    // Copied, since the queue may change before the timer fires. The job stays at the head
    // meanwhile, so enqueue will not start another of this name.
    const Job next = it->first();
    // From the event loop: the caller's handler of this result runs to its end first.
    QTimer::singleShot(0, this, [this, next] { start(next); });
}

/*
 * Makes and clears the temporary folders of one upload form. The constructor leaves _dir either
 * usable or null, and the path methods answer "" when it is null, so callers must check for an
 * empty path before writing.
 */
#include "provider/upload/upload_staging.h"

#include "utils/vx_private_temp.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

VXUploadStaging::VXUploadStaging()
{
    const QString base = vxPrivateTempFolder();
    if (base.isEmpty())
        return;
    // QTemporaryDir makes the folder with owner-only rights under a name no one can guess.
    _dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/upload-XXXXXX"));
    if (!_dir->isValid())
        _dir.reset();
}

// Defined here because the header only declares QTemporaryDir, and unique_ptr needs the full type
// to delete it. That deletion removes the folder from disk.
VXUploadStaging::~VXUploadStaging() = default;

bool VXUploadStaging::isValid() const { return _dir != nullptr; }

QString VXUploadStaging::path() const { return _dir ? _dir->path() : QString(); }

QString VXUploadStaging::coverFolder()
{
    if (!_dir)
        return {};
    const QString folder = _dir->filePath(QStringLiteral("covers"));
    if (!QDir().mkpath(folder))
        return {};
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder;
}

QString VXUploadStaging::newAttempt()
{
    if (!_dir)
        return {};
    if (!_attempt.isEmpty())
        QDir(_attempt).removeRecursively();
    // Cleared before the new folder is made, so after a failure attemptFolder() is "" and not a
    // path already removed.
    _attempt.clear();
    // The number rises even when making the folder fails, so a name is not used twice: attempt-1,
    // then attempt-2.
    const QString folder = _dir->filePath(QStringLiteral("attempt-%1").arg(++_attempts));
    if (!QDir().mkpath(folder))
        return {};
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    _attempt = folder;
    return folder;
}

/*
 * Keeps temporary files in one per-user folder that is checked again on every use. Both the
 * fresh-folder and the single-file function go through vxPrivateTempFolder() and give an empty
 * string when it does. Single files are also noted in a list under a mutex, and a Qt post routine
 * deletes them when the application object goes away.
 */
#include "utils/vx_private_temp.h"

#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QMutex>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryFile>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder of ours, closed to everyone else (lstat: a link in its place does not count).
bool isPrivateFolder(const QByteArray& path)
{
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return false;
    // Mode 0700 passes; 0750 fails because the group bits are set.
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

} // namespace

QString vxPrivateTempFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    if (base.isEmpty())
        return {};
    const QString path = base + QStringLiteral("/qx720-") + QString::number(::getuid());
    const QByteArray native = QFile::encodeName(path);
    // An entry that already exists is no error yet; the check below decides whether it can be
    // used.
    if (::mkdir(native.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return {};
    return isPrivateFolder(native) ? path : QString();
}

QString vxFreshPrivateTempFolder(const QString& name)
{
    const QString base = vxPrivateTempFolder();
    if (base.isEmpty() || name.isEmpty() || name.contains(QLatin1Char('/')))
        return {};
    QDir folder(base + QLatin1Char('/') + name);
    // If the old folder cannot be removed completely the call fails, so leftovers never mix with
    // new content.
    if (folder.exists() && !folder.removeRecursively())
        return {};
    if (!QDir().mkpath(folder.path()))
        return {};
    return folder.path();
}

namespace {

QMutex& keptFilesLock()
{
    static QMutex lock;
    return lock;
}

// Use only while holding keptFilesLock().
QStringList& keptFiles()
{
    static QStringList files;
    return files;
}

void removeKeptFiles()
{
    QMutexLocker locker(&keptFilesLock());
    for (const QString& file : std::as_const(keptFiles()))
        QFile::remove(file);
    keptFiles().clear();
}

} // namespace

QString vxPrivateTempFile(const QString& pattern)
{
    const QString base = vxPrivateTempFolder();
    if (base.isEmpty() || pattern.isEmpty() || pattern.contains(QLatin1Char('/')))
        return {};
    QTemporaryFile file(base + QLatin1Char('/') + pattern);
    // Otherwise the file would be deleted when `file` goes out of scope, before the caller could
    // use the path.
    file.setAutoRemove(false);
    if (!file.open())
        return {};
    const QString path = file.fileName();
    file.close();
    QMutexLocker locker(&keptFilesLock());
    // Registers when the list is empty, so later files do not register the clean-up again.
    if (keptFiles().isEmpty() && QCoreApplication::instance())
        qAddPostRoutine(removeKeptFiles);
    keptFiles() << path;
    return path;
}

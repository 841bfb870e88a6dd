/*
 * Paths for the conversion's files are handed out below a support folder that a process-wide
 * override can redirect. Asking for a path also prepares it: folders are made, the input wav is
 * copied afresh and the output files are emptied, so a repeated call discards what was written
 * there. Any failed step gives an empty path.
 */
#include "res/assets.h"

#include "model/VXModelManager/VXModelManagerCenter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString& supportOverride()
{
    static QString folder;
    return folder;
}

// The folder below the support folder, made when missing; "" when it cannot be made.
QString subFolder(const QString& name)
{
    const QString path = QDir(Assets::supportFolder()).filePath(name);
    return QDir().mkpath(path) ? path : QString();
}

// An empty file at `path`, whatever was there before; "" when it cannot be made.
QString emptyFile(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return {};
    const QString path = QDir(folder).filePath(name);
    // The result is not checked, since a missing file also makes it false; opening the file
    // decides success.
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    return path;
}

} // namespace

QString Assets::supportFolder()
{
    if (!supportOverride().isEmpty())
        return supportOverride();
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

void Assets::setSupportFolder(const QString& folder)
{
    supportOverride() = folder;
}

QString Assets::getNamInputWavPath()
{
    const QDir assets(VXModelManagerCenter::resolveAssetPath(QStringLiteral("assets/wavs")));
    const QStringList wavs = assets.entryList({ QStringLiteral("*.wav") }, QDir::Files, QDir::Name);
    if (wavs.isEmpty())
        return {};
    const QString asset = assets.filePath(wavs.last());
    // "tone.v2.wav" gives "tone", so the copy is named "tone.wav".
    const QString name = wavs.last().section(QLatin1Char('.'), 0, 0);
    const QString folder = subFolder(QStringLiteral("wavs"));
    if (folder.isEmpty() || name.isEmpty())
        return {};
    const QString copy = QDir(folder).filePath(name + QStringLiteral(".wav"));
    // QFile::copy does not overwrite, so an older copy has to go first. If the copy then fails,
    // the older one is already gone.
    QFile::remove(copy);
    return QFile::copy(asset, copy) ? copy : QString();
}

QString Assets::getNamOutputWavPath()
{
    return emptyFile(subFolder(QStringLiteral("wavs")), QStringLiteral("outputFile.wav"));
}

QString Assets::getCloPath()
{
    return emptyFile(subFolder(QStringLiteral("clo")), QStringLiteral("cloFile.clo"));
}

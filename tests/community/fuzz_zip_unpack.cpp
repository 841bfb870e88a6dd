// Arbitrary bytes as a downloaded zip: the unpack never crashes, never writes outside its target
// folder and never makes a link, whatever the archive claims.
#include "model/cloud/vx_zip_unpack.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir root;
    if (!root.isValid())
        std::abort();
    const QString target = root.filePath(QStringLiteral("target"));
    QDir(target).removeRecursively();
    QDir().mkpath(target);

    VXZipUnpack::Limits limits;
    limits.maxEntryBytes = 1024 * 1024;
    limits.maxTotalBytes = 2 * 1024 * 1024;
    (void)VXZipUnpack::unpack(QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)),
                              target, limits);

    QDirIterator it(root.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString path = it.filePath();
        if (it.fileInfo().isSymLink())
            std::abort();
        if (path != target && !path.startsWith(target + QLatin1Char('/')))
            std::abort();
    }
    return 0;
}

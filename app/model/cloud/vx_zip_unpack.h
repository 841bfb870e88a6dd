// Unpacks a downloaded community zip into one folder. The zip comes from a foreign server, so
// nothing in it is trusted: not its names, not its flags, not the sizes it declares.
//
// Layout of what is written (the store's pages rely on it):
//  - a folder entry ("Bank A/") becomes that folder, with its parents, inside the target;
//  - a file entry's whole path, "/" and the other reserved characters escaped by
//    strPathToUrlPath ("Bank A/Lead.prst" -> "Bank A%2FLead.prst"), becomes one file directly in
//    the target. A backslash in a name counts as "/".
//
// What is refused:
//  - a folder entry that is absolute or holds a ".." segment, and a file entry whose escaped name
//    is "", "." or "..", holds a control character or is longer than a file name may be: skipped,
//    the rest is unpacked;
//  - links of any kind: skipped (only plain files and folders are ever created);
//  - an archive over the limits (entries, bytes of one entry, bytes in all, inflation ratio): the
//    whole unpack fails. Inflated bytes are counted as they come; the declared sizes are not
//    believed;
//  - an archive that cannot be read, an entry that fails to inflate or a file that cannot be
//    written: the unpack fails. The caller unpacks into a staging folder and throws it away then.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace VXZipUnpack {

struct Limits {
    int maxEntries = 1000;
    int64_t maxEntryBytes = 4 * 1024 * 1024;
    int64_t maxTotalBytes = 64 * 1024 * 1024;
    // An entry inflating to more than ratioFloorBytes may not exceed maxRatio x its compressed size.
    int64_t ratioFloorBytes = 1024 * 1024;
    int64_t maxRatio = 100;
};

struct Result {
    bool ok = false;
    QString error;        // why it failed, for the log
    QStringList written;  // file names written, relative to the target
    QStringList folders;  // folders made, relative to the target
    QStringList skipped;  // entry names left out, as the zip spells them
    int64_t inflatedBytes = 0;
};

// The target folder must exist. On failure what was written stays: the caller removes it.
Result unpack(const QByteArray& zip, const QString& targetFolder, const Limits& limits = {});

// The file name a file entry gets, or "" when the entry is refused (see above).
QString fileNameForEntry(const QString& entryName);
// The relative folder a folder entry makes ("Bank A"), or "" when the entry is refused.
QString folderForEntry(const QString& entryName);

} // namespace VXZipUnpack

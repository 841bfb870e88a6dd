/*
 * Unpacks a zip held in memory into an existing folder, using libzip. unpack walks the entries in
 * archive order: links and special files are left out, names ending in a slash become folders, and
 * the rest is streamed through one shared buffer into files directly in the target. The two name
 * helpers answer with an empty string for a refused name, which unpack notes as skipped before
 * going on. A read, write or limit failure instead ends the run at once with the error set, and
 * what was written by then stays on disk.
 */
#include "model/cloud/vx_zip_unpack.h"

#include "model/VXBaseDefine.h"

#include <QDir>
#include <QFile>

#include <zip.h>

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace VXZipUnpack {

namespace {

// The longest file or folder name the file systems we run on accept, in bytes.
constexpr int kMaxNameBytes = 255;

bool hasControlCharacter(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    return false;
}

// The length is measured in UTF-8 bytes, not characters: 100 Chinese characters of three bytes
// each make 300 bytes and are refused.
bool isUsableSegment(const QString& segment)
{
    return !hasControlCharacter(segment) && segment.toUtf8().size() <= kMaxNameBytes;
}

QString normalised(const QString& entryName)
{
    QString name = entryName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return name;
}

// Discarding closes the archive without writing anything back, and also releases the source it was
// opened from.
struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// Plain files and folders only: a link (or a device, a pipe) the zip declares for Unix is left out.
bool isLinkOrSpecial(zip_t* archive, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    // An entry whose attributes cannot be read counts as a plain one.
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
        return false;
    if (system != ZIP_OPSYS_UNIX)
        return false;
    // For Unix the upper 16 bits hold the file mode: 0xA1FF0000 shifted gives 0xA1FF, whose type
    // bits 0xA000 mark a symbolic link. Type 0 means that the archive recorded no type, and passes
    // as plain.
    const mode_t type = static_cast<mode_t>(attributes >> 16) & S_IFMT;
    return type != 0 && type != S_IFREG && type != S_IFDIR;
}

} // namespace

QString fileNameForEntry(const QString& entryName)
{
    // The path is escaped before it is checked, because escaping changes both tests. "../a"
    // becomes the single name "..%2Fa", so only a whole name of ".." is left to refuse, and each
    // "/" grows from one byte to three, which counts towards the length.
    const QString escaped = strPathToUrlPath(normalised(entryName));
    if (escaped.isEmpty() || escaped == QLatin1String(".") || escaped == QLatin1String(".."))
        return {};
    if (!isUsableSegment(escaped))
        return {};
    return escaped;
}

QString folderForEntry(const QString& entryName)
{
    const QString name = normalised(entryName);
    // This has to come before the split, which drops empty parts and would turn "/Bank" into the
    // relative "Bank".
    if (name.startsWith(QLatin1Char('/')))
        return {};
    QStringList kept;
    for (const QString& segment : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (segment == QLatin1String(".."))
            return {};
        if (!isUsableSegment(segment))
            return {};
        // Dropping "." and empty parts makes "./A//B/" into "A/B"; "./" leaves nothing and so
        // reads as refused.
        if (segment != QLatin1String("."))
            kept << segment;
    }
    return kept.join(QLatin1Char('/'));
}

Result unpack(const QByteArray& zip, const QString& targetFolder, const Limits& limits)
{
    Result result;
    const QDir target(targetFolder);
    if (!target.exists()) {
        result.error = QStringLiteral("the target folder is missing");
        return result;
    }

    if (zip.isEmpty()) {
        result.error = QStringLiteral("not a zip: no data");
        return result;
    }

    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to take over the bytes, so the zip must outlive the archive; it does,
    // as the archive closes when this function returns.
    zip_source_t* source = zip_source_buffer_create(zip.constData(), static_cast<zip_uint64_t>(zip.size()), 0, &error);
    if (!source) {
        result.error = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        return result;
    }
    std::unique_ptr<zip_t, ZipCloser> archive(zip_open_from_source(source, ZIP_RDONLY, &error));
    if (!archive) {
        // Opening takes over the source only when it succeeds, so after a failure it is still ours
        // to free.
        zip_source_free(source);
        result.error = QStringLiteral("not a zip: ") + QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        return result;
    }
    zip_error_fini(&error);

    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    // The limit itself is allowed: with the default, 1000 entries pass and 1001 fail before
    // anything is written.
    if (count < 0 || count > limits.maxEntries) {
        result.error = QStringLiteral("the zip holds too many entries");
        return result;
    }

    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        // With this flag libzip converts names it guesses to be in another encoding, so the result
        // can be read as UTF-8.
        const char* rawName = zip_get_name(archive.get(), index, ZIP_FL_ENC_GUESS);
        if (!rawName) {
            result.error = QStringLiteral("an entry without a name");
            return result;
        }
        const QString entryName = QString::fromUtf8(rawName);
        if (isLinkOrSpecial(archive.get(), index)) {
            result.skipped << entryName;
            continue;
        }

        // The normalised name is tested so that a folder spelled with a trailing backslash is
        // recognised too.
        if (normalised(entryName).endsWith(QLatin1Char('/'))) {
            const QString folder = folderForEntry(entryName);
            if (folder.isEmpty()) {
                result.skipped << entryName;
                continue;
            }
            if (!target.mkpath(folder)) {
                result.error = QStringLiteral("a folder could not be made");
                return result;
            }
            result.folders << folder;
            continue;
        }

        const QString fileName = fileNameForEntry(entryName);
        if (fileName.isEmpty()) {
            result.skipped << entryName;
            continue;
        }

        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive.get(), index, 0, &stat) != 0) {
            result.error = QStringLiteral("an entry could not be read");
            return result;
        }
        // What an entry declares it takes can be no more than the whole archive.
        const int64_t compressed = (stat.valid & ZIP_STAT_COMP_SIZE)
                                       ? std::min<int64_t>(static_cast<int64_t>(std::min<zip_uint64_t>(stat.comp_size, INT64_MAX)), zip.size())
                                       : int64_t(0);

        std::unique_ptr<zip_file_t, ZipFileCloser> entry(zip_fopen_index(archive.get(), index, 0));
        if (!entry) {
            result.error = QStringLiteral("an entry could not be opened");
            return result;
        }
        // Two entries can map to one file name, such as "A/x" and "A\x". The later one then
        // replaces the earlier, and the name is listed twice in written.
        QFile out(target.filePath(fileName));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            result.error = QStringLiteral("a file could not be written");
            return result;
        }
        int64_t entryBytes = 0;
        for (;;) {
            const zip_int64_t got = zip_fread(entry.get(), buffer.data(), static_cast<zip_uint64_t>(buffer.size()));
            if (got < 0) {
                result.error = QStringLiteral("an entry could not be inflated");
                return result;
            }
            if (got == 0)
                break;
            // Both counters grow before the chunk is written, so the chunk that crosses a limit
            // never reaches the file.
            entryBytes += got;
            result.inflatedBytes += got;
            if (entryBytes > limits.maxEntryBytes) {
                result.error = QStringLiteral("an entry is larger than allowed");
                return result;
            }
            if (result.inflatedBytes > limits.maxTotalBytes) {
                result.error = QStringLiteral("the zip inflates to more than allowed");
                return result;
            }
            // With the default limits, an entry of 20,000 compressed bytes may inflate to
            // 2,000,000, while up to 1 MiB the ratio is not looked at. When the compressed size is
            // unknown it counts as 0, so passing the floor is enough to fail.
            if (entryBytes > limits.ratioFloorBytes && entryBytes > limits.maxRatio * compressed) {
                result.error = QStringLiteral("an entry inflates beyond the allowed ratio");
                return result;
            }
            if (out.write(buffer.constData(), got) != got) {
                result.error = QStringLiteral("a file could not be written");
                return result;
            }
        }
        // QFile buffers its writes, so a full disk may show only here; the name is listed as
        // written after this succeeds.
        if (!out.flush()) {
            result.error = QStringLiteral("a file could not be written");
            return result;
        }
        result.written << fileName;
    }
    // This is the only place that sets ok, so the early returns all report failure. A zip whose
    // entries were all skipped still succeeds.
    result.ok = true;
    return result;
}

} // namespace VXZipUnpack

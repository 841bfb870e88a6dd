// Patch files: the current text form (".prst") that the editor writes and reads, and the import
// of the older binary form. Every import either sends one whole, readable patch to the processor
// or refuses and leaves the processor, the patch list and the record untouched.
#pragma once

#include "model/VXByteList.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class VXModelPreset;
struct VXPresetLinks;

// An old binary patch file converted into a record; `preset` is null when the file is not an old
// patch file or one of its records could not be applied (`badRecord`, counted from 0), and
// `error` says why.
struct VXOldPresetConversion {
    std::shared_ptr<VXModelPreset> preset;
    QString error;
    int badRecord = -1;
};

// What became of a patch-file import. The model layer shows nothing: the screen that started the
// import tells the user (userMessage gives the warning for a file that is no patch file of ours).
struct VXPresetImportResult {
    enum class Code {
        sent,           // the patch went to the processor
        notOldFile,     // neither a current-form file nor an old patch file
        badRecord,      // an old patch file whose record `record` (from 0) cannot be applied
        noDevice,       // no processor is connected
        notSent,        // the processor link did not take the message
        unreadable,     // the file could not be read
        noDestination,  // the destination is no patch of the list (or the list is not loaded)
    };
    Code code = Code::notSent;
    int record = -1;
    // The size of the patch stream sent (before the link compresses it); 0 when nothing was sent.
    int streamBytes = 0;
    QString detail; // for the debug console

    bool ok() const { return code == Code::sent; }
    // "Wrong patch file. ..." (translated) for notOldFile and badRecord; empty otherwise.
    QString userMessage() const;
    // "Warning" (translated), the title that goes with userMessage.
    static QString userMessageTitle();
};

// What the text of a current-form file holds: the compressed section stream, nothing (an empty
// text or an empty list), or something that is no patch file text at all.
struct VXPresetFileText {
    enum class Kind { compressed, empty, malformed };
    Kind kind = Kind::malformed;
    VXByteList compressed;
};

class VXPresetFile {
public:
    // The largest file read as a patch file, in either form: a current-form file holds at most
    // 50000 compressed bytes, about 260 KiB of text, and an old one a few kilobytes. A larger file
    // is refused as no patch file without being read.
    static constexpr qint64 kMaxPatchFileBytes = 1 << 20;

    // Writes data in the current form. true only once the whole file is on disk under its name;
    // an existing file of that name is replaced only then.
    static bool exportPresetToFilePath(const QString& file, const VXByteList& data);
    // The first name in the folder of the form name.prst or "name n.prst" that no file has yet.
    static QString getSaveFileWithSavePath(const QString& folder, const QString& name);
    static QString getSaveFileWithSavePathWithExtern(const QString& folder, const QString& name, const QString& extension);

    // Sends the patch of a file to patch index (0 to 299) or to the edit buffer (-1); a file that
    // is not a readable current-form file goes to the old-form import.
    static VXPresetImportResult importPreset(const QString& path, int index, const VXPresetLinks& links);
    // The old binary form.
    static VXPresetImportResult importOldVersionPreset(const QString& path, int index, const VXPresetLinks& links);
    // The bytes of a patch file of at most kMaxPatchFileBytes; nullopt when it cannot be read or
    // is larger (then `tooLarge` is set).
    static std::optional<VXByteList> readPatchFile(const QString& path, bool* tooLarge = nullptr);

    // The file text of data: Base64 of the JSON list of the compressed bytes; empty on failure.
    static QByteArray encodePresetFileText(const VXByteList& data);
    // The section stream inside a current-form file; nullopt when the file is not one.
    static std::optional<VXByteList> decodePresetFileText(const QByteArray& fileBytes);
    // The text layers of a current-form file (strict UTF-8, Base64, strict UTF-8, a JSON list of
    // byte values), without the decompression: no library call, so any thread may read them.
    static VXPresetFileText readPresetFileText(const QByteArray& fileBytes);

    // The whole old-file conversion, without sending: the header test, the records and the
    // footswitch conversion.
    static VXOldPresetConversion convertOldPreset(const VXByteList& file, const VXPresetLinks& links);
    // Applies one old record to the record being built; an empty text when applied, else the error.
    static QString setOldPresetValue(VXModelPreset& preset, int id, const VXByteList& value,
                                     const VXPresetLinks& links);

    // Readers of old-record values, which are big-endian.
    static VXByteList getListWithOldVersionList(const VXByteList& bytes);
    static long long getIntWithOldVersionList(const VXByteList& bytes);
    static double getFloatWithOldVersionList(const VXByteList& bytes);

    // Old footswitch functions and the ctrl-switch slots they carried, resolved after the last
    // record; reset by every conversion and kept afterwards.
    static QList<int> kelvoFSClick;
    static QList<int> ctrlTargetSlot;
};

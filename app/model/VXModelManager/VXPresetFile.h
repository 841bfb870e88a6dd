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

// An old binary patch file converted into a record; `preset` is null when a record of the file
// could not be applied, and `error` says why.
struct VXOldPresetConversion {
    std::shared_ptr<VXModelPreset> preset;
    QString error;
};

class VXPresetFile {
public:
    // Writes data in the current form. true only once the whole file is on disk under its name;
    // an existing file of that name is replaced only then.
    static bool exportPresetToFilePath(const QString& file, const VXByteList& data);
    // The first name in the folder of the form name.prst or "name n.prst" that no file has yet.
    static QString getSaveFileWithSavePath(const QString& folder, const QString& name);
    static QString getSaveFileWithSavePathWithExtern(const QString& folder, const QString& name, const QString& extension);

    // Sends the patch of a file to patch index (0 to 299) or to the edit buffer (-1). true when the
    // patch was sent; a file that is not a readable current-form file goes to the old-form import.
    static bool importPreset(const QString& path, int index);
    // The old binary form; true when the converted patch was sent.
    static bool importOldVersionPreset(const QString& path, int index);

    // The file text of data: Base64 of the JSON list of the compressed bytes; empty on failure.
    static QByteArray encodePresetFileText(const VXByteList& data);
    // The section stream inside a current-form file; nullopt when the file is not one.
    static std::optional<VXByteList> decodePresetFileText(const QByteArray& fileBytes);

    // The whole old-file conversion, without sending: the header test, the records and the
    // footswitch conversion.
    static VXOldPresetConversion convertOldPreset(const VXByteList& file);
    // Applies one old record to the record being built; an empty text when applied, else the error.
    static QString setOldPresetValue(VXModelPreset& preset, int id, const VXByteList& value);

    // Readers of old-record values, which are big-endian.
    static VXByteList getListWithOldVersionList(const VXByteList& bytes);
    static long long getIntWithOldVersionList(const VXByteList& bytes);
    static double getFloatWithOldVersionList(const VXByteList& bytes);

    // Old footswitch functions and the ctrl-switch slots they carried, resolved after the last
    // record; reset by every conversion and kept afterwards.
    static QList<int> kelvoFSClick;
    static QList<int> ctrlTargetSlot;
};

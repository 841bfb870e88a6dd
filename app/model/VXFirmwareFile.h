// What the editor checks of a firmware file before the processor is sent to its update mode: the
// 96-byte header, its "FRMW" mark, that the payload it declares is there and sums to the header's
// check byte, and that the model code names the connected processor. Reading is capped, so a huge
// or endless file (a device, a pipe) costs nothing.
#pragma once

#include "model/VXByteList.h"
#include "model/VXDeviceModel.h"

#include <QByteArray>
#include <QString>

#include <optional>

class VXFirmwareFile {
public:
    static constexpr int kHeaderBytes = 96;
    // Far above any firmware of these processors (a few MiB).
    static constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;

    enum class Verdict {
        ok,
        unreadable,   // missing, a folder, over the size cap, not readable
        damaged,      // shorter than the header, no "FRMW", payload missing or its sum wrong
        otherModel,   // a good file for another processor (or no processor to match)
    };

    // The model code of bytes 16 to 20 names `model` (the whole header must be there).
    static bool isForModel(const QByteArray& bytes, VXDeviceModel model);
    // The header's mark, declared payload and check byte hold.
    static bool isIntact(const QByteArray& bytes);
    static Verdict check(const QByteArray& bytes, VXDeviceModel model);
    // Reads at most kMaxFileBytes + 1 bytes; nothing when the file cannot be read or is larger.
    static std::optional<QByteArray> read(const QString& path);
    static Verdict checkFile(const QString& path, VXDeviceModel model);
    // "V " major "." minor "." patch (bytes 11, 10, 33); empty without a whole header.
    static QString versionText(const QByteArray& bytes);
};

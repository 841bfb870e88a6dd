// Patch streams and capture records for the import and export tests: plain patches, patches that
// use user IRs or captures, their files in both forms, and intact capture records as the processor
// sends them.
#pragma once

#include "patch/PatchTestSupport.h"
#include "support/TempDir.h"

#include "capture/CaptureRecord.h"
#include "capture/ToneCatchFile.h"
#include "model/VXBaseDefine.h"
#include "model/VXModelManager/VXPresetFile.h"
#include "utils/source_dir.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <string>

namespace patchfiles {

// A patch named `name`; slot 0 holds a user IR when `userIR`, slot 1 the capture of `capture`
// (0x0F000000 + slot) when it is 0 or more.
inline VXByteList stream(const QString& name, bool userIR = false, int capture = -1)
{
    VXModelPreset p = vxtest::filledPreset();
    p.presetInfo.name = name;
    if (userIR) {
        p.slot.mod[0] = 7;
        p.slot.alg[0] = 0x0A100005;
    }
    if (capture >= 0) {
        p.slot.mod[1] = 16;
        p.slot.alg[1] = 0x0F000000 + capture;
    }
    return p.getStreamBytes();
}

inline QString write(const vxtest::TempDir& dir, const std::string& name, const QByteArray& bytes)
{
    const QString path = QString::fromStdString(dir.file(name));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

// A current-form file of the stream.
inline QString patchFile(const vxtest::TempDir& dir, const std::string& name, const VXByteList& s)
{
    return write(dir, name, VXPresetFile::encodePresetFileText(s));
}

inline QByteArray committedFixture(const char* name)
{
    QFile f(QString::fromUtf8(vxSourceDir()) + QStringLiteral("/tests/patch/fixtures/") + QString::fromUtf8(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An intact 8840-byte capture whose extension is filled with `seed`.
inline VXByteList capture(uint8_t seed)
{
    ToneCatchFile f;
    f.head.size = 8840;
    f.head.extLength = 8704;
    f.extend.assign(8704, seed);
    ToneCatchBytes bytes = f.toBytes();
    vxcapture::storeCaptureCrc(bytes.data(), bytes.size());
    return VXByteList(bytes.begin(), bytes.end());
}

// The processor's answer to a capture request: [sum][0][slot][name 20][0][capture].
inline VXByteList captureRecord(int slot, const char* name, const VXByteList& file)
{
    VXByteList body = coverIntToList4(slot);
    for (size_t i = 0; i < 20; ++i)
        body.push_back(i < std::strlen(name) ? uint8_t(name[i]) : 0);
    const VXByteList zero = coverIntToList4(0);
    body.insert(body.end(), zero.begin(), zero.end());
    body.insert(body.end(), file.begin(), file.end());
    uint16_t sum = 0;
    for (uint8_t b : body)
        sum = uint16_t(sum + b);
    VXByteList record{uint8_t(sum), uint8_t(sum >> 8), 0, 0};
    record.insert(record.end(), body.begin(), body.end());
    return record;
}

} // namespace patchfiles

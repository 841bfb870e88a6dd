/*
 * Turns patch files into messages for the processor, and section streams into patch files. An
 * import reads the file under a size cap and tries the current text form; when any layer of it
 * fails, the bytes are taken as the old binary form and converted record by record into a fresh
 * patch. Both ways end in sendPatch, which tests the device and the list, fills the list row and
 * writes the message. Old footswitch records are parked in two static lists that convertOldPreset
 * resets before the first record and resolves after the last, so one conversion has to finish
 * before another starts.
 */
#include "model/VXModelManager/VXPresetFile.h"

#include "model/VXBaseDefine.h"
#include "model/VXModelPreset/VXModelPreset.h"
#include "model/VXModelPreset/VXPresetLinks.h"
#include "res/VXLocalizations.h"
#include "model/VXCmdCodeAddr.h"
#include "usb_tools/VXDeviceManager.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include "json/VXBoundedJson.h"

#include <algorithm>

// -1 stands for a switch that no record has given a function. The three entries and the twelve
// below match the fsCount and slotCount that convertOldPreset sets.
QList<int> VXPresetFile::kelvoFSClick { -1, -1, -1 };
QList<int> VXPresetFile::ctrlTargetSlot(12, 0);

namespace {

constexpr int kPresetCount = 300;
constexpr int kEditBuffer = -1;
// The record list of an old file starts at this offset, so a shorter file cannot be converted.
constexpr int kOldHeaderSize = 17;

// The footswitch function code of a function name.
int fsCode(const char* name)
{
    // The lookup is given the translated text, not the English name written at the call.
    return getFsValueWithName(vxTr(QString::fromLatin1(name)));
}

using ImportCode = VXPresetImportResult::Code;

// Builds the results of both imports, so each refusal is logged here once with its detail. A
// result built without a record number keeps -1.
VXPresetImportResult importResult(ImportCode code, QString detail = {}, int record = -1)
{
    VXPresetImportResult r;
    r.code = code;
    r.record = record;
    r.detail = std::move(detail);
    if (!r.ok())
        qWarning().noquote() << "patch import:" << r.detail;
    return r;
}

QString tooLargeDetail(const QString& path)
{
    return path + QStringLiteral(": larger than any patch file (%1 bytes)").arg(VXPresetFile::kMaxPatchFileBytes);
}

// Strict UTF-8: a file with invalid sequences is not a text file of ours.
std::optional<QString> strictUtf8(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end of the input an error too, instead of a state
    // kept for a following call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder works only when its result is turned into a QString, so hasError has to be asked
    // after this line.
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// The list row of the destination takes the patch's texts. false when the destination is a patch
// number that the controller's list does not hold.
bool updateListRow(int index, const VXModelPreset& preset, const VXPresetLinks& control)
{
    // The edit buffer has no row in the patch list, so there is nothing to name and that counts as
    // success.
    if (index == kEditBuffer)
        return true;
    if (!control.presetListSize || !control.setPresetListRow || index < 0 || index >= control.presetListSize())
        return false;
    control.setPresetListRow(index, preset.presetInfo.name, preset.presetInfo.pathTypeinfo,
        preset.presetInfo.patchAuthorInfo, preset.presetInfo.info);
    return true;
}

bool validDestination(int index)
{
    // This is the fixed range, -1 or 0 to 299, and can be tested before a file is opened. Whether
    // the loaded list reaches that far is listHolds' question.
    return index == kEditBuffer || (index >= 0 && index < kPresetCount);
}

bool listHolds(int index, const VXPresetLinks& control)
{
    // The conditions of updateListRow without its write, so that sendPatch can refuse before the
    // list changes.
    if (index == kEditBuffer)
        return true;
    return control.presetListSize && control.setPresetListRow && index >= 0 && index < control.presetListSize();
}

// Names the row and sends the stream, once it is sure there is somewhere to send it.
VXPresetImportResult sendPatch(int index, const VXModelPreset& preset, const VXByteList& stream,
                               const VXPresetLinks& links)
{
    if (!links.hasDevice())
        return importResult(ImportCode::noDevice, QStringLiteral("no processor connected"));
    if (!listHolds(index, links))
        return importResult(ImportCode::noDestination, QStringLiteral("the patch list holds no patch %1").arg(index));
    // The result can be ignored because listHolds has just tested the same conditions.
    updateListRow(index, preset, links);
    if (!links.write(VXCmdCodeAddr::VX_CMD_CODE_ADDR_PRESET_TRANSFER, VXCmdPayload::presetTransfer(index, stream)))
        return importResult(ImportCode::notSent, QStringLiteral("the processor link did not take patch %1").arg(index));
    VXPresetImportResult sent = importResult(ImportCode::sent);
    sent.streamBytes = int(stream.size());
    return sent;
}

// A value's bytes [at, at + count); the caller has checked that they exist.
VXByteList part(const VXByteList& value, int at, int count)
{
    return VXByteList(value.begin() + at, value.begin() + at + count);
}

VXByteList rest(const VXByteList& value, int at)
{
    // `at` may equal the size, which gives an empty list: a 0x2000400 record of two bytes takes
    // that path.
    return VXByteList(value.begin() + at, value.end());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Current form

std::optional<VXByteList> VXPresetFile::readPatchFile(const QString& path, bool* tooLarge)
{
    // Cleared first, so that after a nullopt the flag alone tells a file over the cap from one
    // that could not be read.
    if (tooLarge)
        *tooLarge = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // One byte more than the cap is asked for: 1048576 bytes back is a file that just fits,
    // 1048577 proves it is larger, and no more than that is held in memory.
    const QByteArray all = file.read(kMaxPatchFileBytes + 1);
    // A failed read also returns an empty array, so the error state is what separates it from an
    // empty file.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    if (all.size() > kMaxPatchFileBytes) {
        if (tooLarge)
            *tooLarge = true;
        return std::nullopt;
    }
    return VXByteList(all.begin(), all.end());
}

QByteArray VXPresetFile::encodePresetFileText(const VXByteList& data)
{
    // An empty result means the compression failed. It is passed on as an empty text, which
    // exportPresetToFilePath takes as a failure.
    const VXByteList compressed = VXDeviceManager::startCompressData(data);
    if (compressed.empty())
        return {};
    QByteArray json;
    // A byte needs at most three digits and a comma, and the brackets add two. The bytes 7 and 200
    // become "[7,200]", 7 characters in a reserve of 10.
    json.reserve(static_cast<qsizetype>(compressed.size() * 4 + 2));
    json.append('[');
    for (size_t i = 0; i < compressed.size(); ++i) {
        if (i > 0)
            json.append(',');
        json.append(QByteArray::number(compressed[i]));
    }
    json.append(']');
    return json.toBase64();
}

std::optional<VXByteList> VXPresetFile::decodePresetFileText(const QByteArray& fileBytes)
{
    // An empty text and a malformed one both give nullopt here, as does a stream that decompresses
    // to nothing. A caller that must tell them apart uses readPresetFileText.
    const VXPresetFileText text = readPresetFileText(fileBytes);
    if (text.kind != VXPresetFileText::Kind::compressed)
        return std::nullopt;
    VXByteList stream = VXDeviceManager::startDecompressData(text.compressed);
    if (stream.empty())
        return std::nullopt;
    return stream;
}

VXPresetFileText VXPresetFile::readPresetFileText(const QByteArray& fileBytes)
{
    using Kind = VXPresetFileText::Kind;
    // The kind starts as malformed, so every plain `return out` below reports a malformed text;
    // empty and compressed are set explicitly.
    VXPresetFileText out;
    const std::optional<QString> text = strictUtf8(fileBytes);
    if (!text)
        return out;
    if (text->isEmpty()) {
        out.kind = Kind::empty;
        return out;
    }
    // Decoding aborts at the first character outside the Base64 alphabet instead of skipping it,
    // so even a line break added at the end makes the file malformed.
    const auto decoded = QByteArray::fromBase64Encoding(text->toUtf8(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return out;
    const std::optional<QString> jsonText = strictUtf8(*decoded);
    if (!jsonText)
        return out;
    if (jsonText->isEmpty()) {
        out.kind = Kind::empty;
        return out;
    }
    const std::string utf8 = jsonText->toStdString();
    vxjson::Limits limits;
    // Base64 decodes to about three quarters of its text, so the payload of a file within the cap
    // stays below this limit.
    limits.maxBytes = static_cast<size_t>(kMaxPatchFileBytes);
    // Whatever text fits a patch file's cap fits this (about 30 MB at the most).
    limits.maxTreeBytes = 32u << 20;
    limits.maxStringBytes = 4096;
    const vxjson::Parsed parsed = vxjson::parse(utf8, limits);
    if (!parsed.ok())
        qWarning().noquote() << "patch file: the payload is refused:" << QString::fromStdString(parsed.why);
    const nlohmann::json& json = parsed.value;
    if (!parsed.ok() || !json.is_array())
        return out;
    if (json.empty()) {
        out.kind = Kind::empty;
        return out;
    }
    VXByteList compressed;
    compressed.reserve(json.size());
    for (const auto& item : json) {
        // Our files hold bytes only; anything else is not a file we wrote.
        if (!item.is_number_integer())
            return out;
        // The range is tested on 64 bits before the cast to a byte; otherwise 256 would pass as 0
        // and -1 as 255. A number written as 12.0 is a float and has already been refused.
        const auto value = item.get<int64_t>();
        if (value < 0 || value > 255)
            return out;
        compressed.push_back(static_cast<uint8_t>(value));
    }
    out.kind = Kind::compressed;
    out.compressed = std::move(compressed);
    return out;
}

bool VXPresetFile::exportPresetToFilePath(const QString& file, const VXByteList& data)
{
    const QByteArray text = encodePresetFileText(data);
    // Tested before the target is opened, so a failed compression leaves an existing file of that
    // name as it was.
    if (text.isEmpty())
        return false;
    // Written beside the target and renamed over it only when complete, so a failed or cut-short
    // write never leaves a damaged file under the name, and success means the bytes are on disk.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    if (out.write(text) != text.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

QString VXPresetFile::getSaveFileWithSavePath(const QString& folder, const QString& name)
{
    return getSaveFileWithSavePathWithExtern(folder, name, QStringLiteral("prst"));
}

QString VXPresetFile::getSaveFileWithSavePathWithExtern(const QString& folder, const QString& name, const QString& extension)
{
    QString candidate = folder + QLatin1Char('/') + name + QLatin1Char('.') + extension;
    // Counts up from 1 to the first gap: with "Lead.prst" and "Lead 2.prst" present the answer is
    // "Lead 1.prst". The name is tested, not reserved, and an export to a name taken in the
    // meantime replaces that file.
    for (qint64 n = 1; QFileInfo::exists(candidate); ++n)
        candidate = folder + QLatin1Char('/') + name + QLatin1Char(' ') + QString::number(n) + QLatin1Char('.') + extension;
    return candidate;
}

QString VXPresetImportResult::userMessage() const
{
    // A file over the size cap also carries notOldFile and so gets this warning, while a file that
    // cannot be read does not.
    if (code != Code::notOldFile && code != Code::badRecord)
        return {};
    return vxTr(QStringLiteral(
        "Wrong patch file. Please check the patch file type or make sure this file is compatible with your device."));
}

QString VXPresetImportResult::userMessageTitle() { return vxTr(QStringLiteral("Warning")); }

VXPresetImportResult VXPresetFile::importPreset(const QString& path, int index, const VXPresetLinks& links)
{
    if (!validDestination(index))
        return importResult(ImportCode::noDestination, QStringLiteral("no patch %1").arg(index));
    bool tooLarge = false;
    const std::optional<VXByteList> fileBytes = readPatchFile(path, &tooLarge);
    // Both forms share the cap, so there is no point in handing the file to the old-form import.
    if (tooLarge)
        return importResult(ImportCode::notOldFile, tooLargeDetail(path));
    std::optional<VXByteList> stream;
    if (fileBytes)
        stream = decodePresetFileText(QByteArray(reinterpret_cast<const char*>(fileBytes->data()),
            static_cast<qsizetype>(fileBytes->size())));
    // A file that could not be read also comes this way. The old-form import reads it again and
    // reports it as unreadable.
    if (!stream)
        return importOldVersionPreset(path, index, links);

    // The stream is read whole before anything changes: a stream that does not read (an invalid
    // first section or a malformed one) is not a patch and goes the way of any unreadable file.
    const VXPresetBuild build = VXModelPreset::create(*stream, index);
    if (!build.read.ok()) {
        qWarning().noquote() << "patch import: unreadable patch stream" << build.read.error;
        return importOldVersionPreset(path, index, links);
    }
    // The stream goes out with the bytes the file held; the record built from it only supplies the
    // texts of the list row.
    return sendPatch(index, *build.preset, *stream, links);
}

// ---------------------------------------------------------------------------------------------
// Old form

VXByteList VXPresetFile::getListWithOldVersionList(const VXByteList& bytes)
{
    // Old values have their highest byte first, and the converters used below are given the lowest
    // byte first.
    return VXByteList(bytes.rbegin(), bytes.rend());
}

long long VXPresetFile::getIntWithOldVersionList(const VXByteList& bytes)
{
    // Of a longer list the last eight bytes count, which are the lowest ones; an empty list reads
    // as 0. The two bytes 01 2C are handed on as 2C 01 and stand for 300.
    const int n = static_cast<int>(std::min<size_t>(bytes.size(), 8));
    if (n == 0)
        return 0;
    return CoverCharListToInt(getListWithOldVersionList(VXByteList(bytes.end() - n, bytes.end())), n);
}

double VXPresetFile::getFloatWithOldVersionList(const VXByteList& bytes)
{
    // Fewer than four bytes read as 0.0 rather than as an error, so a caller that must notice a
    // short value checks the size first. Of a longer list the last four bytes count.
    if (bytes.size() < 4)
        return 0.0;
    return coverCharListToFloat(getListWithOldVersionList(VXByteList(bytes.end() - 4, bytes.end())));
}

QString VXPresetFile::setOldPresetValue(VXModelPreset& preset, int id, const VXByteList& value,
                                       const VXPresetLinks& catalogue)
{
    // An empty text is returned for a record that was applied and also for one that is ignored,
    // such as an unknown id or an expression target out of range. After an error the patch may
    // already hold earlier changes, so the caller has to drop it.
    const int size = static_cast<int>(value.size());
    const int E = preset.presetInfo.expCount;
    const int K = preset.presetInfo.slotCount;
    // A minimum only: bytes beyond it are accepted and left unread unless the case reads to the
    // end of the value.
    auto need = [&](int bytes) {
        return size >= bytes ? QString() : QStringLiteral("record 0x%1 holds %2 bytes, needs %3").arg(id, 0, 16).arg(size).arg(bytes);
    };
    auto outside = [&](const char* what, int at) {
        return QStringLiteral("record 0x%1: %2 %3 is outside its list").arg(id, 0, 16).arg(QLatin1String(what)).arg(at);
    };
    auto int16 = [&](int at) { return static_cast<int>(getIntWithOldVersionList(part(value, at, 2))); };
    auto int32 = [&](int at) { return static_cast<int>(getIntWithOldVersionList(part(value, at, 4))); };
    auto float32 = [&](int at) { return getFloatWithOldVersionList(part(value, at, 4)); };
    // An integer that runs to the end of the value: 1 to 8 bytes.
    auto tail = [&](int at, long long& out) {
        if (size - at < 1 || size - at > 8)
            return QStringLiteral("record 0x%1: an integer of %2 bytes").arg(id, 0, 16).arg(size - at);
        out = getIntWithOldVersionList(rest(value, at));
        return QString();
    };
    // The bounds of indices taken from the file are tested here against the real list size, before
    // the write.
    auto setAt = [&](auto& list, int at, auto v, const char* what) {
        if (at < 0 || at >= list.size())
            return outside(what, at);
        list[at] = v;
        return QString();
    };

    // Each check assigns its text to `error` and goes on only if that is empty, so "not empty" is
    // the failing branch throughout.
    QString error;
    long long whole = 0;
    switch (id) {
    case 0x2500:
        if (!(error = tail(0, whole)).isEmpty())
            return error;
        // The old value goes to the first entry only; entries of further scenes are not touched by
        // this record.
        return setAt(preset.scene.patchVol, 0, static_cast<int>(whole), "scene");
    case 0x2600:
        if (!(error = tail(0, whole)).isEmpty())
            return error;
        return setAt(preset.scene.patchTempo, 0, static_cast<int>(whole), "scene");
    case 0x2700:
        if (!(error = need(2)).isEmpty())
            return error;
        preset.temp.splitNodeAddr = int16(0);
        return {};
    case 0x2800:
        if (!(error = need(2)).isEmpty())
            return error;
        preset.temp.mixerNodeAddr = int16(0);
        return {};
    case 0x3C00:
        // The two bytes must be there but their value is not used: the record's presence sets the
        // states to 1 and 2.
        if (!(error = need(2)).isEmpty())
            return error;
        if (!(error = setAt(preset.exp.expState, 0, 1, "expression state")).isEmpty())
            return error;
        return setAt(preset.exp.expState, 1, 2, "expression state");
    case 0x5100:
        if (!(error = need(2)).isEmpty())
            return error;
        preset.temp.splitNodeMode = int16(0);
        return {};
    case 0x1000600: {
        // Two bytes of index and at least one of function; the function takes whatever length is
        // left, so a 3-byte value carries it in a single byte.
        if (!(error = need(3)).isEmpty() || !(error = tail(2, whole)).isEmpty())
            return error;
        // Only stored for now. convertOldPreset translates it once all records are read, since it
        // may depend on the slot list of a 0x2000500 record.
        return setAt(kelvoFSClick, int16(0), static_cast<int>(whole), "footswitch");
    }
    case 0x1000D00:
    case 0x1000F00: {
        if (!(error = need(3)).isEmpty() || !(error = tail(2, whole)).isEmpty())
            return error;
        if (id == 0x1000D00)
            preset.temp.setInputSource(int16(0), static_cast<int>(whole), nullptr);
        else
            preset.temp.setOutputSource(int16(0), static_cast<int>(whole), nullptr);
        return {};
    }
    case 0x1001700:
    case 0x1001800:
    case 0x1001900: {
        if (!(error = need(6)).isEmpty())
            return error;
        const int i = int16(0);
        // With expCount 2 the targets 0 to 7 are taken. Others are skipped without an error, so
        // they do not stop the conversion.
        if (i < 0 || i >= 4 * E)
            return {};
        auto& list = id == 0x1001700 ? preset.exp.expTargetAlgorMin
            : id == 0x1001800        ? preset.exp.expTargetAlgorMax
                                     : preset.exp.expTargetAlgorCurve;
        return setAt(list, i, getFloatWithOldVersionList(rest(value, 2)), "expression target");
    }
    case 0x2000400:
        if (!(error = need(2)).isEmpty())
            return error;
        // The text starts after two leading bytes that are not used. The author and info records
        // have no such bytes.
        preset.presetInfo.name = getDataString(rest(value, 2));
        return {};
    case 0x2000500: {
        if (!(error = need(2)).isEmpty())
            return error;
        const int m = int16(0);
        if (m < 0)
            return QStringLiteral("record 0x%1: negative count %2").arg(id, 0, 16).arg(m);
        // The count comes first, then that many 2-byte entries: 12 slots need 26 bytes.
        if (!(error = need(2 + 2 * m)).isEmpty())
            return error;
        // Both lists are tested before either is written. The index reported is the last one the
        // record would reach.
        if (m > preset.ctrl.ctrlTargetSlot.size() || m > ctrlTargetSlot.size())
            return outside("slot", m - 1);
        for (int j = 0; j < m; ++j) {
            // The patch's own entry is cleared and the value is parked in the static list. It
            // reaches the patch only for a switch whose old function was Ctrl 1.
            preset.ctrl.ctrlTargetSlot[j] = 0;
            ctrlTargetSlot[j] = int16(2 + 2 * j);
        }
        return {};
    }
    case 0x2000800: {
        if (!(error = need(2 + 4 * 25)).isEmpty())
            return error;
        const int s = int16(0);
        // The slots lie one after another with 25 values each, so slot 2 fills entries 50 to 74
        // and the whole block has to fit.
        if (s < 0 || (s + 1) * 25 > preset.scene.effectSlotAlgroParam.size())
            return outside("slot", s);
        for (int n = 0; n < 25; ++n)
            preset.scene.effectSlotAlgroParam[s * 25 + n] = float32(2 + 4 * n);
        return {};
    }
    case 0x2000A00:
    case 0x2000B00: {
        if (!(error = need(2 + 4 * 25)).isEmpty())
            return error;
        const int c = int16(0);
        for (int n = 0; n < 25; ++n) {
            const double v = float32(2 + 4 * n);
            const bool stored = id == 0x2000A00 ? preset.setInputSourceParam(c, n, v, nullptr)
                                                : preset.setOutputSourceParam(c, n, v, nullptr);
            // A chain the setter refuses fails the record instead of losing its values silently.
            if (!stored)
                return QStringLiteral("record 0x%1: chain %2 has no source for its parameters").arg(id, 0, 16).arg(c);
        }
        return {};
    }
    case 0x2000C00:
    case 0x2000D00:
        if (!(error = need(4 * 25)).isEmpty())
            return error;
        // The value must be long enough for 25 floats, of which the first ten are stored.
        for (int n = 0; n < 10; ++n) {
            if (id == 0x2000C00)
                preset.temp.setSplitNodeParam(n, float32(4 * n), nullptr);
            else
                preset.temp.setMixNodeParam(n, float32(4 * n), nullptr);
        }
        return {};
    case 0x2000F00:
        // A short value is no error here: the complete 2-byte entries are used and the remaining
        // positions keep what they had. Five bytes set positions 0 and 1.
        for (int j = 0; j < K && 2 * j + 2 <= size; ++j) {
            if (!(error = setAt(preset.slot.seq, j, int16(2 * j), "chain position")).isEmpty())
                return error;
        }
        return {};
    case 0x2001000:
        preset.presetInfo.patchAuthorInfo = getDataString(value);
        return {};
    case 0x2001100:
        preset.presetInfo.info = getDataString(value);
        return {};
    case 0x3000000: {
        if (!(error = need(12)).isEmpty())
            return error;
        const int q = int16(0);
        if (q < 0 || q > 2)
            return {};
        // The object is at byte 2 and the parameter at byte 10; the six bytes between them are not
        // read.
        if (!(error = setAt(preset.qKnob.obj, q, int16(2), "quick knob")).isEmpty())
            return error;
        return setAt(preset.qKnob.param, q, int16(10), "quick knob");
    }
    case 0x3000100: {
        if (!(error = need(9)).isEmpty() || !(error = tail(8, whole)).isEmpty())
            return error;
        const int s = int16(0);
        // All three lists are tested before the first write, so a slot is never left with a new
        // module and an old state.
        if (s < 0 || s >= K || s >= preset.slot.mod.size() || s >= preset.slot.alg.size()
            || s >= preset.scene.effectSlotState.size())
            return outside("slot", s);
        // Byte 2 holds the module, bytes 4 to 7 the algorithm code, and the state runs from byte 8
        // to the end, hence the minimum of nine bytes.
        preset.slot.mod[s] = int16(2);
        preset.slot.alg[s] = int32(4);
        preset.scene.effectSlotState[s] = static_cast<int>(whole);
        return {};
    }
    case 0x3000200: {
        if (!(error = need(12)).isEmpty())
            return error;
        const int i = int16(0);
        if (i < 0 || i >= 4 * E)
            return {};
        if (i >= preset.exp.expTargetAlgorObjectList.size() || i >= preset.exp.expTargetAlgorEffectNum.size())
            return outside("expression target", i);
        const int category = int16(4);
        const int code = int32(6);
        const int parameterId = int16(10);
        preset.exp.expTargetAlgorObjectList[i] = int16(2);
        preset.exp.expTargetAlgorEffectNum[i] = parameterId;
        // For these targets the file's parameter id is only a key: the patch stores the knob's
        // position in the model, looked up by category, code and id. Without a lookup function or
        // a match the position becomes 0.
        if (i <= 11) {
            const std::optional<int> position
                = catalogue.knobIndexWithId ? catalogue.knobIndexWithId(category, code, parameterId) : std::nullopt;
            preset.exp.expTargetAlgorEffectNum[i] = position ? *position : 0;
        }
        return {};
    }
    default:
        // An unknown id is passed over, so a record this code does not handle does not block the
        // rest of the file.
        return {};
    }
}

VXOldPresetConversion VXPresetFile::convertOldPreset(const VXByteList& file, const VXPresetLinks& links)
{
    VXOldPresetConversion result;
    // Only a file that passes the old-file test is converted; anything else would become a
    // default patch over the destination.
    if (VXModelPreset::checkOldPresetBytes(file) == -1 || file.size() < kOldHeaderSize) {
        result.error = QStringLiteral("not an old patch file");
        return result;
    }

    auto preset = std::make_shared<VXModelPreset>();
    VXModelPresetInfo& info = preset->presetInfo;
    // The counts are set before initSubData, and the index limits of the records follow from them:
    // 12 slots give 0 to 11, two expressions give targets 0 to 7.
    info.fsCount = 3;
    info.fsCombCount = 2;
    info.slotCount = 12;
    info.expCount = 2;
    info.ctrlCount = 3;
    info.sceneCount = 3;
    info.layoutByte6 = 1;
    info.expPedalCount = 1;
    preset->initSubData();
    const int K = info.slotCount;
    // Without this reset, a file lacking a footswitch or slot-list record would inherit the values
    // of the file converted before it.
    kelvoFSClick = QList<int>(3, -1);
    ctrlTargetSlot = QList<int>(K, 0);

    // The record list of the older editor's files: a record is read only when its two length
    // bytes, its n bytes and two more bytes are there, so the file's last two bytes never start
    // or end one. A negative length, a record that runs into those last two bytes, or fewer than
    // two bytes left end the list; the patch is converted with what was read. Files written by
    // the older editor rely on this.
    const VXByteList records(file.begin() + kOldHeaderSize, file.end());
    // The size test above keeps the start of this list inside the file; a file that ends right
    // after the header gives no records at all.
    const int total = static_cast<int>(records.size());
    int p = 0;
    for (int record = 0; total - p >= 2; ++record) {
        // The length counts the 4-byte id and the value, but not its own two bytes. With n = 6 the
        // value has 2 bytes, the record takes 8, and 10 must be left; if exactly 10 are, the next
        // round finds only the last two bytes and stops.
        const int n = static_cast<int>(getIntWithOldVersionList(part(records, p, 2)));
        if (n < 0 || total - p < n + 4)
            break;
        // A zero length closes the record list.
        if (n == 0)
            break;
        QString error;
        if (n < 4) {
            error = QStringLiteral("record at byte %1 is %2 bytes, shorter than its id").arg(p + kOldHeaderSize).arg(n);
        } else {
            const int id = static_cast<int>(getIntWithOldVersionList(part(records, p + 2, 4)));
            // A length of 4 is an id with an empty value. Whether that is enough is decided by the
            // case for the id.
            error = setOldPresetValue(*preset, id, part(records, p + 6, n - 4), links);
        }
        // Unlike a list that breaks off, a record that cannot be applied discards the whole patch:
        // `preset` stays null, and the record's number tells the import which error to report.
        if (!error.isEmpty()) {
            result.error = error;
            result.badRecord = record;
            return result;
        }
        p += 2 + n;
    }

    // Old footswitches switched one slot, acted as ctrl switch 1, or had a function of their own;
    // the first two become the ctrl switch of the same number.
    const int firstSlotSwitch = fsCode("A1 On/Off");
    const int lastSlotSwitch = fsCode("B6 On/Off");
    const int ctrl1 = fsCode("Ctrl 1");
    const int tapTempo = fsCode("Tap Tempo");
    const int exp12 = fsCode("EXP 1/2");
    const int ctrlCodes[3] = { ctrl1, fsCode("Ctrl 2"), fsCode("Ctrl 3") };
    // Done after the record loop so that the switch functions and the slot list may come in either
    // order in the file.
    for (int i = 0; i < 3; ++i) {
        const int f = kelvoFSClick[i];
        const int ctrlCode = ctrlCodes[i];
        if (f >= firstSlotSwitch && f <= lastSlotSwitch) {
            preset->fs.click[i] = ctrlCode;
            // The target list has one row of K entries per ctrl switch. The old function code
            // serves directly as the slot number, which relies on the slot functions having the
            // codes 0 to 11 in slot order: switch index 1 with code 4 sets entry 16.
            preset->ctrl.ctrlTargetSlot[i * K + f] = 1;
        } else if (f == ctrl1) {
            // The switch takes the ctrl number of its own position, not Ctrl 1, and gets a copy of
            // the parked slot list as its row: index 2 becomes Ctrl 3 and fills entries 24 to 35.
            preset->fs.click[i] = ctrlCode;
            for (int j = 0; j < K; ++j)
                preset->ctrl.ctrlTargetSlot[i * K + j] = ctrlTargetSlot[j];
        } else {
            // Tap tempo and the expression toggle carry over; any other function leaves the switch
            // with none.
            preset->fs.click[i] = f == tapTempo ? tapTempo : f == exp12 ? exp12 : -1;
        }
    }
    // Set only here, so a non-null patch means that the header test, the records and the
    // footswitches all went through.
    result.preset = preset;
    return result;
}

VXPresetImportResult VXPresetFile::importOldVersionPreset(const QString& path, int index, const VXPresetLinks& links)
{
    // Repeated from importPreset because this function can also be called directly.
    if (!validDestination(index))
        return importResult(ImportCode::noDestination, QStringLiteral("no patch %1").arg(index));
    bool tooLarge = false;
    const std::optional<VXByteList> file = readPatchFile(path, &tooLarge);
    if (tooLarge)
        return importResult(ImportCode::notOldFile, tooLargeDetail(path));
    if (!file)
        return importResult(ImportCode::unreadable, QStringLiteral("cannot read ") + path);
    const VXOldPresetConversion conversion = convertOldPreset(*file, links);
    // A record number of 0 or more means that the file passed the header test and failed later; -1
    // means it is no old patch file.
    if (!conversion.preset) {
        const QString detail = path + QStringLiteral(": ") + conversion.error;
        return conversion.badRecord >= 0 ? importResult(ImportCode::badRecord, detail, conversion.badRecord)
                                         : importResult(ImportCode::notOldFile, detail);
    }
    // Unlike the current form, the file holds no section stream to pass on, so the stream is
    // written from the converted record.
    const VXByteList stream = conversion.preset->getStreamBytes();
    if (stream.empty())
        return importResult(ImportCode::notSent, QStringLiteral("the converted patch could not be written as a stream"));
    return sendPatch(index, *conversion.preset, stream, links);
}

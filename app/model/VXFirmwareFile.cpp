/*
 * Judges from raw bytes whether a firmware file is whole and made for a given processor.
 * checkFile() loads the file through read() and passes the bytes to check(), which tests the
 * contents before the model. Each function that reads the header first makes sure all 96 bytes are
 * there, because the fixed offsets are then used without further bounds checks.
 */
#include "model/VXFirmwareFile.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace {

const char* modelCode(VXDeviceModel model)
{
    switch (model) {
    case VXDeviceModel::qx720: return "QX720";
    case VXDeviceModel::qx510: return "QX510";
    case VXDeviceModel::qx640: return "QX640";
    case VXDeviceModel::none: break;
    }
    return nullptr;
}

// Plain char may be signed; without the cast a byte such as 0xF0 would sign-extend and spoil the
// assembled length.
uint8_t at(const QByteArray& bytes, int i) { return static_cast<uint8_t>(bytes[i]); }

} // namespace

bool VXFirmwareFile::isForModel(const QByteArray& bytes, VXDeviceModel model)
{
    const char* code = modelCode(model);
    // A file shorter than the header has no version bytes to show (byte 33) and cannot be one.
    if (code == nullptr || bytes.size() < kHeaderBytes)
        return false;
    return std::memcmp(bytes.constData() + 16, code, 5) == 0;
}

bool VXFirmwareFile::isIntact(const QByteArray& bytes)
{
    if (bytes.size() < kHeaderBytes || std::memcmp(bytes.constData(), "FRMW", 4) != 0)
        return false;
    // Little-endian length: bytes 00 10 00 00 give 4096. In 64 bits, adding 48 cannot wrap even
    // for 0xFFFFFFFF.
    const quint64 payload = quint64(at(bytes, 4)) | quint64(at(bytes, 5)) << 8 | quint64(at(bytes, 6)) << 16
                            | quint64(at(bytes, 7)) << 24;
    if (quint64(bytes.size()) < 48 + payload)
        return false;
    // Wraps at 256: 0xFF + 0x02 leaves 0x01.
    uint8_t sum = 0;
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData()) + 48;
    for (quint64 i = 0; i < payload; ++i)
        sum = static_cast<uint8_t>(sum + p[i]);
    return sum == at(bytes, 14);
}

VXFirmwareFile::Verdict VXFirmwareFile::check(const QByteArray& bytes, VXDeviceModel model)
{
    if (!isIntact(bytes))
        return Verdict::damaged;
    return isForModel(bytes, model) ? Verdict::ok : Verdict::otherModel;
}

std::optional<QByteArray> VXFirmwareFile::read(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The extra byte tells a file of exactly the cap, which is accepted, from a longer one.
    QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (bytes.size() > kMaxFileBytes)
        return std::nullopt;
    return bytes;
}

VXFirmwareFile::Verdict VXFirmwareFile::checkFile(const QString& path, VXDeviceModel model)
{
    const auto bytes = read(path);
    return bytes ? check(*bytes, model) : Verdict::unreadable;
}

QString VXFirmwareFile::versionText(const QByteArray& bytes)
{
    if (bytes.size() < kHeaderBytes)
        return {};
    return QStringLiteral("V %1.%2.%3").arg(at(bytes, 11)).arg(at(bytes, 10)).arg(at(bytes, 33));
}

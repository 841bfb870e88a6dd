/*
 * Answers feature questions by comparing a firmware text with thresholds picked by model. The
 * milestone rules go through newerThan, which strips the letters and asks for a strictly newer
 * version; getAlgPath and canUseToneCatch hand the text over as it came, against thresholds that
 * carry the "V", and accept an equal version. currentFWIsRenameToneCatch reads its answer from the
 * path getAlgPath picks, so the two agree.
 */
#include "model/VXCompatible.h"

#include "res/vx_functions.h"

#include <QRegularExpression>
#include <QtDebug>

namespace {

// Drops these letters wherever they stand, so "V1.0.4B" becomes "1.0.4", the form of the newerThan
// thresholds.
QString withoutVB(QString v)
{
    v.remove(QLatin1Char('V'));
    v.remove(QLatin1Char('B'));
    return v;
}

bool isKnownModel(VXDeviceModel model) { return model != VXDeviceModel::none; }

// Shared shape of the milestone rules: false only when a known model's firmware is not newer than
// its threshold.
bool newerThan(VXDeviceModel model, const QString& firmwareVersion, const char* t510, const char* t640,
               const char* t720)
{
    const char* threshold = nullptr;
    switch (model) {
    case VXDeviceModel::qx510:
        threshold = t510;
        break;
    case VXDeviceModel::qx640:
        threshold = t640;
        break;
    case VXDeviceModel::qx720:
        threshold = t720;
        break;
    case VXDeviceModel::none:
        break;
    }
    // Without a model there is no threshold to miss, so the milestone rules answer true.
    if (!isKnownModel(model) || !threshold)
        return true;
    return compareVersion(withoutVB(firmwareVersion), QString::fromLatin1(threshold)) == 1;
}

} // namespace

QString getAlgPath(VXDeviceModel model, const QString& v)
{
    const bool startsWithV = v.startsWith(QLatin1Char('V'));
    qDebug() << "firmware version" << v << "starts with V:" << startsWithV;
    // A text such as "1.0.0" ends here, whatever the model.
    if (!startsWithV)
        return QString::fromLatin1(kAlgDataPath107);
    QString lower;
    QString upper;
    switch (model) {
    case VXDeviceModel::qx720:
        lower = QStringLiteral("V1.3.0");
        upper = QStringLiteral("V1.4.0");
        break;
    case VXDeviceModel::qx640:
        lower = QStringLiteral("V1.1.0");
        upper = QStringLiteral("V1.2.0");
        break;
    case VXDeviceModel::qx510:
    case VXDeviceModel::none:
        lower = QStringLiteral("V2.2.0");
        upper = QStringLiteral("V2.3.0");
        break;
    }
    // The lower bound is inside and the upper one outside: on a QX-720 "V1.3.0" gets the 1.0.6
    // catalogue, while "V1.2.9" and "V1.4.0" get 1.0.7.
    const bool inWindow = compareVersion(v, lower) >= 0 && compareVersion(v, upper) < 0;
    return QString::fromLatin1(inWindow ? kAlgDataPath106 : kAlgDataPath107);
}

bool currentFWIsRenameToneCatch(VXDeviceModel model, const QString& firmwareVersion)
{
    // Takes the version from the asset's file name, so renaming the asset changes the answer.
    static const QRegularExpression pattern(QStringLiteral("v(\\d+\\.\\d+\\.\\d+)"));
    const auto match = pattern.match(getAlgPath(model, firmwareVersion));
    return match.hasMatch() && match.captured(1) == QLatin1String("1.0.7");
}

bool isAfterTime1(VXDeviceModel model, const QString& firmwareVersion)
{
    return newerThan(model, firmwareVersion, "2.0.1", "1.0.2", "1.0.4");
}

bool isQX510AndAfterTime1OrNotQx510(VXDeviceModel model, const QString& firmwareVersion)
{
    return model == VXDeviceModel::qx510 ? isAfterTime1(model, firmwareVersion) : true;
}

bool canUseToneCatch(VXDeviceModel model, const QString& firmwareVersion)
{
    // A "B" anywhere in the text passes before a threshold is looked at.
    if (firmwareVersion.contains(QLatin1Char('B')))
        return true;
    QString threshold;
    switch (model) {
    case VXDeviceModel::qx720:
        threshold = QStringLiteral("V1.1.1");
        break;
    case VXDeviceModel::qx640:
        threshold = QStringLiteral("V1.1.0");
        break;
    case VXDeviceModel::qx510:
    case VXDeviceModel::none:
        threshold = QStringLiteral("V2.0.1");
        break;
    }
    return compareVersion(firmwareVersion, threshold) >= 0;
}

bool canUseCommunityAlg(VXDeviceModel model, const QString& firmwareVersion)
{
    return newerThan(model, firmwareVersion, "2.3.1", "1.2.0", "1.2.1");
}

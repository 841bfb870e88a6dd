#include "res/VXBuildSettings.h"

#include "vx_build_settings_values.h"

QString VXBuildSettings::supportEmail() { return QString::fromUtf8(VX_BUILD_SUPPORT_EMAIL); }
QString VXBuildSettings::supportEmailZh() { return QString::fromUtf8(VX_BUILD_SUPPORT_EMAIL_ZH); }
QString VXBuildSettings::copyrightLine() { return QString::fromUtf8(VX_BUILD_COPYRIGHT_LINE); }
QString VXBuildSettings::copyrightLineZh() { return QString::fromUtf8(VX_BUILD_COPYRIGHT_LINE_ZH); }
QString VXBuildSettings::makerWebBase() { return QString::fromUtf8(VX_BUILD_MAKER_WEB_BASE); }
QString VXBuildSettings::CommunityApiBase() { return QString::fromUtf8(VX_BUILD_COMMUNITY_API_BASE); }
QString VXBuildSettings::CommunityWebBase() { return QString::fromUtf8(VX_BUILD_COMMUNITY_WEB_BASE); }

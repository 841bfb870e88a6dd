/*
 * Reads and writes one style, for community patch entries and for the patch catalogue alike. A key
 * that fails to read fails the whole style, and a catalogue holding that style fails with it.
 */
#include "model/cloud/VXModelStyle.h"

#include "model/cloud/vx_json_fields.h"

using namespace vxjson;

std::optional<VXModelStyle> VXModelStyle::fromJson(const ojson& json, QString* error)
{
    return guarded<VXModelStyle>(
        [&] {
            requireObject(json, "style");
            VXModelStyle s;
            s.id = requiredInt(json, "id");
            s.zh_name = requiredText(json, "zh_name");
            s.en_name = requiredText(json, "en_name");
            s.displayedName = requiredText(json, "displayedName");
            return s;
        },
        error);
}

ojson VXModelStyle::toJson() const
{
    ojson j = ojson::object();
    j["id"] = id;
    j["zh_name"] = text(zh_name);
    j["en_name"] = text(en_name);
    j["displayedName"] = text(displayedName);
    return j;
}

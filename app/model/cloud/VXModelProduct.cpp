/*
 * Reads and writes the product object of a community patch entry. The record is returned only
 * after its last key has read, so a failure gives an empty optional, and toJson writes the same
 * keys in the same order.
 */
#include "model/cloud/VXModelProduct.h"

#include "model/cloud/vx_json_fields.h"

using namespace vxjson;

std::optional<VXModelProduct> VXModelProduct::fromJson(const ojson& json, QString* error)
{
    return guarded<VXModelProduct>(
        [&] {
            requireObject(json, "product_id");
            VXModelProduct p;
            p.product_id = requiredInt(json, "product_id");
            p.name = requiredText(json, "name");
            p.cover = requiredText(json, "cover");
            p.font_color = requiredText(json, "font_color");
            return p;
        },
        error);
}

ojson VXModelProduct::toJson() const
{
    ojson j = ojson::object();
    j["product_id"] = product_id;
    j["name"] = text(name);
    j["cover"] = text(cover);
    j["font_color"] = text(font_color);
    return j;
}

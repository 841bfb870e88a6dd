/*
 * Reads the patch catalogue from ordered JSON into typed records and writes it back under the same
 * keys. VXModelFilter::fromJson first checks for an object, then hands its lists to readEntries,
 * which applies the element type's own fromJson; toJson goes the opposite way through
 * writeEntries. Each reader fills a local record inside guarded and returns it as the last step,
 * so a failed read gives an empty optional and no half-filled record. The records share no state.
 */
#include "model/cloud/VXModelFilter.h"

#include "model/cloud/vx_json_fields.h"

using namespace vxjson;

namespace {

// The key serves twice: to find the list and to name it to recordsOrNull. A null element becomes
// an empty optional instead of being dropped, so [null, {...}] gives two entries, the first empty.
// T needs a static fromJson taking the JSON and an error pointer, because its address is passed
// on.
template <typename T>
std::vector<std::optional<T>> readEntries(const ojson& json, const char* key)
{
    return recordsOrNull<T>(requiredList(json, key), key, &T::fromJson);
}

// The lambda takes a plain record, so it is writeList that has to deal with the empty optionals.
template <typename T>
ojson writeEntries(const std::vector<std::optional<T>>& entries)
{
    return writeList(entries, [](const T& e) { return e.toJson(); });
}

} // namespace

std::optional<VXModelFilterProduct> VXModelFilterProduct::fromJson(const ojson& json, QString* error)
{
    return guarded<VXModelFilterProduct>(
        [&] {
            requireObject(json, "product");
            VXModelFilterProduct p;
            p.product_id = requiredInt(json, "product_id");
            p.name = requiredText(json, "name");
            p.cover = requiredText(json, "cover");
            p.prest_bind_product_id = requiredText(json, "prest_bind_product_id");
            p.language = requiredInt(json, "language");
            p.type = requiredText(json, "type");
            p.product_type_id = requiredInt(json, "product_type_id");
            // Only the list itself is checked here; its elements stay raw JSON, and toJson puts
            // them back as they came.
            p.iterationList = requiredList(json, "iterationList");
            p.product_color = requiredText(json, "product_color");
            return p;
        },
        error);
}

ojson VXModelFilterProduct::toJson() const
{
    // An ordered_json object keeps keys in the order they are first assigned, so the order of
    // these lines is the key order of the output.
    ojson j = ojson::object();
    j["product_id"] = product_id;
    j["name"] = text(name);
    j["cover"] = text(cover);
    j["prest_bind_product_id"] = text(prest_bind_product_id);
    j["language"] = language;
    j["type"] = text(type);
    j["product_type_id"] = product_type_id;
    j["iterationList"] = iterationList;
    j["product_color"] = text(product_color);
    return j;
}

std::optional<VXModelFilterMusical> VXModelFilterMusical::fromJson(const ojson& json, QString* error)
{
    return guarded<VXModelFilterMusical>(
        [&] {
            requireObject(json, "instrument");
            VXModelFilterMusical m;
            m.id = requiredInt(json, "id");
            m.name = requiredText(json, "name");
            m.en_name = requiredText(json, "en_name");
            m.color = requiredList(json, "color");
            m.icon = requiredText(json, "icon");
            return m;
        },
        error);
}

ojson VXModelFilterMusical::toJson() const
{
    ojson j = ojson::object();
    j["id"] = id;
    j["name"] = text(name);
    j["en_name"] = text(en_name);
    j["color"] = color;
    j["icon"] = text(icon);
    return j;
}

std::optional<VXModelFilterTag> VXModelFilterTag::fromJson(const ojson& json, QString* error)
{
    return guarded<VXModelFilterTag>(
        [&] {
            requireObject(json, "tag");
            VXModelFilterTag t;
            t.id = requiredInt(json, "id");
            t.name = requiredText(json, "name");
            t.isCheck = requiredBool(json, "isCheck");
            return t;
        },
        error);
}

ojson VXModelFilterTag::toJson() const
{
    ojson j = ojson::object();
    j["id"] = id;
    j["name"] = text(name);
    j["isCheck"] = isCheck;
    return j;
}

std::optional<VXModelFilterSort> VXModelFilterSort::fromJson(const ojson& json, QString* error)
{
    return guarded<VXModelFilterSort>(
        [&] {
            requireObject(json, "sort");
            VXModelFilterSort s;
            s.name = requiredText(json, "name");
            s.value = requiredText(json, "value");
            return s;
        },
        error);
}

ojson VXModelFilterSort::toJson() const
{
    ojson j = ojson::object();
    j["name"] = text(name);
    j["value"] = text(value);
    return j;
}

std::optional<VXModelFilter> VXModelFilter::fromJson(const ojson& json, QString* error)
{
    return guarded<VXModelFilter>(
        [&] {
            requireObject(json, "catalogue");
            VXModelFilter f;
            f.proList = readEntries<VXModelFilterProduct>(json, "proList");
            f.musicals = readEntries<VXModelFilterMusical>(json, "musicals");
            // The style type is an alias of VXModelStyle, so a change to that reader also changes
            // what the catalogue accepts.
            f.styles = readEntries<VXModelFilterStyle>(json, "styles");
            f.tags = readEntries<VXModelFilterTag>(json, "tags");
            f.sort = readEntries<VXModelFilterSort>(json, "sort");
            return f;
        },
        error);
}

ojson VXModelFilter::toJson() const
{
    ojson j = ojson::object();
    j["proList"] = writeEntries(proList);
    j["musicals"] = writeEntries(musicals);
    j["styles"] = writeEntries(styles);
    j["tags"] = writeEntries(tags);
    j["sort"] = writeEntries(sort);
    return j;
}

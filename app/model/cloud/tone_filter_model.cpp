/*
 * Reads the whole sound-clone catalogue reply and writes it back, as a JSON object through toMap
 * or as text through toJson. ToneFilterModel::fromMap checks the envelope and passes its data
 * object to Data::fromMap, which reads each list with readAll and the element type's own fromMap.
 * A failure at any depth fails the whole catalogue. When isAll is set, the "All" entries are added
 * after the data has been read, so they are part of the model and are written out like received
 * ones.
 */
#include "model/cloud/tone_filter_model.h"

#include "model/cloud/vx_json_fields.h"

using namespace vxjson;

namespace ToneFilter {

namespace {

// Takes the address of T::fromMap, so an element type must keep that name and the signature of
// JSON plus error pointer. The result holds plain records, which leaves no place for a null
// element.
template <typename T>
std::vector<T> readAll(const ojson& json, const char* key)
{
    return records<T>(requiredList(json, key), key, &T::fromMap);
}

// Counterpart of readAll: an empty vector is still written under its key, which matters because
// readAll requires the list to be there.
template <typename T>
ojson writeAll(const std::vector<T>& entries)
{
    return writeList(entries, [](const T& e) { return e.toMap(); });
}

} // namespace

std::optional<Category> Category::fromMap(const ojson& json, QString* error)
{
    return guarded<Category>(
        [&] {
            requireObject(json, "category");
            Category c;
            c.id = requiredInt(json, "id");
            c.zh_name = requiredText(json, "zh_name");
            c.en_name = requiredText(json, "en_name");
            c.font_color = requiredText(json, "font_color");
            c.light_bg_color = requiredText(json, "light_bg_color");
            c.dark_bg_color = requiredText(json, "dark_bg_color");
            // The icon and the two time stamps may be absent and then become empty texts. The
            // other keys are required, so one missing color fails the category and the catalogue
            // with it.
            c.icon = textOr(json, "icon", QString());
            c.status = requiredInt(json, "status");
            c.created_at = textOr(json, "created_at", QString());
            c.updated_at = textOr(json, "updated_at", QString());
            return c;
        },
        error);
}

ojson Category::toMap() const
{
    // Writes every key whatever was received, so a category read without an icon is written with
    // an "icon" key. The keys appear in the order of these assignments.
    ojson j = ojson::object();
    j["id"] = id;
    j["zh_name"] = text(zh_name);
    j["en_name"] = text(en_name);
    j["font_color"] = text(font_color);
    j["light_bg_color"] = text(light_bg_color);
    j["dark_bg_color"] = text(dark_bg_color);
    j["icon"] = text(icon);
    j["status"] = status;
    j["created_at"] = text(created_at);
    j["updated_at"] = text(updated_at);
    return j;
}

std::optional<Product> Product::fromMap(const ojson& json, QString* error)
{
    return guarded<Product>(
        [&] {
            requireObject(json, "product");
            Product p;
            p.id = requiredInt(json, "id");
            p.product_type_id = requiredInt(json, "product_type_id");
            p.product_id = requiredInt(json, "product_id");
            p.product_type_zh_name = requiredText(json, "product_type_zh_name");
            p.product_type_en_name = requiredText(json, "product_type_en_name");
            p.product_name = requiredText(json, "product_name");
            p.product_cover = requiredText(json, "product_cover");
            p.compatible_products = requiredText(json, "compatible_products");
            p.status = requiredInt(json, "status");
            // Held as raw JSON values rather than texts, so a value that is not a text does not
            // fail the product, and toMap can return it with its type intact.
            p.created_at = anyValue(json, "created_at");
            p.updated_at = anyValue(json, "updated_at");
            return p;
        },
        error);
}

ojson Product::toMap() const
{
    ojson j = ojson::object();
    j["id"] = id;
    j["product_type_id"] = product_type_id;
    j["product_id"] = product_id;
    j["product_type_zh_name"] = text(product_type_zh_name);
    j["product_type_en_name"] = text(product_type_en_name);
    j["product_name"] = text(product_name);
    j["product_cover"] = text(product_cover);
    j["compatible_products"] = text(compatible_products);
    j["status"] = status;
    j["created_at"] = created_at;
    j["updated_at"] = updated_at;
    return j;
}

std::optional<MusicalInstrument> MusicalInstrument::fromMap(const ojson& json, QString* error)
{
    return guarded<MusicalInstrument>(
        [&] {
            requireObject(json, "instrument");
            MusicalInstrument m;
            m.id = requiredInt(json, "id");
            m.name = requiredText(json, "name");
            m.en_name = requiredText(json, "en_name");
            // Two checks in a row: the value must be a list, and its elements must read as texts.
            // The patch catalogue's instrument stops at the first and keeps raw JSON.
            m.color = textList(requiredList(json, "color"), "color");
            m.icon = requiredText(json, "icon");
            return m;
        },
        error);
}

ojson MusicalInstrument::toMap() const
{
    ojson j = ojson::object();
    j["id"] = id;
    j["name"] = text(name);
    j["en_name"] = text(en_name);
    j["color"] = texts(color);
    j["icon"] = text(icon);
    return j;
}

std::optional<Sort> Sort::fromMap(const ojson& json, QString* error)
{
    return guarded<Sort>(
        [&] {
            requireObject(json, "sort");
            Sort s;
            s.name = requiredText(json, "name");
            s.value = requiredText(json, "value");
            return s;
        },
        error);
}

ojson Sort::toMap() const
{
    ojson j = ojson::object();
    j["name"] = text(name);
    j["value"] = text(value);
    return j;
}

std::optional<Tag> Tag::fromMap(const ojson& json, QString* error)
{
    return guarded<Tag>(
        [&] {
            requireObject(json, "tag");
            Tag t;
            t.id = requiredInt(json, "id");
            t.name = requiredText(json, "name");
            return t;
        },
        error);
}

ojson Tag::toMap() const
{
    ojson j = ojson::object();
    j["id"] = id;
    j["name"] = text(name);
    return j;
}

std::optional<Data> Data::fromMap(const ojson& json, QString* error)
{
    return guarded<Data>(
        [&] {
            requireObject(json, "data");
            Data d;
            d.categories = readAll<Category>(json, "categories");
            // Styles use the Category record, so a change to its required keys applies to both
            // lists.
            d.styles = readAll<Category>(json, "styles");
            d.products = readAll<Product>(json, "products");
            d.musicalInstruments = readAll<MusicalInstrument>(json, "musicalInstruments");
            d.sort = readAll<Sort>(json, "sort");
            d.tags = readAll<Tag>(json, "tags");
            return d;
        },
        error);
}

ojson Data::toMap() const
{
    ojson j = ojson::object();
    j["categories"] = writeAll(categories);
    j["styles"] = writeAll(styles);
    j["products"] = writeAll(products);
    j["musicalInstruments"] = writeAll(musicalInstruments);
    j["sort"] = writeAll(sort);
    j["tags"] = writeAll(tags);
    return j;
}

// Each toJson dumps its toMap result without an indent, which gives compact text on one line. Keys
// are therefore added or renamed in toMap alone.
std::string Category::toJson() const { return toMap().dump(); }
std::string Product::toJson() const { return toMap().dump(); }
std::string MusicalInstrument::toJson() const { return toMap().dump(); }
std::string Sort::toJson() const { return toMap().dump(); }
std::string Tag::toJson() const { return toMap().dump(); }
std::string Data::toJson() const { return toMap().dump(); }

} // namespace ToneFilter

// Here the error pointer comes third, after isAll. A pointer given as the second argument would
// convert to bool and set isAll, leaving error null.
std::optional<ToneFilterModel> ToneFilterModel::fromMap(const ojson& json, bool isAll, QString* error)
{
    return guarded<ToneFilterModel>(
        [&] {
            requireObject(json, "catalogue");
            ToneFilterModel m;
            m.code = requiredInt(json, "code");
            m.state = requiredText(json, "state");
            m.msg = requiredText(json, "msg");
            // The pointer must be tested before it is dereferenced for nested; fail leaves the
            // lambda, so the line after it never sees null.
            const ojson* data = find(json, "data");
            if (!data)
                fail("data", "missing");
            m.data = nested<ToneFilter::Data>(&ToneFilter::Data::fromMap, *data, "data");
            // Runs after the lists have been read, so the added entries never pass through fromMap
            // and need not meet its rules. Products, sort options and tags get no such entry.
            if (isAll) {
                // Only the names are set; the id stays 0 by default, the status too, and the
                // colors stay empty.
                ToneFilter::Category all;
                all.zh_name = all.en_name = QStringLiteral("All");
                // Inserting at the front moves each received entry up by one: three categories
                // become four, with the first received one at index 1. An empty list ends up
                // holding just "All". Existing entries are not looked at.
                m.data.categories.insert(m.data.categories.begin(), all);
                m.data.styles.insert(m.data.styles.begin(), all);
                ToneFilter::MusicalInstrument allInstruments;
                allInstruments.name = allInstruments.en_name = QStringLiteral("All");
                m.data.musicalInstruments.insert(m.data.musicalInstruments.begin(), allInstruments);
            }
            return m;
        },
        error);
}

ojson ToneFilterModel::toMap() const
{
    ojson j = ojson::object();
    j["code"] = code;
    j["state"] = text(state);
    j["msg"] = text(msg);
    // Includes any "All" entries added on reading. To read this output back without adding another
    // set, pass isAll as false.
    j["data"] = data.toMap();
    return j;
}

std::string ToneFilterModel::toJson() const { return toMap().dump(); }

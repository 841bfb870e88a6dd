// The sound-clone catalogue: the whole reply of the catalogue request, with its categories,
// styles, products, instruments, sort options and tags. Every key of the envelope and every list
// is required, and every element must be an object that reads.
//
// Read with isAll (the default), "All" entries (id 0) lead the categories, the styles and the
// instruments, for the filter bars; the upload form reads without them.
#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ToneFilter {

// A category or a style.
struct Category {
    int64_t id = 0;
    QString zh_name;
    QString en_name;
    QString font_color;
    QString light_bg_color;
    QString dark_bg_color;
    QString icon;
    int64_t status = 0;
    QString created_at;
    QString updated_at;

    static std::optional<Category> fromMap(const nlohmann::ordered_json& json, QString* error = nullptr);
    nlohmann::ordered_json toMap() const;
    std::string toJson() const;
    bool operator==(const Category&) const = default;
};

struct Product {
    int64_t id = 0;
    int64_t product_type_id = 0;
    int64_t product_id = 0;
    QString product_type_zh_name;
    QString product_type_en_name;
    QString product_name;
    QString product_cover;
    QString compatible_products;
    int64_t status = 0;
    nlohmann::ordered_json created_at; // kept as received
    nlohmann::ordered_json updated_at;

    static std::optional<Product> fromMap(const nlohmann::ordered_json& json, QString* error = nullptr);
    nlohmann::ordered_json toMap() const;
    std::string toJson() const;
    bool operator==(const Product&) const = default;
};

struct MusicalInstrument {
    int64_t id = 0;
    QString name; // the Chinese name
    QString en_name;
    QStringList color;
    QString icon;

    static std::optional<MusicalInstrument> fromMap(const nlohmann::ordered_json& json, QString* error = nullptr);
    nlohmann::ordered_json toMap() const;
    std::string toJson() const;
    bool operator==(const MusicalInstrument&) const = default;
};

struct Sort {
    QString name;
    QString value;

    static std::optional<Sort> fromMap(const nlohmann::ordered_json& json, QString* error = nullptr);
    nlohmann::ordered_json toMap() const;
    std::string toJson() const;
    bool operator==(const Sort&) const = default;
};

struct Tag {
    int64_t id = 0;
    QString name;

    static std::optional<Tag> fromMap(const nlohmann::ordered_json& json, QString* error = nullptr);
    nlohmann::ordered_json toMap() const;
    std::string toJson() const;
    bool operator==(const Tag&) const = default;
};

struct Data {
    std::vector<Category> categories;
    std::vector<Category> styles;
    std::vector<Product> products;
    std::vector<MusicalInstrument> musicalInstruments;
    std::vector<Sort> sort;
    std::vector<Tag> tags;

    static std::optional<Data> fromMap(const nlohmann::ordered_json& json, QString* error = nullptr);
    // "categories", "styles", "products", "musicalInstruments", "sort", "tags".
    nlohmann::ordered_json toMap() const;
    std::string toJson() const;
    bool operator==(const Data&) const = default;
};

} // namespace ToneFilter

struct ToneFilterModel {
    int64_t code = 0;
    QString state;
    QString msg;
    ToneFilter::Data data;

    static std::optional<ToneFilterModel> fromMap(const nlohmann::ordered_json& json, bool isAll = true,
                                                  QString* error = nullptr);
    nlohmann::ordered_json toMap() const;
    std::string toJson() const;
    bool operator==(const ToneFilterModel&) const = default;
};

// The patch catalogue: the "data" object of the catalogue reply, with the instruments, styles,
// products, tags and sort options of the patch lists. Five required lists; an element is either
// null or an object its record reads, and one element that fails fails the catalogue.
#pragma once

#include "model/cloud/VXModelStyle.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <vector>

struct VXModelFilterProduct {
    int64_t product_id = 0;
    QString name;
    QString cover;
    QString prest_bind_product_id;
    int64_t language = 0;
    QString type;
    int64_t product_type_id = 0;
    nlohmann::ordered_json iterationList = nlohmann::ordered_json::array(); // a list, kept as received
    QString product_color;

    static std::optional<VXModelFilterProduct> fromJson(const nlohmann::ordered_json& json, QString* error = nullptr);
    nlohmann::ordered_json toJson() const;
    bool operator==(const VXModelFilterProduct&) const = default;
};

struct VXModelFilterMusical {
    int64_t id = 0;
    QString name; // the Chinese name
    QString en_name;
    nlohmann::ordered_json color = nlohmann::ordered_json::array(); // a list, kept as received
    QString icon;

    static std::optional<VXModelFilterMusical> fromJson(const nlohmann::ordered_json& json, QString* error = nullptr);
    nlohmann::ordered_json toJson() const;
    bool operator==(const VXModelFilterMusical&) const = default;
};

struct VXModelFilterTag {
    int64_t id = 0;
    QString name;
    bool isCheck = false;

    static std::optional<VXModelFilterTag> fromJson(const nlohmann::ordered_json& json, QString* error = nullptr);
    nlohmann::ordered_json toJson() const;
    bool operator==(const VXModelFilterTag&) const = default;
};

struct VXModelFilterSort {
    QString name;
    QString value;

    static std::optional<VXModelFilterSort> fromJson(const nlohmann::ordered_json& json, QString* error = nullptr);
    nlohmann::ordered_json toJson() const;
    bool operator==(const VXModelFilterSort&) const = default;
};

struct VXModelFilter {
    std::vector<std::optional<VXModelFilterProduct>> proList;
    std::vector<std::optional<VXModelFilterMusical>> musicals;
    std::vector<std::optional<VXModelFilterStyle>> styles;
    std::vector<std::optional<VXModelFilterTag>> tags;
    std::vector<std::optional<VXModelFilterSort>> sort;

    static std::optional<VXModelFilter> fromJson(const nlohmann::ordered_json& json, QString* error = nullptr);
    // "proList", "musicals", "styles", "tags", "sort".
    nlohmann::ordered_json toJson() const;
    bool operator==(const VXModelFilter&) const = default;
};

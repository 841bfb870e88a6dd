// The product of a community patch entry (its "product_id" object).
#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>

struct VXModelProduct {
    int64_t product_id = 0;
    QString name;
    QString cover;
    QString font_color;

    // Every key is required.
    static std::optional<VXModelProduct> fromJson(const nlohmann::ordered_json& json, QString* error = nullptr);
    nlohmann::ordered_json toJson() const;
    bool operator==(const VXModelProduct&) const = default;
};

// A style of a community patch entry (an element of its "styles_id") and of the patch catalogue.
#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>

struct VXModelStyle {
    int64_t id = 0;
    QString zh_name;
    QString en_name;
    QString displayedName;

    // Every key is required.
    static std::optional<VXModelStyle> fromJson(const nlohmann::ordered_json& json, QString* error = nullptr);
    nlohmann::ordered_json toJson() const;
    bool operator==(const VXModelStyle&) const = default;
};

// The patch catalogue's style is the same record, read and written the same way.
using VXModelFilterStyle = VXModelStyle;

// The sound-clone list reply and its entries. Read only: nothing sends these records back.
//
// The entry reader is strict in the way the browse lists rely on: they try it first on every
// element of a mixed list, and it fails on a patch entry because a patch entry's "product_id" is
// an object.
#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <vector>

struct ToneListElement {
    std::optional<int64_t> id;
    std::optional<QString> name;
    std::optional<QString> desc;
    QStringList tags_name; // required; a list of texts, or a text split at ","
    std::optional<int64_t> uid;
    std::optional<QString> created_at;
    int64_t musical_instruments_id = 0; // sent as a text holding a decimal integer
    std::optional<QString> product_name;
    QStringList file_url; // a list of texts, or a text split at ","; empty when absent
    QStringList audio_url;
    QStringList video_url;
    QStringList upload_audio_url;
    std::optional<QString> cover;
    std::optional<int64_t> download_num;
    QString styles_id = QStringLiteral("0"); // a text holding a decimal integer
    std::optional<int64_t> product_id;
    std::optional<int64_t> praise_num;
    std::optional<int64_t> comments_num;
    std::optional<int64_t> share_num;
    std::optional<QString> avatar_url;
    QString nickname; // else the entry's "author", else ""
    std::optional<QString> email;
    std::optional<QString> category_zh_name;
    std::optional<QString> category_en_name;
    std::optional<QString> category_font_color;
    std::optional<QString> category_light_bg_color;
    std::optional<QString> category_dark_bg_color;
    std::optional<QString> category_icon;
    std::optional<QString> style_zh_name;
    std::optional<QString> style_en_name;
    std::optional<QString> style_font_color;
    std::optional<QString> style_dark_bg_color;
    std::optional<QString> style_light_bg_color;
    std::optional<QString> musical_instrument_zh_name;
    std::optional<QString> musical_instrument_en_name;
    std::optional<int64_t> is_praise;

    static std::optional<ToneListElement> fromMap(const nlohmann::ordered_json& json, QString* error = nullptr);
    bool operator==(const ToneListElement&) const = default;
};

struct ToneData {
    std::optional<int64_t> count; // not used
    std::vector<ToneListElement> list; // required; every element an object that reads

    static std::optional<ToneData> fromMap(const nlohmann::ordered_json& json, QString* error = nullptr);
};

struct ToneCloudModel {
    int64_t code = 0;
    QString state;
    QString msg;
    ToneData data; // required

    static std::optional<ToneCloudModel> fromMap(const nlohmann::ordered_json& json, QString* error = nullptr);
};

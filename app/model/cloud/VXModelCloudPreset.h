// A community patch entry as the browse lists receive it. Fields are named after the reply's
// keys. The reader is strict: a required key that is missing or null, or any value of another
// type than its field allows (unless the field says what such a value gives), fails the whole
// entry. This is what tells a patch entry from a sound-clone entry, whose reader fails on a
// patch entry's "product_id" object.
#pragma once

#include "model/cloud/VXModelProduct.h"
#include "model/cloud/VXModelStyle.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <vector>

struct VXModelCloudPreset {
    int64_t id = 0;               // required
    QString name;                 // required
    QString author;               // required
    QString desc;
    QString version_no;
    QString created_at;
    int64_t uid = 0;
    QString musical_instruments_id;
    QString product_name;
    int64_t download_num = 0; // required
    QString video_url;
    QString song;
    QString band;
    QString musicians;
    // Not a list: empty. A null element stays null.
    std::vector<std::optional<VXModelStyle>> styles_id;
    int64_t praise_num = 0;   // required
    int64_t comments_num = 0; // required
    int64_t share_num = 0;    // required
    nlohmann::ordered_json avatar_url; // kept as received (a text is expected); null when absent
    int64_t is_praise = 0;  // required: 1 the signed-in user likes the entry
    int64_t preset_num = 0; // required
    int64_t audioIndex = 0;
    bool showDetail = false; // a boolean, or a number where 1 means true
    int64_t showHoverInfo = 0;
    bool isPlayingAudio = false;
    QString cover_image;
    std::optional<QStringList> tags_name;
    QStringList audio_url; // not a list: empty
    std::optional<QStringList> uploaded_audio_url;
    // Not an object: none.
    std::optional<VXModelProduct> product_id;

    static std::optional<VXModelCloudPreset> fromJson(const nlohmann::ordered_json& json, QString* error = nullptr);
    // The 30 keys in the reader's order, except "styles_id", which comes last.
    nlohmann::ordered_json toJson() const;
    bool operator==(const VXModelCloudPreset&) const = default;
};

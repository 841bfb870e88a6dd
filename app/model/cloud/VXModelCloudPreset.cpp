/*
 * Converts a patch entry between its JSON object and the struct. fromJson reads key by key through
 * the vxjson helpers, which hold the type rules, and one failing key gives up the entry. toJson
 * writes the keys out again, including those the input did not have.
 */
#include "model/cloud/VXModelCloudPreset.h"

#include "model/cloud/vx_json_fields.h"

using namespace vxjson;

std::optional<VXModelCloudPreset> VXModelCloudPreset::fromJson(const ojson& json, QString* error)
{
    // The entry is built inside the lambda and returned at its end, so a failure halfway hands no
    // partly filled entry to the caller.
    return guarded<VXModelCloudPreset>(
        [&] {
            requireObject(json, "patch entry");
            VXModelCloudPreset p;
            p.id = requiredInt(json, "id");
            p.name = requiredText(json, "name");
            p.author = requiredText(json, "author");
            p.desc = textOr(json, "desc", QString());
            p.version_no = textOr(json, "version_no", QString());
            p.created_at = textOr(json, "created_at", QString());
            p.uid = intOr(json, "uid", 0);
            p.musical_instruments_id = textOr(json, "musical_instruments_id", QString());
            p.product_name = textOr(json, "product_name", QString());
            p.download_num = requiredInt(json, "download_num");
            p.video_url = textOr(json, "video_url", QString());
            p.song = textOr(json, "song", QString());
            p.band = textOr(json, "band", QString());
            p.musicians = textOr(json, "musicians", QString());
            // The is_array test comes before the list reader, so a text or a number here leaves
            // the list empty instead of failing the entry. The elements of a real list still go
            // through VXModelStyle::fromJson.
            if (const ojson* styles = find(json, "styles_id"); styles && styles->is_array())
                p.styles_id = recordsOrNull<VXModelStyle>(*styles, "styles_id", &VXModelStyle::fromJson);
            p.praise_num = requiredInt(json, "praise_num");
            p.comments_num = requiredInt(json, "comments_num");
            p.share_num = requiredInt(json, "share_num");
            // Taken without a type test, and toJson puts the same value back without the text
            // conversion.
            p.avatar_url = anyValue(json, "avatar_url");
            p.is_praise = requiredInt(json, "is_praise");
            p.preset_num = requiredInt(json, "preset_num");
            p.audioIndex = intOr(json, "audioIndex", 0);
            if (const ojson* show = find(json, "showDetail")) {
                if (show->is_boolean())
                    p.showDetail = show->get<bool>();
                else if (show->is_number())
                    p.showDetail = show->get<double>() == 1.0;
                else
                    fail("showDetail", "neither a boolean nor a number");
            }
            p.showHoverInfo = intOr(json, "showHoverInfo", 0);
            p.isPlayingAudio = boolOr(json, "isPlayingAudio", false);
            p.cover_image = textOr(json, "cover_image", QString());
            // An optional list keeps "no list" apart from an empty one; audio_url below makes no
            // such difference.
            p.tags_name = optionalTextList(json, "tags_name");
            if (const ojson* audio = find(json, "audio_url"); audio && audio->is_array())
                p.audio_url = textList(*audio, "audio_url");
            p.uploaded_audio_url = optionalTextList(json, "uploaded_audio_url");
            // Any value but an object leaves the product unset, while an object is handed to the
            // product's own reader.
            if (const ojson* product = find(json, "product_id"); product && product->is_object())
                p.product_id = nested<VXModelProduct>(&VXModelProduct::fromJson, *product, "product_id");
            return p;
        },
        error);
}

ojson VXModelCloudPreset::toJson() const
{
    // ordered_json keeps the order of insertion, so the order of these lines is the order of the
    // keys in the output. Absent fields are written with their defaults: an entry read without
    // "uid" gets "uid": 0.
    ojson j = ojson::object();
    j["id"] = id;
    j["name"] = text(name);
    j["author"] = text(author);
    j["desc"] = text(desc);
    j["version_no"] = text(version_no);
    j["created_at"] = text(created_at);
    j["uid"] = uid;
    j["musical_instruments_id"] = text(musical_instruments_id);
    j["product_name"] = text(product_name);
    j["download_num"] = download_num;
    j["video_url"] = text(video_url);
    j["song"] = text(song);
    j["band"] = text(band);
    j["musicians"] = text(musicians);
    j["praise_num"] = praise_num;
    j["comments_num"] = comments_num;
    j["share_num"] = share_num;
    j["avatar_url"] = avatar_url;
    j["is_praise"] = is_praise;
    j["preset_num"] = preset_num;
    j["audioIndex"] = audioIndex;
    // Written as a boolean whatever was read: an entry received with 1 goes out with true.
    j["showDetail"] = showDetail;
    j["showHoverInfo"] = showHoverInfo;
    j["isPlayingAudio"] = isPlayingAudio;
    j["cover_image"] = text(cover_image);
    j["tags_name"] = texts(tags_name);
    j["audio_url"] = texts(audio_url);
    j["uploaded_audio_url"] = texts(uploaded_audio_url);
    // A missing product is written as null, which fromJson reads back as no product because it is
    // not an object.
    j["product_id"] = product_id ? product_id->toJson() : ojson(nullptr);
    // The lambda sees just the styles that are present; the null elements of the list are left to
    // writeList.
    j["styles_id"] = writeList(styles_id, [](const VXModelStyle& s) { return s.toJson(); });
    return j;
}

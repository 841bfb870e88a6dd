/*
 * Reads the sound-clone list reply from the outside in: the envelope reads its data object, which
 * reads the list, which reads each entry with ToneListElement::fromMap. A failure in one entry
 * therefore fails the whole reply. Most entry keys may be absent, and two local helpers handle the
 * values that come in more than one form or as numbers inside texts.
 */
#include "model/cloud/tone_cloud_model.h"

#include "model/cloud/vx_json_fields.h"
#include "utils/ex_string.h"

using namespace vxjson;

namespace {

// A list of texts, or a text split at every "," (an empty text gives one empty text).
std::optional<QStringList> listOrText(const ojson& json, const char* key)
{
    // A text is split here, and empty parts are kept: "a,,b" gives three texts, the middle one
    // empty. Anything else, an absent key included, goes to optionalTextList, and the caller
    // decides what a missing list means.
    const ojson* v = find(json, key);
    if (v && v->is_string())
        return toText(*v, key).split(QLatin1Char(','));
    return optionalTextList(json, key);
}

// Keeps absent and malformed apart: no text gives an empty optional, "12" gives 12, and a text
// that is not a decimal integer fails the entry.
std::optional<int64_t> decimalText(const ojson& json, const char* key)
{
    const std::optional<QString> text = optionalText(json, key);
    if (!text)
        return std::nullopt;
    const std::optional<qint64> value = ExString::readDecimalInteger(*text);
    // The dereference below relies on fail not returning.
    if (!value)
        fail(key, "not a decimal integer");
    return *value;
}

} // namespace

std::optional<ToneListElement> ToneListElement::fromMap(const ojson& json, QString* error)
{
    return guarded<ToneListElement>(
        [&] {
            requireObject(json, "sound-clone entry");
            ToneListElement e;
            e.id = optionalInt(json, "id");
            e.name = optionalText(json, "name");
            e.desc = optionalText(json, "desc");
            // The one list an entry cannot do without; the URL lists below fall back to an empty
            // list instead.
            const auto tags = listOrText(json, "tags_name");
            if (!tags)
                fail("tags_name", "missing");
            e.tags_name = *tags;
            e.uid = optionalInt(json, "uid");
            e.created_at = optionalText(json, "created_at");
            // The 0 covers only an absent value; a malformed one has already failed inside
            // decimalText.
            e.musical_instruments_id = decimalText(json, "musical_instruments_id").value_or(0);
            e.product_name = optionalText(json, "product_name");
            e.file_url = listOrText(json, "file_url").value_or(QStringList());
            e.audio_url = listOrText(json, "audio_url").value_or(QStringList());
            e.video_url = listOrText(json, "video_url").value_or(QStringList());
            e.upload_audio_url = listOrText(json, "upload_audio_url").value_or(QStringList());
            e.cover = optionalText(json, "cover");
            e.download_num = optionalInt(json, "download_num");
            // The call to decimalText is a check only and its result is dropped: the field keeps
            // the text as sent. When the key is absent the member keeps its default "0".
            if (const auto styles = optionalText(json, "styles_id")) {
                decimalText(json, "styles_id");
                e.styles_id = *styles;
            }
            // This read is what turns patch entries away, since theirs is an object. Accepting
            // other types here would let the mixed lists take a patch for a sound clone.
            e.product_id = optionalInt(json, "product_id");
            e.praise_num = optionalInt(json, "praise_num");
            e.comments_num = optionalInt(json, "comments_num");
            e.share_num = optionalInt(json, "share_num");
            e.avatar_url = optionalText(json, "avatar_url");
            // The author is looked up only when there is no nickname, so it never overrides one.
            if (const auto nickname = optionalText(json, "nickname"))
                e.nickname = *nickname;
            else
                e.nickname = textOr(json, "author", QString());
            e.email = optionalText(json, "email");
            e.category_zh_name = optionalText(json, "category_zh_name");
            e.category_en_name = optionalText(json, "category_en_name");
            e.category_font_color = optionalText(json, "category_font_color");
            e.category_light_bg_color = optionalText(json, "category_light_bg_color");
            e.category_dark_bg_color = optionalText(json, "category_dark_bg_color");
            e.category_icon = optionalText(json, "category_icon");
            e.style_zh_name = optionalText(json, "style_zh_name");
            e.style_en_name = optionalText(json, "style_en_name");
            e.style_font_color = optionalText(json, "style_font_color");
            e.style_dark_bg_color = optionalText(json, "style_dark_bg_color");
            e.style_light_bg_color = optionalText(json, "style_light_bg_color");
            e.musical_instrument_zh_name = optionalText(json, "musical_instrument_zh_name");
            e.musical_instrument_en_name = optionalText(json, "musical_instrument_en_name");
            e.is_praise = optionalInt(json, "is_praise");
            return e;
        },
        error);
}

std::optional<ToneData> ToneData::fromMap(const ojson& json, QString* error)
{
    return guarded<ToneData>(
        [&] {
            requireObject(json, "data");
            ToneData d;
            d.count = optionalInt(json, "count");
            // Uses records, not recordsOrNull: the vector holds plain entries and has no way to
            // show a null element.
            d.list = records<ToneListElement>(requiredList(json, "list"), "list", &ToneListElement::fromMap);
            return d;
        },
        error);
}

std::optional<ToneCloudModel> ToneCloudModel::fromMap(const ojson& json, QString* error)
{
    return guarded<ToneCloudModel>(
        [&] {
            requireObject(json, "reply");
            ToneCloudModel m;
            // The code, state and message have fallbacks, so a reply lacking them still reads;
            // only the data below is indispensable.
            m.code = intOr(json, "code", 0);
            m.state = textOr(json, "state", QString());
            m.msg = textOr(json, "msg", QString());
            const ojson* data = find(json, "data");
            if (!data)
                fail("data", "missing");
            m.data = nested<ToneData>(&ToneData::fromMap, *data, "data");
            return m;
        },
        error);
}

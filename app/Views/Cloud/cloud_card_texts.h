// What a result card shows of its record, apart from drawing it: the credits line, the product
// line, the file count, the chip colours and the card's web link. Colour texts come from the
// server and are read strictly: a text that does not follow its form gives no colour.
#pragma once

#include "model/cloud/VXModelCloudPreset.h"
#include "model/cloud/tone_cloud_model.h"

#include <QColor>
#include <QString>

#include <optional>
#include <variant>

using CloudEntry = std::variant<VXModelCloudPreset, ToneListElement>;

namespace CloudCardTexts {

// "S / B / M": an empty song shows as "-", a band or musicians part as "/ " + the text, or "-".
QString credits(const QString& song, const QString& band, const QString& musicians);
// A patch: the product object's name (else "product_name"), " (", "version_no", ")".
// A capture: "product_name" alone.
QString productLine(const CloudEntry& entry);
// A patch: "preset_num" + " " + the translated "file(s)"; a capture: the count of "file_url"
// directly followed by it.
QString filesText(const CloudEntry& entry);
// "#RRGGBB" (six hexadecimal digits), opaque.
std::optional<QColor> fontColour(const QString& text);
// "rgba(r,g,b,a)": r, g, b integers 0-255, a a real 0-1 (alpha a x 255, truncated); blanks around
// the parts allowed.
std::optional<QColor> rgbaColour(const QString& text);

int64_t idOf(const CloudEntry& entry);
QString nameOf(const CloudEntry& entry);
bool isTone(const CloudEntry& entry);
// The author shown: a patch's "author"; a capture's uploader name.
QString authorOf(const CloudEntry& entry);
// The first character of the author, "" for none.
QString initialOf(const CloudEntry& entry);
// The avatar's address: "avatar_url" when it is a text (a patch's may be any JSON value; any
// other kind counts as none), else "".
QString avatarAddress(const CloudEntry& entry);
// A capture's "category_icon" (an SVG's address), else "".
QString categoryIconAddress(const CloudEntry& entry);
bool isLiked(const CloudEntry& entry);
int64_t likes(const CloudEntry& entry);
int64_t downloads(const CloudEntry& entry);
// Web base + "/presetInfo?id=" (a capture "/toneInfo?id=") + the id.
QString webLink(const QString& webBase, const CloudEntry& entry);

} // namespace CloudCardTexts

/*
 * Holds the texts, tags, demo links and privacy choice of an upload form and signals each change.
 * Links take the longest path: validateLink() checks the typed text and either calls store() at
 * once or sends a short link through expand(), whose reply ends in store() too. Rows can be added
 * or removed while that reply is awaited, so they carry an id, and store() looks the row up by id
 * instead of position.
 */
#include "provider/upload/upload_fields.h"

#include "res/VXLocalizations.h"
#include "res/http_request.h"
#include "utils/vx_json_limits.h"

namespace {

const char* const kLinkFormatError = "Link format error";

} // namespace

VXUploadFields::VXUploadFields(HttpRequestUtil& requests, VXInteractions& interactions, VXDemoLinkHosts hosts,
                               QObject* parent)
    : QObject(parent), _requests(requests), _interactions(interactions), _hosts(std::move(hosts))
{
    // Each list starts with one blank row, and the methods that remove rows keep at least one.
    // Both lists draw ids from the same counter, so no id occurs twice.
    _audio.append(Row{_nextRowId++, QString()});
    _video.append(Row{_nextRowId++, QString()});
}

VXUploadFields::~VXUploadFields() = default;

int VXUploadFields::limitOf(VXUploadText field)
{
    switch (field) {
    case VXUploadText::name: return 50;
    case VXUploadText::description: return 600;
    default: return 80;
    }
}

// Counts code points, not UTF-16 units: an emoji that takes two units in a QString counts as 1.
int VXUploadFields::characterCount(const QString& text) { return int(text.toUcs4().size()); }

QString VXUploadFields::cut(const QString& text, int limit)
{
    if (characterCount(text) <= limit)
        return text;
    // Cutting by code points cannot split a surrogate pair, which cutting the QString itself could
    // do.
    const QList<uint> chars = text.toUcs4().mid(0, limit);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), chars.size());
}

QString VXUploadFields::text(VXUploadText field) const { return _texts[int(field)]; }

void VXUploadFields::setText(VXUploadText field, const QString& text)
{
    // Cut before the comparison: a 51st character added at the end of a full name gives the same
    // value again, so nothing changes and no signal is sent.
    const QString value = cut(text, limitOf(field));
    if (_texts[int(field)] == value)
        return;
    _texts[int(field)] = value;
    Q_EMIT textChanged(field);
}

QString VXUploadFields::counterText(VXUploadText field) const
{
    return QStringLiteral("(%1 / %2)").arg(characterCount(text(field))).arg(limitOf(field));
}

void VXUploadFields::addTag(const QString& tag)
{
    _tags.append(tag);
    Q_EMIT tagsChanged();
}

void VXUploadFields::setTags(const QStringList& tags)
{
    if (_tags == tags)
        return;
    _tags = tags;
    Q_EMIT tagsChanged();
}

QString VXUploadFields::tagCounterText() const
{
    // Counts the non-empty parts between commas, not the entries of _tags: "a,,b" counts as 2.
    return QStringLiteral("(%1 / %2)").arg(tagsText().split(QLatin1Char(','), Qt::SkipEmptyParts).size()).arg(kMaxTags);
}

QStringList VXUploadFields::links(VXLinkList list) const
{
    QStringList out;
    for (const Row& row : rows(list))
        out << row.value;
    return out;
}

void VXUploadFields::addLinkRow(VXLinkList list)
{
    if (rows(list).size() >= kMaxLinkRows)
        return;
    rows(list).append(Row{_nextRowId++, QString()});
    Q_EMIT linksChanged(list);
}

void VXUploadFields::removeLinkRow(VXLinkList list, int row)
{
    QList<Row>& r = rows(list);
    // Row 0 cannot be removed, which keeps the list from becoming empty.
    if (row <= 0 || row >= r.size())
        return;
    r.removeAt(row);
    Q_EMIT linksChanged(list);
}

void VXUploadFields::dropEmptyLinks(VXLinkList list)
{
    QList<Row>& r = rows(list);
    const qsizetype before = r.size();
    r.removeIf([](const Row& row) { return row.value.isEmpty(); });
    // Restores the one blank row when every row was empty.
    if (r.isEmpty())
        r.append(Row{_nextRowId++, QString()});
    // {"", "a"} shrinks to {"a"} and is signalled. A single blank row is replaced by another blank
    // one, so the size is equal and no signal is needed.
    if (r.size() != before)
        Q_EMIT linksChanged(list);
}

void VXUploadFields::validateLink(VXLinkList list, int row, const QString& typed, bool enter)
{
    // Blank text is passed over unless it was confirmed with Enter; then it is checked like any
    // other.
    if (row < 0 || row >= rows(list).size() || (!enter && typed.isEmpty()))
        return;
    // The id is taken now because the position may no longer fit when an expanded link arrives.
    const int id = rows(list).at(row).id;
    const VXDemoLinkCheck check = vxCheckDemoLink(typed, _hosts);
    switch (check.kind) {
    case VXDemoLinkCheck::Kind::accepted:
        store(list, id, check.value);
        return;
    case VXDemoLinkCheck::Kind::rejected:
        // An empty value clears the row and makes store() show the format error.
        store(list, id, QString());
        return;
    case VXDemoLinkCheck::Kind::shortLink:
        expand(list, id, check.value);
        return;
    }
}

void VXUploadFields::expand(VXLinkList list, int rowId, const QString& shortLink)
{
    _requests.httpGet(QStringLiteral("api/v1/renderBilibiliShortUrl"), {{QStringLiteral("url"), shortLink}},
                      VXHttpHeaders(), this, [this, list, rowId](const HttpRespons& reply) {
                          // Stays empty unless the reply holds an address that passes the check,
                          // so every failure reaches store() as a rejected link.
                          QString expanded;
                          const auto json = VXJsonLimits::parseObject(reply.body.toUtf8());
                          if (json && json->contains("code") && (*json)["code"].is_number_integer()) {
                              if ((*json)["code"].get<int>() == 200) {
                                  const auto& data = (*json)["data"];
                                  // The address in the reply is checked against _hosts as well
                                  // before it is stored.
                                  if (data.is_object() && data.contains("url") && data["url"].is_string())
                                      expanded = vxCheckExpandedLink(
                                          QString::fromStdString(data["url"].get<std::string>()), _hosts);
                              } else if (json->contains("msg") && (*json)["msg"].is_string()) {
                                  // The server's message comes in addition to the format error
                                  // that store() shows for the empty value.
                                  _interactions.toast(QString::fromStdString((*json)["msg"].get<std::string>()),
                                                      VXToastKind::error);
                              }
                          }
                          store(list, rowId, expanded);
                      });
}

// The row may have moved since the check began: if it was at position 2 and row 1 was removed, the
// id now finds it at position 1.
void VXUploadFields::store(VXLinkList list, int rowId, const QString& value)
{
    QList<Row>& r = rows(list);
    int row = -1;
    for (int i = 0; i < r.size(); ++i)
        if (r[i].id == rowId)
            row = i;
    // Comes before the row look-up is tested, so the notice appears even if the row is gone.
    if (value.isEmpty())
        _interactions.toast(vxTr(QString::fromLatin1(kLinkFormatError)), VXToastKind::error);
    if (row < 0)
        return; // the row was removed meanwhile
    const bool changed = r[row].value != value;
    r[row].value = value;
    if (changed)
        Q_EMIT linksChanged(list);
    // Sent even when the stored value stays the same, so that a listener hears of a link rejected
    // in a row that was already blank.
    Q_EMIT linkValidated(list, row, value);
}

void VXUploadFields::setPrivacy(int position)
{
    // Any position other than 1 counts as 0, including -1, so _privacy holds only 0 or 1.
    const int p = position == 1 ? 1 : 0;
    if (p == _privacy)
        return;
    _privacy = p;
    Q_EMIT privacyChanged(p);
}

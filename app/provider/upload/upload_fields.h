// The rows both upload forms are made of, without widgets: the text fields with their limits and
// counters, the tags, the two lists of demo links and the privacy choice. Each change is stored at
// once and announced by its own signal, and only when the value changed.
//
// Demo links are stored only once validated (leaving a non-empty row, or Enter, also on an empty
// row): the row then holds the normal form of the link, or "" with the notice "Link format error".
// A short link is expanded by the community server first; the server's refusal shows its message
// before that notice. When two validations of one row overlap, the one that ends last wins.
#pragma once

#include "main/vx_interactions.h"
#include "provider/upload/upload_links.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class HttpRequestUtil;

enum class VXUploadText { name, description, song, band, artist };
enum class VXLinkList { audio, video };

class VXUploadFields : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxTags = 5;
    static constexpr int kMaxLinkRows = 5;

    VXUploadFields(HttpRequestUtil& requests, VXInteractions& interactions, VXDemoLinkHosts hosts,
                   QObject* parent = nullptr);
    ~VXUploadFields() override;

    // The longest text of a field, in characters: name 50, description 600, the others 80.
    static int limitOf(VXUploadText field);
    // The first `limit` characters of `text` (a character outside the basic plane counts once).
    static QString cut(const QString& text, int limit);
    static int characterCount(const QString& text);

    QString text(VXUploadText field) const;
    // Stores the text cut to the field's limit.
    void setText(VXUploadText field, const QString& text);
    // "(12 / 50)"
    QString counterText(VXUploadText field) const;

    // The tags in the order they were added.
    const QStringList& tags() const { return _tags; }
    // The tags joined by ",", "" when none.
    QString tagsText() const { return _tags.join(QLatin1Char(',')); }
    // The hook of the tag field: called with each new tag just before the field adds it.
    void addTag(const QString& tag);
    // The tag field's own list after a removal (or any change).
    void setTags(const QStringList& tags);
    // "(n / 5)": the non-empty parts of the tags text.
    QString tagCounterText() const;

    // The stored links of a list, one per row.
    QStringList links(VXLinkList list) const;
    int rowCount(VXLinkList list) const { return int(rows(list).size()); }
    // Adds an empty row (nothing with 5 rows).
    void addLinkRow(VXLinkList list);
    // Removes a row (never the first, never the last one left).
    void removeLinkRow(VXLinkList list, int row);
    // Validates the text typed into a row: when the row's field loses focus (`enter` false: an
    // empty text is left alone) or on Enter. The result lands when it is known.
    void validateLink(VXLinkList list, int row, const QString& typed, bool enter);
    // Removes the empty rows, keeping at least one (the patch form's submission).
    void dropEmptyLinks(VXLinkList list);

    // 0 "Public", 1 "Privacy".
    int privacy() const { return _privacy; }
    void setPrivacy(int position);
    bool isPublic() const { return _privacy == 0; }

Q_SIGNALS:
    void textChanged(VXUploadText field);
    void tagsChanged();
    void linksChanged(VXLinkList list);
    void privacyChanged(int position);
    // A validation of a row ended (tests wait for it).
    void linkValidated(VXLinkList list, int row, const QString& stored);

private:
    struct Row {
        int id = 0;
        QString value;
    };
    QList<Row>& rows(VXLinkList list) { return list == VXLinkList::audio ? _audio : _video; }
    const QList<Row>& rows(VXLinkList list) const { return list == VXLinkList::audio ? _audio : _video; }
    void store(VXLinkList list, int rowId, const QString& value);
    void expand(VXLinkList list, int rowId, const QString& shortLink);

    HttpRequestUtil& _requests;
    VXInteractions& _interactions;
    VXDemoLinkHosts _hosts;
    QString _texts[5];
    QStringList _tags;
    QList<Row> _audio;
    QList<Row> _video;
    int _nextRowId = 1;
    int _privacy = 0;
};

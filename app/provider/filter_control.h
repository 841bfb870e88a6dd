// The two community filter catalogues and their lookups: the patch catalogue (instruments,
// styles, products, tags and sort options of the patch lists) and the sound-clone catalogue. Both
// load once, on first use (start()); a failed load keeps what was there and shows nothing.
//
// Names follow the editor's language (the preference "software_language" is "zh" or not). The
// sound-clone catalogue's "lang" header alone follows the system's language.
#pragma once

#include "model/cloud/VXModelFilter.h"
#include "model/cloud/tone_filter_model.h"

#include <QList>
#include <QObject>
#include <QRgb>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

class HttpRequestUtil;

class FilterControl : public QObject {
    Q_OBJECT
public:
    // The system's language code ("zh", "en", ...); the default asks the system locale.
    using SystemLanguage = std::function<QString()>;

    FilterControl(HttpRequestUtil& requests, SystemLanguage systemLanguage = {}, QObject* parent = nullptr);
    ~FilterControl() override;

    // True from creation until the first patch-catalogue request has ended, however it ended.
    bool isLoading() const { return _isLoading; }
    const std::optional<VXModelFilter>& filterData() const { return _filterData; }
    const std::optional<ToneFilterModel>& toneFilterData() const { return _toneFilterData; }

    // The first use: loads both catalogues, once. Later calls do nothing.
    void start();
    // Loads both catalogues again (a card or the upload form that still has no patch catalogue).
    void getData();
    void getFilterData(std::function<void(bool)> callback);
    void getToneFilterData();

    // Whether the system's language is Chinese.
    bool isZh() const;

    // 0, then every style's id in catalogue order; [0] without a catalogue.
    QList<int64_t> getStyleIds() const;
    // 0, then every instrument's id in catalogue order; [0] without a catalogue.
    QList<int64_t> getMusicalIdsWithAll() const;
    // The name in the editor's language; the translated "All" when no entry has the id or there
    // is no catalogue. When several entries share the id, the last one's name.
    QString getStyleNameWithId(int64_t id) const;
    QString getMusicalsNameWithId(int64_t id) const;
    QStringList getMusicalsNames() const;
    QStringList getStyleNames() const;
    // With a catalogue as getMusicalsNameWithId; without one, the built-in table's name (the
    // translated "All" for an id outside it).
    QString getInstrumentName(int64_t id) const;
    // The badge colours of the built-in table; a neutral grey pair for an id outside 1 to 3.
    static QRgb getInstrumentTextColor(int64_t id);
    static QRgb getInstrumentBgColor(int64_t id);

Q_SIGNALS:
    void isLoadingChanged(bool isLoading);
    void filterDataChanged();
    void toneFilterDataChanged();

private:
    static bool editorIsZh();
    void setLoading(bool loading);

    HttpRequestUtil& _requests;
    SystemLanguage _systemLanguage;
    bool _started = false;
    bool _isLoading = true;
    std::optional<VXModelFilter> _filterData;
    std::optional<ToneFilterModel> _toneFilterData;
};

/*
 * Loads two filter catalogues from the server and answers questions about names, ids and colours.
 * start sends both requests once; they finish independently, and only the reply to the first ends
 * the loading state. The getters may be called before any reply: the id lists then hold just 0,
 * the name lists are empty, and instrument names come from a built-in table. Two language settings
 * are in play: the system language picks the tone catalogue requested, while the stored editor
 * preference picks the names shown.
 */
#include "provider/filter_control.h"

#include "res/VXLocalizations.h"
#include "res/http_request.h"
#include "utils/sp_utils.h"
#include "utils/vx_json_limits.h"

#include <QLocale>

namespace {

struct BuiltInInstrument {
    int64_t id;
    const char* zhName;
    const char* enName;
    QRgb text;
    QRgb background;
};

// The names serve only until the catalogue is loaded, but the colours are used afterwards as well,
// so the ids must keep matching the server's. Colours are 0xAARRGGBB.
constexpr BuiltInInstrument kInstruments[] = {
    {1, "木吉他", "Acoustic guitar", 0xFFE6AE3C, 0xFF564834},
    {2, "电吉他", "Electric guitar", 0xFF3478FF, 0xFF294267},
    {3, "电贝司", "Electric bass", 0xFF28BB77, 0xFF35564B},
};
constexpr QRgb kOtherText = 0xFFCCCCCC;
constexpr QRgb kOtherBackground = 0xFF3A3A3A;

const BuiltInInstrument* builtIn(int64_t id)
{
    for (const auto& i : kInstruments)
        if (i.id == id)
            return &i;
    return nullptr;
}

// The name shown for "all" or an unknown id.
QString translatedAll() { return vxTr(QStringLiteral("All")); }

} // namespace

FilterControl::FilterControl(HttpRequestUtil& requests, SystemLanguage systemLanguage, QObject* parent)
    : QObject(parent), _requests(requests), _systemLanguage(std::move(systemLanguage))
{
    // isZh calls this function without a check, so one must be set. The default gives the bare
    // language code, without script or region, which lets a plain comparison with "zh" work.
    if (!_systemLanguage)
        _systemLanguage = [] { return QLocale::languageToCode(QLocale::system().language()); };
}

FilterControl::~FilterControl() = default;

void FilterControl::start()
{
    if (_started)
        return;
    _started = true;
    // Loading is raised before the requests go out, so that a reply can only lower it afterwards.
    setLoading(true);
    getData();
}

void FilterControl::getData()
{
    getFilterData([](bool) {});
    getToneFilterData();
}

void FilterControl::setLoading(bool loading)
{
    // Listeners hear real changes only; a repeated value emits nothing.
    if (_isLoading == loading)
        return;
    _isLoading = loading;
    Q_EMIT isLoadingChanged(loading);
}

void FilterControl::getFilterData(std::function<void(bool)> callback)
{
    _requests.httpGet(QStringLiteral("api/v1/FilterWhere"), {}, std::nullopt, this,
                      [this, callback = std::move(callback)](const HttpRespons& reply) {
                          const auto json = VXJsonLimits::parseObject(reply.body.toUtf8());
                          if (json) {
                              const auto code = json->find("code");
                              const auto data = json->find("data");
                              // The code must be the integer 200 (the text "200" does not count)
                              // and data must be present. Otherwise the earlier catalogue stays
                              // and no change is signalled.
                              if (code != json->end() && code->is_number_integer() && *code == 200
                                  && data != json->end() && !data->is_null()) {
                                  if (auto filter = VXModelFilter::fromJson(*data)) {
                                      _filterData = std::move(*filter);
                                      Q_EMIT filterDataChanged();
                                  }
                              }
                          }
                          callback(true);
                          // The loading state ends for an unusable reply too, and only after
                          // filterDataChanged, so listeners already find the new catalogue when it
                          // drops.
                          setLoading(false);
                      });
}

void FilterControl::getToneFilterData()
{
    VXHttpRequest request =
        _requests.directRequest(VXDirectEndpoint::toneFilter, isZh() ? QStringLiteral("zh") : QStringLiteral("en"));
    VXHttpCall* call = _requests.send(std::move(request), this);
    connect(call, &VXHttpCall::finished, this, [this](const VXHttpResult& result) {
        if (!result.isSuccess())
            return; // the catalogue stays as it was
        // A successful call whose body cannot be read replaces the catalogue with none, unlike a
        // failed call, and the change is signalled either way.
        std::optional<ToneFilterModel> model;
        if (const auto json = HttpRequestUtil::readDirectReply(result))
            model = ToneFilterModel::fromMap(*json, true);
        _toneFilterData = std::move(model);
        Q_EMIT toneFilterDataChanged();
    });
}

bool FilterControl::isZh() const { return _systemLanguage() == QLatin1String("zh"); }

bool FilterControl::editorIsZh()
{
    return PreferenceUtils::getString(QString::fromLatin1(VXPrefKeys::softwareLanguage)) == QLatin1String("zh");
}

QList<int64_t> FilterControl::getStyleIds() const
{
    // The id 0 comes first and stands for "all". Null entries are passed over: styles 3, null, 5
    // give 0, 3, 5.
    QList<int64_t> ids{0};
    if (_filterData)
        for (const auto& s : _filterData->styles)
            if (s)
                ids << s->id;
    return ids;
}

QList<int64_t> FilterControl::getMusicalIdsWithAll() const
{
    QList<int64_t> ids{0};
    if (_filterData)
        for (const auto& m : _filterData->musicals)
            if (m)
                ids << m->id;
    return ids;
}

QString FilterControl::getStyleNameWithId(int64_t id) const
{
    // Starting from the "all" text covers both a missing catalogue and an id that matches nothing.
    // The loop runs to its end, so the last of several equal ids wins.
    QString name = translatedAll();
    if (_filterData)
        for (const auto& s : _filterData->styles)
            if (s && s->id == id)
                name = editorIsZh() ? s->zh_name : s->en_name;
    return name;
}

QString FilterControl::getMusicalsNameWithId(int64_t id) const
{
    QString name = translatedAll();
    if (_filterData)
        for (const auto& m : _filterData->musicals)
            if (m && m->id == id)
                name = editorIsZh() ? m->name : m->en_name;
    return name;
}

QStringList FilterControl::getMusicalsNames() const
{
    QStringList names;
    if (_filterData)
        for (const auto& m : _filterData->musicals)
            if (m)
                names << (editorIsZh() ? m->name : m->en_name);
    return names;
}

QStringList FilterControl::getStyleNames() const
{
    // No "all" entry is added here, so the first name belongs to the second id of getStyleIds;
    // both skip the same null entries.
    QStringList names;
    if (_filterData)
        for (const auto& s : _filterData->styles)
            if (s)
                names << (editorIsZh() ? s->zh_name : s->en_name);
    return names;
}

QString FilterControl::getInstrumentName(int64_t id) const
{
    // Once loaded, the catalogue alone decides: if it lacks id 2, the answer changes from
    // "Electric guitar" to the "all" text.
    if (_filterData)
        return getMusicalsNameWithId(id);
    if (const auto* i = builtIn(id))
        return QString::fromUtf8(editorIsZh() ? i->zhName : i->enName);
    return translatedAll();
}

QRgb FilterControl::getInstrumentTextColor(int64_t id)
{
    // Colours ignore the catalogue, so an id outside the table, such as 7, gets the grey
    // 0xFFCCCCCC even when the server names it.
    const auto* i = builtIn(id);
    return i ? i->text : kOtherText;
}

QRgb FilterControl::getInstrumentBgColor(int64_t id)
{
    const auto* i = builtIn(id);
    return i ? i->background : kOtherBackground;
}

/*
 * Holds the loaded effect catalogue and answers questions about it by category index and model
 * code. A reload takes the device's rules and asset path at once, reads the file on a later
 * event-loop pass and lets parseCatalogue append categories to _categories one by one;
 * catalogueLoaded then reports the outcome. The lookups scan that list, largely through
 * firstCategory and getModel, so before a load they have nothing to find. Processing costs sit in
 * a separate table, _algTimes, keyed by module name and indexed by a model's position in its
 * category.
 */
#include "model/VXModelManager/VXModelManagerCenter.h"

#include "model/VXCompatible.h"
#include "model/VXConnectedDevice.h"
#include "res/VXKnobValueFormat.h"
#include "thirdTools/EventBus/global_event_bus.h"
#include "thirdTools/EventBus/vx_events.h"
#include "utils/source_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

#include <tuple>

// Messages below info level are off unless the logging rules turn them on.
Q_LOGGING_CATEGORY(lcCatalogue, "vx.catalogue", QtInfoMsg)

namespace {

// Compared with a category's Index value, not with its place in the list.
constexpr int kIRCategory = 7;
// The first 30 models of the IR category are the factory ones; user IR i sits at position 30 + i.
constexpr int kFactoryIRCount = 30;
constexpr int kMaxUserIRNameLength = 100;

// A function-local static is created on first use, so the root can be set before any instance
// exists, and all instances share it.
QString& assetRootSlot()
{
    static QString root;
    return root;
}

bool isCaptureCategory(const QString& name)
{
    return name == QLatin1String("CATCH") || name == QLatin1String("CLONE");
}

} // namespace

// Construction loads no catalogue; onInit does that. The cost table is filled here, so getAlgTime
// has figures to use before setAlgTimes is called.
VXModelManagerCenter::VXModelManagerCenter(const VXConnectedDevice& device, EventBus& bus, QObject* parent)
    : QObject(parent), _device(device), _bus(bus), _algTimes(initialAlgTimes())
{
}

VXModelManagerCenter::~VXModelManagerCenter() = default;

bool VXModelManagerCenter::connectedIs510() const { return _device.model() == VXDeviceModel::qx510; }

// The signal goes out on every call, even when the value has not changed.
void VXModelManagerCenter::setImportProgress(double progress)
{
    _importProgress = progress;
    Q_EMIT importProgressChanged(progress);
}

void VXModelManagerCenter::setImportProgressText(const QString& text)
{
    _importProgressText = text;
    Q_EMIT importProgressTextChanged(text);
}

// Replaces the whole list of one module and leaves the other modules alone. The order of costs
// must follow the order of the models in the category, because getAlgTime reads it by position.
void VXModelManagerCenter::setAlgTimes(const QString& moduleName, const QList<int>& costs)
{
    _algTimes.insert(moduleName, costs);
    Q_EMIT algTimesChanged();
}

// Merges by module: a module missing from tables keeps its present list. Listeners get one signal
// for the whole batch, after the last insert.
void VXModelManagerCenter::setAlgTimes(const QHash<QString, QList<int>>& tables)
{
    for (auto it = tables.begin(); it != tables.end(); ++it)
        _algTimes.insert(it.key(), it.value());
    Q_EMIT algTimesChanged();
}

// Keys are matched against a model's module text, and entry n is the cost of the model at position
// n of its category. The parentheses in QList<int>(68, 112) matter: they make 68 entries of 112,
// where braces would make a list of two numbers.
QHash<QString, QList<int>> VXModelManagerCenter::initialAlgTimes()
{
    // The processor sends its own table during the handshake; these stand in until it does.
    return {
        {QStringLiteral("DYN"), {43, 48, 42, 49, 66, 90, 61, 20, 62, 20, 54, 16, 43, 69, 17, 17, 18}},
        {QStringLiteral("FREQ"), {33, 44, 18, 17, 17, 18, 239, 148, 65, 302, 111, 262, 131, 132, 261, 294, 245, 100, 49, 140, 297, 270, 225, 270, 177, 64, 119, 300, 79, 288, 293, 24, 155, 52, 275, 256, 267, 226, 199, 268, 261, 58, 237, 64, 105, 288}},
        {QStringLiteral("WAH"), {49, 49, 49, 49, 49, 50, 49, 42, 50, 53, 54, 50, 51}},
        {QStringLiteral("DRV"), {69, 64, 56, 76, 70, 74, 176, 23, 85, 191, 93, 27, 29, 136, 135, 96, 180, 135, 176, 141, 74, 56, 170, 152, 127, 65, 74, 63, 36, 69, 71, 24, 99, 106, 124, 184, 185, 77}},
        {QStringLiteral("AMP"), {63, 83, 73, 65, 76, 87, 67, 21, 65, 216, 191, 116, 97, 166, 115, 132, 149, 106, 175, 80, 173, 74, 183, 112, 189, 174, 107, 72, 93, 114, 115, 204, 69, 98, 103, 136, 49, 58, 95, 92, 101, 154, 91, 100, 145, 106, 115, 120, 45, 94, 135, 48, 49, 214, 83, 156, 145, 210, 95, 84, 65, 82, 59, 76, 113, 178, 127, 72, 93, 190, 107, 156, 81, 42, 175, 120, 141, 134, 79, 60, 49, 174, 43, 24, 29, 82, 191, 108, 101, 214, 23, 104, 105}},
        {QStringLiteral("PRE AMP"), {18, 81, 38, 68, 68, 21, 155, 48, 21, 90, 59, 92, 57, 122, 139, 64, 81, 114, 111, 152, 65, 34, 51, 128, 157, 62, 39, 32, 149, 46, 143, 48, 61, 114, 27, 48, 89, 138, 67, 36, 153, 106, 23, 132, 37, 130, 19, 24, 89, 46, 63, 124, 81, 70, 23, 68, 101, 94, 127, 124, 85, 38, 63, 56, 153, 42, 127, 88, 61, 26, 71, 124, 37, 150, 79, 68, 93, 154, 107, 88, 141, 114, 27, 88, 153, 38, 95, 96, 101, 150, 111, 156, 109, 94}},
        {QStringLiteral("CAB"), QList<int>(68, 112)},
        {QStringLiteral("IR"), QList<int>(80, 104)},
        {QStringLiteral("EQ"), {59, 67, 68, 62, 40, 29, 28, 44, 45, 58}},
        {QStringLiteral("MOD"), {64, 60, 59, 48, 35, 62, 50, 16, 141, 176, 74, 54, 99, 51, 73, 175, 61, 93, 55, 73, 129, 161, 23, 150, 160, 80, 90, 78, 116}},
        {QStringLiteral("DLY"), {37, 70, 47, 76, 36, 58, 76, 181, 162, 215, 72, 105, 58, 103, 132, 65, 150, 103, 76, 169, 214, 71, 80, 69, 130, 175, 204, 69, 90, 99, 40, 153}},
        {QStringLiteral("RVB"), {140, 155, 170, 163, 141, 141, 255, 276, 276, 204, 214, 143, 173}},
        {QStringLiteral("FX SND"), {15}},
        {QStringLiteral("FX RTN"), {16}},
        {QStringLiteral("FX LOOP"), {17}},
        {QStringLiteral("VOL"), {20}},
        {QStringLiteral("CATCH"), QList<int>(10, 315)},
        {QStringLiteral("CLONE"), QList<int>(10, 315)},
    };
}

// ---- loading ---------------------------------------------------------------------------------

void VXModelManagerCenter::onInit()
{
    // This only queues the load and returns; the categories are there once catalogueLoaded has
    // been emitted with true.
    reloadWithDevice();
}

// At most one of the three model flags is true, and a device of another model leaves all three
// false.
VXCatalogueLoadRules VXModelManagerCenter::currentLoadRules() const
{
    VXCatalogueLoadRules rules;
    const VXDeviceModel model = _device.model();
    rules.is720 = model == VXDeviceModel::qx720;
    rules.is640 = model == VXDeviceModel::qx640;
    rules.is510 = model == VXDeviceModel::qx510;
    rules.firmwareVersion = _device.firmwareVersion();
    rules.canUseToneCatch = _device.canUseToneCatch();
    rules.isAfterTime1 = _device.isAfterTime1();
    rules.canUseCommunityAlg = _device.canUseCommunityAlg();
    return rules;
}

void VXModelManagerCenter::setAssetRoot(const QString& root)
{
    // Affects paths resolved from now on; a reload already queued keeps the path it was given.
    assetRootSlot() = root;
}

// Tries the roots in order of priority: the one set by setAssetRoot, the environment variable, the
// places around the executable, and last the source directory. The first root that holds the file
// wins, so an earlier root can override single assets without being complete.
QString VXModelManagerCenter::resolveAssetPath(const QString& relativePath)
{
    QStringList roots;
    if (!assetRootSlot().isEmpty())
        roots << assetRootSlot();
    const QString env = qEnvironmentVariable("VX_ASSET_DIR");
    if (!env.isEmpty())
        roots << env;
    // applicationDirPath needs an application object, so these places are left out when none
    // exists.
    if (QCoreApplication::instance()) {
        const QString appDir = QCoreApplication::applicationDirPath();
        roots << appDir << appDir + QStringLiteral("/..") << appDir + QStringLiteral("/../share/qx720");
    }
    // Added without a condition, which keeps roots from being empty and makes constFirst below
    // valid.
    roots << QString::fromUtf8(vxSourceDir());
    for (const QString& root : roots) {
        const QString candidate = QDir(root).filePath(relativePath);
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    // Nothing was found, so the path under the first root is returned for the caller's open to
    // fail on and its warning to name.
    return QDir(roots.constFirst()).filePath(relativePath);
}

void VXModelManagerCenter::reloadWithDevice(std::function<void(bool ok)> done)
{
    // The model, firmware and feature rules are those of the moment the load was asked for.
    const VXCatalogueLoadRules rules = currentLoadRules();
    const QString relative = _device.algPath();
    qCInfo(lcCatalogue) << "catalogue asset:" << relative;
    const QString path = resolveAssetPath(relative);
    QPointer<VXModelManagerCenter> self(this);
    // The zero timer lets the caller return before any signal or callback runs. Passing this as
    // context drops the call if the object is destroyed first. Rules and path are captured by
    // value, so a device change in between does not affect this load.
    QTimer::singleShot(0, this, [self, rules, path, done = std::move(done)] {
        if (!self)
            return;
        QFile file(path);
        bool ok = false;
        if (!file.open(QIODevice::ReadOnly)) {
            // Nothing was read, so the catalogue in hand stays as it is.
            qCWarning(lcCatalogue) << "cannot read the catalogue" << path << file.errorString();
        } else {
            const VXCatalogueParseResult result = self->loadCatalogueText(file.readAll(), rules);
            ok = result.ok;
        }
        // Signal and callback also run after a failure, with ok false, so a waiting caller gets an
        // answer either way. Signal listeners run before the callback when they are connected
        // directly.
        Q_EMIT self->catalogueLoaded(ok);
        if (done)
            done(ok);
    });
}

// The old categories are dropped before parsing and are not put back on failure. If the third
// category is malformed, the first two remain available and the result has ok false.
VXCatalogueParseResult VXModelManagerCenter::loadCatalogueText(const QByteArray& json, const VXCatalogueLoadRules& rules)
{
    _categories = {};
    VXCatalogueParseSink sink;
    // Capturing this is enough, because parseCatalogue calls the sink only while it runs and the
    // sink dies with this function.
    sink.categoryDone = [this](const std::shared_ptr<VXModelCategory>& category) { _categories.append(category); };
    VXCatalogueParseResult result = parseCatalogue(json, rules, sink);
    if (result.ok) {
        // Fired only for a complete load; a partial one is reported through the result and the
        // warning.
        _bus.fire(VXloadJsonFinishEvent{});
    } else {
        qCWarning(lcCatalogue) << "catalogue load stopped:" << result.message << result.source << "after"
                               << result.categoriesRead << "categories";
    }
    return result;
}

// ---- lookups ---------------------------------------------------------------------------------

std::shared_ptr<VXModelCategory> VXModelManagerCenter::firstCategory(int categoryIndex) const
{
    // Matches the Index value from the file, not the list position. If two categories share an
    // index, the first one wins. The returned object is the catalogue's own, so changing it
    // changes the catalogue.
    for (const auto& category : _categories)
        if (category->index == categoryIndex)
            return category;
    return nullptr;
}

// The search stays within one category, so the same code in another category does not interfere.
std::shared_ptr<VXModel> VXModelManagerCenter::getModel(int categoryIndex, qint64 modelCode) const
{
    const auto category = firstCategory(categoryIndex);
    if (!category)
        return nullptr;
    for (const auto& model : category->models)
        if (model->code == modelCode)
            return model;
    return nullptr;
}

// Compares codes and not pointers, so a renamed copy from getModels still finds its category. If a
// code occurs in several categories, the first in load order is returned.
std::shared_ptr<VXModelCategory> VXModelManagerCenter::getCategortWithModel(const std::shared_ptr<VXModel>& model) const
{
    if (!model)
        return nullptr;
    for (const auto& category : _categories)
        for (const auto& m : category->models)
            if (m->code == model->code)
                return category;
    return nullptr;
}

// nullopt means that there is no such category, which keeps it apart from a category with an empty
// name.
std::optional<QString> VXModelManagerCenter::getCategoryName(int categoryIndex) const
{
    if (const auto category = firstCategory(categoryIndex))
        return category->name;
    return std::nullopt;
}

namespace {

// The model as the browser shows it under another name: a copy, so the catalogue stays as loaded.
std::shared_ptr<VXModel> named(const std::shared_ptr<VXModel>& model, const QString& name)
{
    if (model->name == name)
        return model;
    // The copy is shallow: its knobs are the same shared objects as the catalogue's, so only
    // fields of the model itself can be changed on it independently.
    auto copy = std::make_shared<VXModel>(*model);
    copy->name = name;
    return copy;
}

// Pairs user IR i with the model at position 30 + i and shows that model under the user's name.
// The third user IR, i = 2, takes models.at(32).
void appendUserIRs(QList<std::shared_ptr<VXModel>>& list, const std::shared_ptr<VXModelCategory>& irs,
                   const QList<VXUserIR>& userIRs)
{
    for (qsizetype i = 0; i < userIRs.size(); ++i) {
        // A user IR without a model behind it is left out, so the list may grow by fewer entries
        // than userIRs has.
        if (!irs || irs->models.size() <= i + kFactoryIRCount)
            continue;
        const QString& name = userIRs.at(i).name;
        // A name of exactly 100 characters is kept; 101 gives "ERROR".
        list.append(named(irs->models.at(i + kFactoryIRCount),
                          name.size() > kMaxUserIRNameLength ? QStringLiteral("ERROR") : name));
    }
}

} // namespace

// Builds the browser's list for one category. IR and capture categories follow their own rules and
// return early; the others are filtered by classify. An unknown category gives an empty list.
QList<std::shared_ptr<VXModel>> VXModelManagerCenter::getModels(int categoryIndex, const QString& classify,
                                                                const QList<VXUserIR>& userIRs,
                                                                const QList<VXToneCatch>& captures) const
{
    QList<std::shared_ptr<VXModel>> list;
    const auto category = firstCategory(categoryIndex);
    if (!category)
        return list;
    const bool all = classify == QLatin1String("All");
    if (category->name == QLatin1String("IR")) {
        // Factory entries come from the requested category, while user entries come from the
        // category whose index is kIRCategory.
        const auto irs = firstCategory(kIRCategory);
        if (all) {
            // mid stops at the end of a shorter list, so fewer than 30 models are no problem here.
            list = category->models.mid(0, kFactoryIRCount);
            appendUserIRs(list, irs, userIRs);
        } else if (classify == QLatin1String("User IR")) {
            appendUserIRs(list, irs, userIRs);
        } else {
            for (const auto& m : category->models)
                if (m->classify == classify)
                    list.append(m);
        }
        return list;
    }
    if (isCaptureCategory(category->name)) {
        for (qsizetype j = 0; j < category->models.size(); ++j) {
            const auto& m = category->models.at(j);
            // Captures are matched by position. A missing or unnamed capture keeps the catalogue's
            // entry, so the list has the same length and order as the category. classify plays no
            // part here.
            list.append(j < captures.size() && !captures.at(j).name.isEmpty() ? named(m, captures.at(j).name) : m);
        }
        return list;
    }
    // The same group is left out of getAllClassifyName, so on this device the name is not offered
    // as a filter either.
    const bool hideVocal = connectedIs510();
    for (const auto& m : category->models) {
        if (all) {
            if (!(hideVocal && m->classify == QLatin1String("Vocal")))
                list.append(m);
        } else if (m->classify == classify) {
            list.append(m);
        }
    }
    return list;
}

// Names come in order of first appearance, each once, after a leading "All" that is there even for
// an unknown category.
QStringList VXModelManagerCenter::getAllClassifyName(int categoryIndex) const
{
    QStringList names{QStringLiteral("All")};
    const auto category = firstCategory(categoryIndex);
    if (!category)
        return names;
    const bool hideVocal = connectedIs510();
    for (const auto& m : category->models) {
        if (!m->classify || names.contains(*m->classify))
            continue;
        if (hideVocal && *m->classify == QLatin1String("Vocal"))
            continue;
        names.append(*m->classify);
    }
    return names;
}

// Each call makes a new NONE entry and puts it first, so a loaded category at position n of the
// catalogue is at n + 1 here. Its index of -1 marks that no category is chosen.
QList<std::shared_ptr<VXModelCategory>> VXModelManagerCenter::getModelCategotyArrayWithNone() const
{
    auto none = std::make_shared<VXModelCategory>();
    none->name = QStringLiteral("NONE");
    none->index = -1;
    QList<std::shared_ptr<VXModelCategory>> list{none};
    list.append(_categories);
    return list;
}

// The position counts only models that pass the filter. With classifies A, B, A, the third model
// is at 1 under "A" and at 2 under "All" or with no classify.
int VXModelManagerCenter::getModelIndex(int categoryIndex, qint64 modelCode, const std::optional<QString>& classify) const
{
    const auto category = firstCategory(categoryIndex);
    if (!category)
        return -1;
    const bool whole = !classify || *classify == QLatin1String("All");
    int position = 0;
    for (const auto& m : category->models) {
        if (!whole && m->classify != classify)
            continue;
        if (m->code == modelCode)
            return position;
        ++position;
    }
    return -1;
}

// Gives -1 both for an unknown model and for a parameter the model does not have.
int VXModelManagerCenter::getKnobIndex(int categoryIndex, qint64 modelCode, int parameterId) const
{
    const auto model = getModel(categoryIndex, modelCode);
    return model ? model->getKnobModelIndexWithId(parameterId) : -1;
}

// Takes a position in the knob list, not a parameter id; out-of-range positions give null.
std::shared_ptr<VXKnobModel> VXModelManagerCenter::getKnobWithIndex(int categoryIndex, qint64 modelCode, int position) const
{
    const auto model = getModel(categoryIndex, modelCode);
    if (!model || position < 0 || position >= model->knobs.size())
        return nullptr;
    return model->knobs.at(position);
}

QStringList VXModelManagerCenter::getKnobNames(int categoryIndex, qint64 modelCode) const
{
    QStringList names;
    if (const auto model = getModel(categoryIndex, modelCode))
        for (const auto& knob : model->knobs)
            names.append(knob->name);
    return names;
}

// The module selects the cost list, and the position in the category selects the entry. With the
// initial table, a DYN model at position 0 costs 43, while position 17 lies past the 17 entries
// and gives 0. So 0 also means that no cost is known.
int VXModelManagerCenter::getAlgTime(const std::shared_ptr<VXModel>& model) const
{
    if (!model)
        return 0;
    const auto costs = _algTimes.constFind(model->module);
    if (costs == _algTimes.cend())
        return 0;
    const auto category = getCategortWithModel(model);
    if (!category)
        return 0;
    // Called without classify, because the cost lists run over the whole category and a filtered
    // position would pick another model's cost.
    const int position = getModelIndex(category->index, model->code);
    if (position < 0 || position >= costs->size())
        return 0;
    return costs->at(position);
}

// ---- value formatting ------------------------------------------------------------------------

QString VXModelManagerCenter::getControlsConversionValue(const QString& code, double value, int precision)
{
    // This and the following conversions keep no state and only forward to VXKnobValueFormat, so a
    // change to a format code belongs there.
    return VXKnobValueFormat::valueToText(code, value, precision);
}

QString VXModelManagerCenter::getControlsConversionValueWithApp(const QString& code, double value, int precision)
{
    return VXKnobValueFormat::valueToTextGeneral(code, value, precision);
}

double VXModelManagerCenter::getControlsConversionValueNumber(const QString& code, const QString& text)
{
    return VXKnobValueFormat::textToValue(code, text);
}

double VXModelManagerCenter::getControlsConversionValueNumberWithApp(const QString& code, const QString& text)
{
    return VXKnobValueFormat::textToValueGeneral(code, text);
}

QString VXModelManagerCenter::setValuePrecision(double value, int precision)
{
    return VXKnobValueFormat::plainNumber(value, precision);
}

int VXModelManagerCenter::getValuePrecision(double step)
{
    return VXKnobValueFormat::precisionOfStep(step);
}

// ---- what the current patch reads -------------------------------------------------------------

std::optional<QList<VXControlKnobDef>> VXModelManagerCenter::modelKnobs(int category, int64_t code) const
{
    // nullopt means that the model is unknown, while an empty list means a known model without
    // parameters.
    const auto model = getModel(category, code);
    if (!model)
        return std::nullopt;
    QList<VXControlKnobDef> knobs;
    for (const auto& k : model->knobs) {
        if (!k)
            continue;
        // Fields are filled by position, so this order must match the declaration of
        // VXControlKnobDef. The numbers are copied, so later changes to the result do not reach
        // the catalogue.
        knobs.append({k->id, k->type, k->sync, k->defaultValue, k->displayMin, k->displayMax});
    }
    return knobs;
}

int VXModelManagerCenter::knobIndex(int category, int64_t code, int parameterId) const
{
    // The position refers to the model's full knob list, which matches modelKnobs as long as no
    // null entry was skipped there; the parser appends none.
    return getKnobIndex(category, code, parameterId);
}

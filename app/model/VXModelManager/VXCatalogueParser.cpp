/*
 * Turns the catalogue's JSON bytes into category, model and knob objects and hands each kept
 * category to the sink as soon as it is whole. parseCatalogue walks down to the category list,
 * readModel builds one model, and readArrayKnob or readSingleKnob builds its parameters. The small
 * accessors check presence and type and throw ParseError, which parseCatalogue catches and copies
 * into the result, so one bad field ends the load. On the way the load rules drop whole
 * categories, models or single parameters.
 */
#include "model/VXModelManager/VXCatalogueParser.h"

#include "res/VXKnobValueFormat.h"
#include "res/vx_functions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>
#include <limits>
#include <optional>

namespace {

// Thrown by the helpers below and caught in parseCatalogue, so callers see a result and not this
// exception. source holds the key when a value is absent or has the wrong JSON type, and the text
// itself when a number does not read or does not fit.
struct ParseError {
    QString message;
    QString source;
};

QString keyName(const char* key)
{
    return QString::fromLatin1(key);
}

// An explicit JSON null counts as missing, just as in has(), so code that tests with has() first
// can read the key without a null case.
QJsonValue member(const QJsonValue& object, const char* key)
{
    if (!object.isObject())
        throw ParseError{QStringLiteral("Expected an object"), keyName(key)};
    const QJsonValue v = object.toObject().value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        throw ParseError{QStringLiteral("Missing key"), keyName(key)};
    return v;
}

// Also false when the value is not an object at all, where member() would throw.
bool has(const QJsonValue& object, const char* key)
{
    if (!object.isObject())
        return false;
    const QJsonValue v = object.toObject().value(QLatin1String(key));
    return !v.isUndefined() && !v.isNull();
}

QString text(const QJsonValue& object, const char* key)
{
    const QJsonValue v = member(object, key);
    if (!v.isString())
        throw ParseError{QStringLiteral("Expected a text"), keyName(key)};
    return v.toString();
}

// Only an absent or null key gives nullopt; a present value that is not a string still throws
// through text().
std::optional<QString> optionalText(const QJsonValue& object, const char* key)
{
    if (!has(object, key))
        return std::nullopt;
    return text(object, key);
}

double numberText(const QJsonValue& object, const char* key)
{
    const QString t = text(object, key);
    const auto v = VXKnobValueFormat::readNumber(t);
    if (!v)
        throw ParseError{QStringLiteral("Invalid double"), t};
    return *v;
}

int integerText(const QJsonValue& object, const char* key)
{
    const QString t = text(object, key);
    const auto v = VXKnobValueFormat::readInteger(t);
    // The range is checked before the cast, so 2147483648 is rejected and not wrapped to a
    // negative number.
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
        throw ParseError{QStringLiteral("Invalid integer"), t};
    return static_cast<int>(*v);
}

// There is no int range check here: model codes are kept as qint64, including values that
// integerText would reject.
qint64 codeText(const QJsonValue& object, const char* key)
{
    const QString t = text(object, key);
    const auto v = VXKnobValueFormat::readInteger(t);
    if (!v)
        throw ParseError{QStringLiteral("Invalid integer"), t};
    return *v;
}

// A parameter number written as any number text, truncated toward zero.
int truncatedId(const QJsonValue& object, const char* key)
{
    const QString t = text(object, key);
    const auto v = VXKnobValueFormat::readNumber(t);
    if (!v)
        throw ParseError{QStringLiteral("Invalid double"), t};
    // Truncating before the range test lets 2147483647.9 pass as 2147483647; 12.7 gives 12 and
    // -3.5 gives -3.
    const double whole = std::trunc(*v);
    if (whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max())
        throw ParseError{QStringLiteral("Parameter number out of range"), t};
    return static_cast<int>(whole);
}

bool isFreeze(const QString& name)
{
    return name == QLatin1String("Freeze");
}

bool isCommunityModel(const QString& name)
{
    return name == QLatin1String("Velvet Verb HQ") || name == QLatin1String("Feedback")
        || name == QLatin1String("Vocal Harmony") || name == QLatin1String("Bass Grinder HQ");
}

bool freezeHasResolution(const VXCatalogueLoadRules& rules)
{
    QString version = rules.firmwareVersion;
    // Every V and B is removed wherever it stands, so "V1.1.0" is compared as "1.1.0". This works
    // on a copy, and the rules stay as given.
    version.remove(QLatin1Char('V')).remove(QLatin1Char('B'));
    return compareVersion(version, QStringLiteral("1.1.0")) == 1;
}

// Reads one element of a Widget list. SyncDefault, Step, Sync and knobID may be absent; a missing
// key among the others throws and ends the load.
std::shared_ptr<VXKnobModel> readArrayKnob(const QJsonValue& element, int categoryPosition)
{
    auto knob = std::make_shared<VXKnobModel>();
    knob->name = text(element, "Name");
    knob->defaultValue = numberText(element, "DefaultValue");
    knob->displayMin = numberText(element, "DisplayMin");
    knob->displayMax = numberText(element, "DisplayMax");
    knob->codeing = text(element, "Codeing");
    if (has(element, "SyncDefault"))
        knob->syncDefault = numberText(element, "SyncDefault");
    knob->categoryIndex = categoryPosition;
    // The number is read and dropped: a malformed knobID still fails the load, a missing one does
    // not.
    if (has(element, "knobID"))
        numberText(element, "knobID");
    knob->id = truncatedId(element, "ID");
    knob->step = has(element, "Step") ? numberText(element, "Step") : 1.0;
    knob->savedStep = knob->step;
    knob->type = integerText(element, "Type");
    knob->sync = has(element, "Sync") ? integerText(element, "Sync") : -1;
    // The saved copies are taken once the live fields are final, because restoreSavedDefinition
    // puts exactly these values back after applySyncDefinition has overwritten the live ones.
    knob->savedCodeing = knob->codeing;
    knob->savedDefaultValue = knob->defaultValue;
    knob->savedDisplayMin = knob->displayMin;
    knob->savedDisplayMax = knob->displayMax;
    return knob;
}

std::shared_ptr<VXKnobModel> readSingleKnob(const QJsonValue& element, int categoryPosition)
{
    auto knob = std::make_shared<VXKnobModel>();
    knob->name = text(element, "Name");
    knob->categoryIndex = categoryPosition;
    knob->defaultValue = numberText(element, "DefaultValue");
    // The ID goes through integerText here, while the list form accepts any number text and
    // truncates it.
    knob->id = integerText(element, "ID");
    if (has(element, "knobID"))
        numberText(element, "knobID");
    knob->step = has(element, "Step") ? numberText(element, "Step") : 1.0;
    knob->savedStep = knob->step;
    knob->displayMin = numberText(element, "DisplayMin");
    knob->displayMax = numberText(element, "DisplayMax");
    knob->codeing = text(element, "Codeing");
    knob->type = integerText(element, "Type");
    knob->sync = has(element, "Sync") ? integerText(element, "Sync") : -1;
    if (has(element, "SyncDefault"))
        knob->syncDefault = numberText(element, "SyncDefault");
    // The single form keeps no saved copies besides the step: nothing can switch its definition.
    return knob;
}

// Returns null for a model that the rules exclude, which the caller skips; malformed data throws
// instead.
std::shared_ptr<VXModel> readModel(const QJsonValue& object, int categoryPosition, const VXCatalogueLoadRules& rules)
{
    auto model = std::make_shared<VXModel>();
    model->name = text(object, "Name");
    // Both exclusion tests come before the other fields are read, so an excluded model cannot fail
    // the load through a bad field further on.
    if (isFreeze(model->name) && !rules.isAfterTime1)
        return nullptr;
    if (isCommunityModel(model->name) && !rules.canUseCommunityAlg)
        return nullptr;
    model->module = text(object, "Module");
    model->code = codeText(object, "Code");
    model->classify = optionalText(object, "classify");
    // The alternative descriptions go as a pair: once descriptionEN2 is present, descriptionCN2 is
    // required too.
    if (!rules.is720 && isFreeze(model->name) && has(object, "descriptionEN2")) {
        model->descriptionEN = text(object, "descriptionEN2");
        model->descriptionCN = text(object, "descriptionCN2");
    } else {
        model->descriptionEN = text(object, "descriptionEN");
        model->descriptionCN = text(object, "descriptionCN");
    }
    model->desInforCN = text(object, "desInforCN");
    model->desInforEN = text(object, "desInforEN");
    if (has(object, "Signal"))
        integerText(object, "Signal");

    const QJsonValue widget = member(object, "Widget");
    // A list may be empty and then gives a model without parameters; a lone object gives exactly
    // one.
    if (widget.isArray()) {
        const QJsonArray elements = widget.toArray();
        for (const QJsonValue element : elements) {
            const QString name = text(element, "Name");
            if (isFreeze(model->name)) {
                // A skipped parameter shifts the later ones up one position, but their ids stay
                // the same, so lookups by id are not affected.
                if (name == QLatin1String("Resolution") && rules.is720 && !freezeHasResolution(rules))
                    continue;
                if (name == QLatin1String("Momentary") && (rules.is640 || rules.is510))
                    continue;
            }
            model->knobs.append(readArrayKnob(element, categoryPosition));
        }
    } else if (widget.isObject()) {
        model->knobs.append(readSingleKnob(widget, categoryPosition));
    } else {
        throw ParseError{QStringLiteral("Expected parameters"), QStringLiteral("Widget")};
    }
    return model;
}

} // namespace

VXCatalogueParseResult parseCatalogue(const QByteArray& bytes, const VXCatalogueLoadRules& rules,
                                      VXCatalogueParseSink& sink)
{
    VXCatalogueParseResult result;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        result.message = QStringLiteral("Unreadable catalogue");
        result.source = error.errorString();
        return result;
    }
    try {
        // An array root gets past this line and then fails in member() with "Expected an object".
        const QJsonValue root = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
        const QJsonValue catalog = member(member(member(root, "PluginProperties"), "Modules"), "Catalog");
        if (!catalog.isArray())
            throw ParseError{QStringLiteral("Expected a list"), QStringLiteral("Catalog")};
        const QJsonArray categories = catalog.toArray();
        int position = 0;
        for (const QJsonValue object : categories) {
            // The position also counts skipped categories, so it is the place in the file and can
            // differ from Index and from the place in the loaded list. If CATCH at position 2 is
            // skipped, the next category still gets 3.
            const int p = position++;
            const QString name = text(object, "Name");
            if ((name == QLatin1String("CATCH") || name == QLatin1String("CLONE")) && !rules.canUseToneCatch)
                continue;
            auto category = std::make_shared<VXModelCategory>();
            category->name = name;
            category->index = integerText(object, "Index");
            const QJsonValue algs = member(object, "Alg");
            if (!algs.isArray())
                throw ParseError{QStringLiteral("Expected a list"), QStringLiteral("Alg")};
            const QJsonArray models = algs.toArray();
            for (const QJsonValue alg : models) {
                if (auto model = readModel(alg, p, rules))
                    category->models.append(model);
            }
            // Handing over only after the last model means that a category failing half-way never
            // reaches the sink and is not counted. The test is needed because calling an empty
            // std::function throws.
            if (sink.categoryDone)
                sink.categoryDone(category);
            ++result.categoriesRead;
        }
        result.ok = true;
    } catch (const ParseError& e) {
        // categoriesRead keeps its count from before the failure, which tells the caller how many
        // categories were completed.
        result.message = e.message;
        result.source = e.source;
    }
    return result;
}

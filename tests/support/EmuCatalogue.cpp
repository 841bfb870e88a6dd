/*
 * Turns catalogue JSON into a map from (category, code) to a parameter list and answers lookups
 * from it. builtIn() fills one shared object on first use by passing two files in turn to read(),
 * which leaves known models alone, so the file read first wins. A file that can't be opened gives
 * empty text, which fails to parse and adds nothing.
 */
#include "EmuCatalogue.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace emu {

namespace {

// Catalogue values are texts ("50", "0.5", "-20"); a missing or unreadable one reads as `fallback`.
double number(const nlohmann::json& object, const char* key, double fallback = 0)
{
    const auto it = object.find(key);
    if (it == object.end())
        return fallback;
    if (it->is_number())
        return it->get<double>();
    if (!it->is_string())
        return fallback;
    try {
        // stod takes a leading number and ignores what follows it; text with no number at its
        // start throws, which gives the fallback.
        return std::stod(it->get<std::string>());
    } catch (...) {
        return fallback;
    }
}

EmuParameter parameter(const nlohmann::json& w)
{
    EmuParameter p;
    p.id = int(number(w, "ID"));
    p.type = int(number(w, "Type"));
    // Position 0 is a valid target, so a missing key has to read as -1 to mean that nothing is
    // driven.
    p.sync = int(number(w, "Sync", -1));
    p.defaultValue = number(w, "DefaultValue");
    p.syncDefault = number(w, "SyncDefault");
    p.displayMin = number(w, "DisplayMin");
    p.displayMax = number(w, "DisplayMax");
    return p;
}

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

void Catalogue::read(const std::string& json)
{
    const auto doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded())
        return;
    // A missing level is replaced by an empty one, so the loop below then runs zero times.
    const auto& categories = doc.value("PluginProperties", nlohmann::json::object())
                                 .value("Modules", nlohmann::json::object())
                                 .value("Catalog", nlohmann::json::array());
    for (const auto& c : categories) {
        if (!c.is_object() || !c.contains("Alg") || !c["Alg"].is_array())
            continue;
        const int category = int(number(c, "Index", -1));
        for (const auto& m : c["Alg"]) {
            if (!m.is_object())
                continue;
            const auto key = std::make_pair(category, int64_t(number(m, "Code", -1)));
            if (_models.count(key))
                continue;
            std::vector<EmuParameter> params;
            // A model without widgets is still stored, with an empty list, and so still shuts out
            // a later entry with the same key.
            if (const auto w = m.find("Widget"); w != m.end()) {
                if (w->is_array()) {
                    for (const auto& one : *w)
                        if (one.is_object())
                            params.push_back(parameter(one));
                } else if (w->is_object()) {
                    params.push_back(parameter(*w));
                }
            }
            _models[key] = std::move(params);
        }
    }
}

const std::vector<EmuParameter>& Catalogue::parameters(int category, int64_t code) const
{
    // Static, because the caller gets a reference that must outlive the call.
    static const std::vector<EmuParameter> none;
    const auto it = _models.find({ category, code });
    return it == _models.end() ? none : it->second;
}

const Catalogue& Catalogue::builtIn()
{
    static const Catalogue catalogue = [] {
        Catalogue c;
        c.read(fileText(std::string(VX_EMU_ASSETS_DIR) + "/data/v1.0.7_alg_data.json"));
        c.read(fileText(std::string(VX_EMU_ASSETS_DIR) + "/data/v1.0.6_alg_data.json"));
        return c;
    }();
    return catalogue;
}

} // namespace emu

// Arbitrary replies through the community records' readers: nothing crashes, a reader either
// fails or gives a record, and what a writer writes reads back to the same record.
#include "model/cloud/VXModelCloudPreset.h"
#include "model/cloud/VXModelFilter.h"
#include "model/cloud/tone_cloud_model.h"
#include "model/cloud/tone_filter_model.h"
#include "utils/vx_json_limits.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using ojson = nlohmann::ordered_json;

void readAll(const ojson& j)
{
    if (const auto patch = VXModelCloudPreset::fromJson(j)) {
        const ojson written = patch->toJson();
        const auto back = VXModelCloudPreset::fromJson(written);
        if (!back || back->toJson() != written)
            std::abort();
    }
    if (const auto filter = VXModelFilter::fromJson(j)) {
        const ojson written = filter->toJson();
        const auto back = VXModelFilter::fromJson(written);
        if (!back || !(*back == *filter))
            std::abort();
    }
    if (const auto catalogue = ToneFilterModel::fromMap(j, false)) {
        const auto back = ToneFilterModel::fromMap(ojson::parse(catalogue->toJson()), false);
        if (!back || !(*back == *catalogue))
            std::abort();
        const auto withAll = ToneFilterModel::fromMap(j, true);
        if (!withAll || withAll->data.categories.size() != catalogue->data.categories.size() + 1)
            std::abort();
    }
    (void)ToneListElement::fromMap(j);
    (void)ToneCloudModel::fromMap(j);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto json = VXJsonLimits::parse(text);
    if (!json)
        return 0;
    readAll(*json);
    // The places the lists and catalogues hold records: the envelope's data and its list.
    const ojson* inner = json->is_object() && json->contains("data") ? &(*json)["data"] : &*json;
    readAll(*inner);
    const ojson* list = inner->is_object() && inner->contains("list") ? &(*inner)["list"] : inner;
    if (list->is_array())
        for (const ojson& element : *list)
            readAll(element);
    return 0;
}

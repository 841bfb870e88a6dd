// Reads a catalogue asset: root -> "PluginProperties" -> "Modules" -> "Catalog", every number a
// JSON string holding a decimal number. Categories are handed over one by one as they complete, so
// a failure part-way keeps the finished ones.
#pragma once

#include "model/VXModelManager/VXModel.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

// What the connected processor decides about the catalogue's content.
struct VXCatalogueLoadRules {
    bool is720 = false;
    bool is640 = false;
    bool is510 = false;
    QString firmwareVersion;   // as the processor reports it ("V1.1.0")
    bool canUseToneCatch = false;
    bool isAfterTime1 = false;
    bool canUseCommunityAlg = false;
};

struct VXCatalogueParseResult {
    bool ok = false;
    int categoriesRead = 0;
    QString message; // "Invalid double" for a number text that does not read
    QString source;  // the offending text or key
};

struct VXCatalogueParseSink {
    // A category that has been read completely.
    std::function<void(const std::shared_ptr<VXModelCategory>&)> categoryDone;
    // The change callback (for a slot, VXKnobModel::onChangeInSlot) of a parameter of the
    // single-object form.
    std::function<VXKnobModel::SlotChange(const std::shared_ptr<VXKnobModel>&)> plainCallback;
    // The same for a parameter of the array form, at `position` of the model's knobs.
    std::function<VXKnobModel::SlotChange(const std::shared_ptr<VXModel>&, const std::shared_ptr<VXKnobModel>&,
                                          int position)>
        syncCallback;
};

VXCatalogueParseResult parseCatalogue(const QByteArray& json, const VXCatalogueLoadRules& rules,
                                      VXCatalogueParseSink& sink);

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
};

VXCatalogueParseResult parseCatalogue(const QByteArray& json, const VXCatalogueLoadRules& rules,
                                      VXCatalogueParseSink& sink);

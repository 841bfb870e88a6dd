// The capture upload form's logic, without widgets: the form's fields, its three catalogue
// choices (category, style, instrument, from the sound-clone catalogue it loads itself) and its
// cover, and the road of an upload: the chosen capture slots read from the processor into capture
// files, each file uploaded, then the description submitted as one JSON object.
//
// The catalogue and every upload and submission have limits (30 s to connect, 60 s of silence), so
// the overlay that blocks the form always ends. Each attempt starts with a new staging folder and
// no addresses of an earlier attempt.
#pragma once

#include "main/vx_interactions.h"
#include "model/VXToneCatchExport.h"
#include "model/cloud/tone_filter_model.h"
#include "provider/upload/preset_upload_controller.h"
#include "provider/upload/upload_links.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

struct VXToneUploadServices {
    HttpRequestUtil& requests;
    const UserProvider& user;
    const VXNetworkStatus& connectivity;
    VXInteractions& interactions;
    VXCaptureList& captures;
    const VXConnectedDevice& device;
};

class VXToneUploadController : public VXUploadFlow {
    Q_OBJECT
public:
    enum class Choice { category, style, instrument };
    struct Item {
        int64_t id = 0;
        QString label;
    };

    VXToneUploadController(const VXToneUploadServices& services, QList<int> slots,
                           VXUploadTiming timing = VXUploadTiming(),
                           VXDemoLinkHosts hosts = VXDemoLinkHosts::fromBuild(), QObject* parent = nullptr);
    ~VXToneUploadController() override;

    // The form opened: the network check, the first capture's name, the catalogue request.
    void start();

    const QList<int>& captureSlots() const { return _slots; }

    // "<capture name>.clo" per slot, then "<n> clone files" (translated).
    QStringList fileLines() const;
    QString productName() const;
    QString productId() const;

    bool hasCatalogue() const { return _catalogue.has_value(); }
    bool isCatalogueLoading() const { return _catalogueLoading; }
    // The items of a catalogue row (its order), labelled in the editor's language.
    QList<Item> items(Choice choice) const;
    int64_t chosenId(Choice choice) const;
    void choose(Choice choice, int64_t id);

    void upload();

    // The JSON body of the submission, as sent.
    nlohmann::ordered_json submissionBody() const;

    VXToneCatchExportUtils* cloneExport() const { return _cloneExport; }

Q_SIGNALS:
    void catalogueChanged();
    void choiceChanged(VXToneUploadController::Choice choice);

private:
    void loadCatalogue();
    void onCloneStepped(int index);
    void onCloneEnded(int state);
    void uploadFiles();
    void uploadNext();
    void submit();

    VXToneUploadServices _s;
    QList<int> _slots;
    VXUploadTiming _timing;
    bool _zh;
    std::optional<ToneFilterModel> _catalogue;
    bool _catalogueLoading = false;
    int64_t _categoryId = 0;
    int64_t _styleId = 0;
    int64_t _instrumentId = 0;
    QPointer<VXToneCatchExportUtils> _cloneExport;
    int _fileCount = 0;
};

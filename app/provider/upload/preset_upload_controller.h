// The patch upload form's logic, without widgets: the form's fields, styles and instrument, its
// cover, and the road of an upload: the chosen patches read from the processor into patch files
// (and, when the user agrees, the captures they use into capture files), every file uploaded one
// after the other, then the description submitted with the files' addresses.
//
// Every failure ends in a closed form or a usable one, with its notice. Each attempt starts from
// nothing: a new staging folder and no addresses of an earlier attempt. Styles and instrument are
// kept as the catalogue ids chosen, so a submission sends exactly what the user picked; a choice
// the catalogue no longer names counts as blank.
#pragma once

#include "main/vx_interactions.h"
#include "model/VXModelExport.h"
#include "model/VXToneCatchExport.h"
#include "provider/upload/upload_flow.h"
#include "provider/upload/upload_links.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

class FilterControl;
class GlobalDataStruct;
class HttpRequestUtil;
class UserProvider;
class VXCaptureList;
class VXConnectedDevice;
class VXFileUploader;
class VXNetworkStatus;
class VXPresetLibrary;
class VXUploadCover;
class VXUploadFields;
class VXUploadStaging;
struct VXPresetLinks;

struct VXPresetUploadServices {
    HttpRequestUtil& requests;
    const UserProvider& user;
    const VXNetworkStatus& connectivity;
    FilterControl& filters;
    VXInteractions& interactions;
    VXPresetLibrary& library;
    VXCaptureList& captures;
    const VXConnectedDevice& device;
    const VXPresetLinks& links;
    const GlobalDataStruct& globals;
};

struct VXUploadTiming {
    int stepDelayMs = 200;       // before the overlay of the file uploads
    int catalogueDelayMs = 1000; // the catalogue is asked for when still missing
    VXModelExport::Timing exportAnswer;
    VXToneCatchExportUtils::Timing captureExport;
};

class VXPresetUploadController : public VXUploadFlow {
    Q_OBJECT
public:
    VXPresetUploadController(const VXPresetUploadServices& services, QList<int> patches,
                             VXUploadTiming timing = VXUploadTiming(),
                             VXDemoLinkHosts hosts = VXDemoLinkHosts::fromBuild(), QObject* parent = nullptr);
    ~VXPresetUploadController() override;

    // The form opened: the network check, the name of the first patch, the catalogue's timer.
    void start();

    const QList<int>& patches() const { return _patches; }

    // "<name>.prst" per patch, then "<n> patch files" (translated).
    QStringList fileLines() const;
    QString productName() const;
    QString productId() const;
    QString firmwareVersion() const;

    // The catalogue's style names (editor's language) and the chosen ones, in choice order.
    QStringList styleNames() const;
    QStringList chosenStyleNames() const { return _styleNames; }
    QList<std::optional<int64_t>> chosenStyleIds() const { return _styleIds; }
    void chooseStyles(const QStringList& names);
    QString styleCounterText() const;
    QStringList instrumentNames() const;
    // The position of the chosen instrument in instrumentNames() (0 before a choice).
    int instrumentPosition() const;
    void chooseInstrument(int position);

    // The upload button.
    void upload();

    VXModelExport* patchExport() const { return _export; }
    VXToneCatchExportUtils* cloneExport() const { return _cloneExport; }

Q_SIGNALS:
    void catalogueChanged();
    void stylesChanged();
    void instrumentChanged();

private:
    void startExport();
    void onExportStepped();
    void onExportEnded(int state);
    void onCloneStepped(int index);
    void onCloneEnded(int state);
    void uploadPatchFilesOnly();
    void uploadWithCloneFiles();
    void uploadNext();
    void submit();
    void hint(const char* key);
    void toastKey(const char* key, VXToastKind kind);
    std::optional<int64_t> instrumentId() const;

    VXPresetUploadServices _s;
    QList<int> _patches;
    VXUploadTiming _timing;
    QStringList _styleNames;
    QList<std::optional<int64_t>> _styleIds;
    std::optional<int64_t> _instrumentId;
    bool _instrumentChosen = false;
    QPointer<VXModelExport> _export;
    QPointer<VXToneCatchExportUtils> _cloneExport;
    int _patchFilesLeft = 0; // of the queue's head, how many are patch files
    int _total = 0;          // the divisor of the progress, less one
    bool _withClones = false;
};

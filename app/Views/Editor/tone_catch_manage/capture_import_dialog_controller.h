// The capture import dialog's state and rules (no widget code): capture files (".clo", ".tone")
// and model files (".nam", picked locally) are read and named, one destination capture slot is
// ticked per file, an occupied slot is confirmed first, model files are converted one after the
// other, and the import sequencer writes the batch under a progress dialog of the interactions
// port; the outcome is a prompt that names the files that failed.
#pragma once

#include "Views/Editor/ir_manager_page/slot_pick_controller.h"
#include "model/VXByteList.h"
#include "model/VXToneCatchImport.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class VXCaptureList;
class VXDeviceSession;
class VXInteractions;
class VXProgressInteraction;

class CaptureImportDialogController : public VXSlotPickController {
    Q_OBJECT
public:
    enum class Mode { givenPaths = 0, pickLocal = 1 };
    // Converts one model file of a batch of `batchSize` into capture bytes; `done` runs once
    // (empty: not converted).
    using ModelConverter = std::function<void(const QString& modelPath, int batchSize,
                                              std::function<void(const VXByteList&)> done)>;

    struct Services {
        VXCaptureList& captures;
        VXDeviceSession& session;
        VXInteractions& interactions;
        ModelConverter convert;
        VXToneCatchImportUtils::Timing timing{};
    };

    CaptureImportDialogController(Services services, Mode mode, std::function<void()> optionalCallback = {},
                                  QObject* parent = nullptr);
    ~CaptureImportDialogController() override;

    // The files. False, after its prompt, when the dialog must not open.
    bool takeFiles(const QStringList& paths);
    // Ticks these slots, in this order, until as many are ticked as there are files; slots the
    // processor does not have are passed over.
    void preselect(const QList<int>& slots);
    // The capture name of a file name: its ".tone", ".clo" or ".nam" ending (exact case) removed
    // everywhere, escapes decoded, at most 16 allowed characters.
    static QString captureName(const QString& fileName, bool* isModel = nullptr);

    QString title() const override;
    const QStringList& names() const { return _names; }
    bool importing() const override { return _started; }
    VXToneCatchImportUtils* sequencer() const { return _sequencer; }

    void tapAllSelectText() override;
    // "Import": asks first when a target slot holds a capture.
    bool import() override;
    // "Cancel" and the close cross: the caller's callback, then the dialog closes.
    void cancel() override;

Q_SIGNALS:
    // Mode 0: the screen below the dialog (the one that opened it) should close too.
    void callerCloseRequested();

private:
    void proceed();
    void convertNext(int k);
    void startTransfer();
    void onStepped();
    void finished();

    Services _s;
    Mode _mode;
    std::function<void()> _optionalCallback;
    QStringList _paths;
    QStringList _names;
    QList<VXByteList> _datas;
    QList<int> _modelIndices;
    QList<int> _targets;
    bool _started = false;
    QPointer<VXToneCatchImportUtils> _sequencer;
    std::shared_ptr<VXProgressInteraction> _progress;
};

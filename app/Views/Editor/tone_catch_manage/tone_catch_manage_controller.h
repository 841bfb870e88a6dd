// The capture manager's state and rules (no widget code): the processor's capture slots as rows
// (every slot, or only the used ones in select mode), the ticks of select mode, each slot's menu
// (export, rename, upload, delete: only for a used slot), the tool bar's actions on the ticked
// slots, and the import entries. Deletes wait for the processor's acknowledgement before they say
// so; every prompt, progress and toast goes through the interactions port.
#pragma once

#include "model/VXModelOperate.h"
#include "model/VXToneCatchExport.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class VXCaptureList;
class VXConnectedDevice;
class VXInteractions;
class VXProgressInteraction;

class ToneCatchManageController : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxSlots = 30;

    struct Services {
        VXCaptureList& captures;
        const VXConnectedDevice& device;
        VXOperateServices operate; // the deletes, one acknowledged slot after the other
        VXInteractions& interactions;
        // "Import from local": the capture import dialog with the user's files.
        std::function<void()> importLocal;
        // "Import from cloud" and "Upload Cloud": the community's screens; empty hides them.
        std::function<void()> importCloud = {};
        std::function<void(const QList<int>&)> upload = {};
        VXModelOperate::Timing deleteTiming{};
        VXToneCatchExportUtils::Timing exportTiming{};
    };

    // One row of the list.
    struct Row {
        int slot = 0;
        QString name;
        bool used = false;
    };

    explicit ToneCatchManageController(Services services, QObject* parent = nullptr);
    ~ToneCatchManageController() override;

    bool selectMode() const { return _selectMode; }
    // Every slot; in select mode only the used ones.
    QList<Row> rows() const;
    bool isTicked(int slot) const { return slot >= 0 && slot < kMaxSlots && _ticked[size_t(slot)]; }
    // "Export", "Upload Cloud" and "Delete" of the tool bar act only with a tick.
    bool anyTicked() const;
    // The ticked slots, ascending.
    QList<int> tickedSlots() const;
    // The entries of a slot's menu act only for a used slot.
    bool menuActive(int slot) const;
    bool canUpload() const { return bool(_s.upload); }
    bool canImportFromCloud() const { return bool(_s.importCloud); }
    // The batch delete or export running now, if any (tests).
    VXModelOperate* batchDelete() const { return _batchDelete; }
    VXToneCatchExportUtils* exporter() const { return _export; }

    // "Select" (true) and "Finished" (false, every tick cleared).
    void setSelectMode(bool on);
    void tick(int slot, bool value);

    // The tool bar, on the ticked slots.
    void exportTicked() { startExport(tickedSlots()); }
    void uploadTicked() { uploadToneCatch(tickedSlots()); }
    void deleteTicked() { startDelete(tickedSlots()); }

    // A slot's menu; nothing happens for a free slot.
    void menuExport(int slot);
    void menuRename(int slot);
    void menuUpload(int slot);
    void menuDelete(int slot);

    void importFromLocal();
    void importFromCloud();

    void startDelete(const QList<int>& slots);
    void startExport(const QList<int>& slots);
    void uploadToneCatch(const QList<int>& slots);

Q_SIGNALS:
    // The rows, the mode or the ticks changed: the view builds again.
    void changed();

private:
    void clearTicks();
    void deleteOne(int slot);
    void rename(int slot, const QString& name);
    void onBatchDeleteStep();
    void onExportStep();
    // The progress dialog's bar and its "done / of" line.
    void showProgress(int done, int of);
    void closeProgress();

    Services _s;
    bool _selectMode = false;
    std::array<bool, kMaxSlots> _ticked{};
    QPointer<VXModelOperate> _batchDelete;
    QPointer<VXToneCatchExportUtils> _export;
    std::shared_ptr<VXProgressInteraction> _progress;
};

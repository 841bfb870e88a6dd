// What a patch row's menu does: import patch files into chosen patches, export patches (and the
// captures they use) to files, clear patches, set their style, copy and paste a patch, rename
// one, upload to the community. An operation on several patches takes the list's
// multi-selection when there is one, else the row's own patch; copy, paste and rename always take
// the row's patch.
//
// The batch steps wait for the processor's acknowledgement of each patch (VXModelOperate), the
// export for its answer (VXModelExport, VXToneCatchExportUtils), so the list shows what the
// processor holds; an operation that ends early reads the patch list again, so rows changed ahead
// of the processor do not stay wrong. Everything the user sees opens through the interactions
// port. No widget code.
#pragma once

#include "model/VXModelExport.h"
#include "model/VXModelOperate.h"
#include "model/VXPresetImport.h"
#include "model/VXToneCatchExport.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class PresetListSourceController;
class VXInteractions;
class VXInteraction;
class VXModelPresetControl;
class VXPresetListState;
class VXProgressInteraction;
enum class VXToastKind;

// The operation a row's menu reports.
enum class PsOperate { ImportPreset, ExportPreset, DeletePreset, UploadPreset, catePreset, copyPreset, pastePreset };
QString psOperateText(PsOperate operation); // "PsOperate.ImportPreset" ...

// The community's side of the menu (the downloads store and the upload form), which the app
// hands in once its community screens exist.
class VXPatchListCommunity {
public:
    virtual ~VXPatchListCommunity() = default;
    // The choice of downloaded patch files, imported into the list's multi-selection (the same
    // list, so the chooser sees what the user selects meanwhile) or the row's patch.
    virtual void openDownloadedPatchImport(const QList<int>& selection, int row) = 0;
    // Whether the downloads store is there to import from (its entry is greyed otherwise).
    virtual bool canImportDownloads() const { return true; }
    // false when the user is not signed in (the sign-in opens instead).
    virtual bool checkLogin() = 0;
    virtual void openPatchUpload(const QList<int>& patches) = 0;
};

// One entry of a row's menu, as the menu shows it.
struct VXPatchMenuEntry {
    enum class Action { importFrom, exportPatch, rename, copy, paste, style, upload, clear };
    Action action;
    QString text;          // translated
    bool enabled = true;   // grey and inactive otherwise
    bool warning = false;  // drawn in red
    QStringList submenu;   // translated entries of a sub-menu (import sources, styles)
    QList<bool> submenuEnabled;
};

class VXPresetListOperations : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxUpload = 50;

    struct Timing {
        int importStartMs = 400;    // after the destinations are chosen
        int pasteRefreshMs = 100;   // the current patch read again after a paste
        VXModelOperate::Timing operate;
        VXModelExport::Timing exportAnswer;
        int captureResendMs = 5000;
    };

    VXPresetListOperations(PresetListSourceController& source, VXPresetListState& state, VXOperateServices services,
                           VXModelPresetControl& currentPatch, VXInteractions& interactions,
                           VXPatchListCommunity* community = nullptr, QObject* parent = nullptr);
    ~VXPresetListOperations() override;

    void setTiming(Timing timing) { _timing = timing; }

    // The entries of a row's menu: the multi-selection greys Rename, Copy and Paste; Paste is grey
    // until a patch was copied; the style groups' rows have no Copy, Paste or Delete Patch.
    static QList<VXPatchMenuEntry> menuEntries(bool multiSelecting, bool styleRow, bool canPaste, bool community);
    // The same with the downloads store's import apart from the upload.
    static QList<VXPatchMenuEntry> menuEntries(bool multiSelecting, bool styleRow, bool canPaste, bool downloads,
                                               bool upload);
    QList<VXPatchMenuEntry> menuEntries(bool styleRow) const;

    // A menu choice on the row of patch `row`; `value` is the style's position for catePreset.
    void operate(PsOperate operation, int value, int row);
    // "Import Patch" with its source (true: the downloads store).
    void importPatches(bool fromDownloads, int row);
    // "Rename": the rename prompt, then renamePatch.
    void askRename(int row);
    void renamePatch(int row, const QString& name);
    // The patches an operation on row `row` takes.
    QList<int> targets(int row) const;

    // The running operations (tests and the screenshots).
    VXModelOperate* importOperate() const { return _importOperate; }
    VXModelOperate* deleteOperate() const { return _deleteOperate; }
    VXModelOperate* styleOperate() const { return _styleOperate; }
    VXModelExport* presetExport() const { return _presetExport; }
    VXToneCatchExportUtils* toneCatchExport() const { return _toneCatchExport; }
    VXPresetClassifier* classifier() const { return _classifier; }

Q_SIGNALS:
    // An operation ended (tests and the screenshots wait for it).
    void operationEnded();

private:
    void startExport(const QList<int>& indices);
    void startExportSon(const QList<int>& indices);
    void onExportQuestion(VXModelExport::Question question);
    void onExportEnded(int state);
    void startCaptureExport();
    void clearPatches(const QList<int>& indices);
    void setStyle(int style, const QList<int>& indices);
    void copyPatch(int row);
    void pastePatch(int row);
    void uploadPatches(const QList<int>& indices);
    void importLocal(int row);
    void classified(int row);
    void importFilePaths(const QStringList& paths, int row);
    VXModelOperate* makeOperate(const QList<int>& indices, uint32_t command);
    void showProgress(const QString& title, const QString& text);
    void setProgress(double fraction);
    void closeProgress();
    void closeImportPicker();
    void toast(const QString& key, VXToastKind kind);
    void warn(const QString& key, bool withCancel = false);
    void operationFailed(VXModelOperate* operation);
    template <typename T>
    void replace(QPointer<T>& field, T* next);

    PresetListSourceController& _source;
    VXPresetListState& _state;
    VXOperateServices _services;
    VXModelPresetControl& _current;
    VXInteractions& _interactions;
    VXPatchListCommunity* _community;
    Timing _timing;
    QPointer<VXModelOperate> _importOperate;
    QPointer<VXModelOperate> _deleteOperate;
    QPointer<VXModelOperate> _styleOperate;
    QPointer<VXModelExport> _presetExport;
    QPointer<VXToneCatchExportUtils> _toneCatchExport;
    QPointer<VXPresetClassifier> _classifier;
    std::shared_ptr<VXProgressInteraction> _progress;
    std::shared_ptr<VXInteraction> _busy;
    std::shared_ptr<VXInteraction> _importPicker;
};

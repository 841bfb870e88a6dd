// The processor's 300 patches as rows of a list: their names, styles, authors and descriptions,
// the style groups, and the list operations (rename, save, copy, move, delete, style) with the
// processor's reports of them. The current patch is another service's (VXModelPresetControl);
// the library keeps the current index on the row that holds the current patch when rows move.
//
// Every operation stores first and then writes; a report from the processor is stored the same
// way without a write. Changes reach views through the list model and the signals below.
//
// The processor reports a copy (0x5000003) and a move (0x5000004) back after doing them. The
// library has already made its own copy or move when it wrote it, so a report that matches one it
// sent (the oldest of those not yet reported, within a few seconds) only confirms it: applying it
// again would move the row a second time.
#pragma once

#include "model/VXByteList.h"
#include "model/VXModelPreset/VXPresetListItemModel.h"
#include "model/VXModelPreset/VXPresetListModel.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QStringList>

#include <deque>

class VXModelPresetControl;
class VXOutbox;
class VXReplyRouter;

class VXPresetLibrary : public QObject {
    Q_OBJECT
public:
    static constexpr int kPresetCount = 300;

    VXPresetLibrary(VXOutbox& outbox, VXReplyRouter& router, VXModelPresetControl& currentPatch,
                    QObject* parent = nullptr);
    ~VXPresetLibrary() override;

    // The 300 rows (empty before the first list answer and after an unplug), and the same rows as
    // the list model the patch-list view binds to.
    const QList<VXPresetListModel>& presetList() const { return _rows->rows(); }
    VXPresetListItemModel* presetListModel() const { return _rows; }
    const QStringList& styleList() const { return _styleList; }
    // The patch held for "Copy", -1 none.
    int copyIndex() const { return _copyIndex; }
    void setCopyIndex(int index) { _copyIndex = index; }
    // How long a copy or move sent waits for the processor's report of it (5 s); tests shorten it.
    void setReportWaitMs(int ms) { _reportWaitMs = ms; }

    // The whole list, or an empty one when the processor went away.
    void setPresetList(QList<VXPresetListModel> rows);

    // ---- requests and operations (each stores, then writes) ----------------------------------
    void startLoadPresetList();
    void requestPresetExportWithIndex(int index);
    bool presetRename(int index, const QString& name);
    // Saves the current patch as patch `index` under `name`; that row takes the name.
    void savePreset(int index, const QString& name);
    void copyPreset(int destination, int source);
    void movePreset(int newIndex, int oldIndex);
    void deletePreset(int index);
    void patchBindStyle(const QString& style, int index);
    // Row `index` takes these texts (a patch file written into it). false outside the list.
    bool setRowTexts(int index, const QString& name, const QString& style, const QString& author, const QString& info);

    // ---- the processor's reports ---------------------------------------------------------------
    // The list answer 0x1080000; false when malformed (the list is kept).
    bool readPresetList(const VXByteList& bytes);
    void presetSwapReport(int a, int b);
    void presetCopyReport(int destination, int source);
    void presetMoveReport(int newIndex, int oldIndex);
    // The style names of the list, once (kept until the next list).
    void createAllModelListType();

Q_SIGNALS:
    // The style names changed.
    void styleListChanged();
    // The processor answered a patch read (0x1000001): patch `index` as its section stream.
    void presetExported(int index, const VXByteList& stream);
    // The processor reported a patch cleared (0x5000001) or its patch list changed (0x1080001).
    void clearReported();
    void listChangeReported();

private:
    struct SentReport {
        uint32_t address = 0;
        int first = 0;
        int second = 0;
        QDeadlineTimer until;
    };
    // The report matches a copy or move this library sent and is still waiting for: it is taken
    // off the list (and must not be applied again).
    bool confirmsOwn(uint32_t address, int first, int second);
    void awaitReport(uint32_t address, int first, int second);
    void onMessage(uint32_t address, const VXByteList& data);
    void renameListRow(int index, const QString& name);
    int currentPresetId() const;
    void followPresetId(int presetId);

    VXOutbox& _outbox;
    VXModelPresetControl& _current;
    VXPresetListItemModel* _rows = nullptr; // a child
    QStringList _styleList;
    int _copyIndex = -1;
    int _reportWaitMs = 5000;
    std::deque<SentReport> _awaitedReports;
};

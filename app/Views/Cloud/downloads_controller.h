// The Downloads page without widgets: the store's Presets folder as a tree (downloaded folders,
// newest first, and loose files; names beginning with "." are hidden), each folder's menu, the
// deletes, and the imports: patch files into patch slots through one batch operation, capture
// files through the capture import dialog. The import page of the patch list and the capture
// manager (CloudImportController) shares the import handling. A patch file can be auditioned
// (written into the processor's edit buffer through the pre-listen service) before it is
// imported; every other row action, and leaving the page, ends the audition.
#pragma once

#include "model/VXModelOperate.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class PreListenerManage;
class UserProvider;
class VXFileManager;
class VXInteraction;
class VXInteractions;
class VXModelPresetControl;
class VXProgressInteraction;

struct DownloadsServices {
    VXFileManager& store;
    const UserProvider& user;
    VXInteractions& interactions;
    VXOperateServices operate;
    VXModelPresetControl& currentPatch;
    // Whether the connected firmware names captures the newer way (30 clone files at once, not 10).
    std::function<bool()> renamesToneCatch;
    // Ends a running audition; every row action does this first.
    std::function<void()> endAudition;
    // The audition of a downloaded patch file; none: the rows offer no audition.
    PreListenerManage* audition = nullptr;
};

// The import handling shared by the Downloads page and the import page: a request to import
// paths of a kind (0 patch files, 1 clone files).
class DownloadsImporter : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxPatchFiles = 300;
    struct Timing {
        int importStartMs = 400;
        VXModelOperate::Timing operate;
    };

    explicit DownloadsImporter(DownloadsServices services, QObject* parent = nullptr);
    ~DownloadsImporter() override;

    void setTiming(Timing timing) { _timing = timing; }
    // The import-location dialog pre-selects these slots; the capture import dialog ticks the
    // first of them, as many as there are files.
    void setPreselected(QList<int> slots) { _preselected = std::move(slots); }
    // The import page refuses a list equal to the one of its operation while that still runs.
    void setRefuseRepeatWhileRunning(bool refuse) { _refuseRepeat = refuse; }

    // Clone files (kind != 0): extension check, the count limit, then the capture import dialog.
    // Patch files: classification, the user-IR prompt, then startImport. `onCaptureClosed` runs
    // when the capture import dialog closes by its close control.
    void handleImport(const QStringList& paths, int kind, std::function<void()> onCaptureClosed = {});
    // The import-location dialog, the progress and the batch operation.
    void startImport(const QStringList& paths);

    VXModelOperate* operation() const { return _operation; }
    double progress() const { return _progress; }
    int cloneLimit() const;

Q_SIGNALS:
    void progressChanged(double progress);
    // The batch import ended with every patch acknowledged.
    void importFinished();
    void importFailed(int status);
    // The capture import dialog sent the files and the user closed its outcome with "OK".
    void capturesImported();

private:
    void onEnded(VXModelOperate* operation, int status);
    void setProgress(double progress);
    void warn(const QString& key);

    DownloadsServices _s;
    Timing _timing;
    QList<int> _preselected;
    bool _refuseRepeat = false;
    QPointer<VXModelOperate> _operation;
    QStringList _operationPaths;
    std::shared_ptr<VXInteraction> _picker;
    std::shared_ptr<VXProgressInteraction> _progressAlert;
    double _progress = 0;
};

class DownloadsController : public QObject {
    Q_OBJECT
public:
    struct Entry {
        QString path;
        bool folder = false;
        bool operator==(const Entry&) const = default;
    };
    enum class MenuItem { importPatch, importFile, remove };

    explicit DownloadsController(DownloadsServices services, QObject* parent = nullptr);
    ~DownloadsController() override;

    // Shown only while signed in.
    bool isShown() const;
    // Reads the Presets folder again.
    void read();
    const QList<Entry>& topLevel() const { return _entries; }
    bool isExpanded(int index) const { return _expanded.value(index); }
    void setExpanded(int index, bool expanded);

    // The entries directly in a folder, by name (code-unit order), hidden ones and folders too.
    static QList<Entry> children(const QString& folder);
    static int entryCount(const QString& folder);
    // "Import Patch " when a direct entry ends in ".prst", "Import File " when one ends in ".tone"
    // or ".clo" (case counts), "Delete" always.
    static QList<MenuItem> menuItems(const QString& folder);
    static QString menuText(MenuItem item);
    // The text after the last "/" (the whole path without one).
    static QString fileName(const QString& path);
    // What a row shows: a folder's name percent-decoded (unchanged when it does not decode), a
    // file's name with the store's escapes undone.
    static QString folderDisplayName(const QString& path);
    static QString fileDisplayName(const QString& path);
    // 0 patch file (".prst"), 1 clone file (anything else).
    static int fileKind(const QString& path);

    // The audition of a patch file: whether this page offers it, whether this file is heard now,
    // and the button's tap (starts it, or ends it while this file is heard; a second tap within
    // kAuditionTapMs of the first on the same file does nothing).
    static constexpr int kAuditionTapMs = 500;
    bool canAudition(const QString& path) const;
    bool isAuditioning(const QString& path) const;
    void toggleAudition(const QString& path);

    void chooseMenu(const QString& folder, MenuItem item);
    // A file row's import icon and delete icon.
    void importFile(const QString& path);
    void askDeleteFile(const QString& path);

    DownloadsImporter& importer() { return _importer; }

Q_SIGNALS:
    void entriesChanged();
    void shownChanged();
    // The audition started, ended or moved to another file.
    void auditionChanged();

private:
    void askDeleteFolder(const QString& folder);
    void endAudition();

    DownloadsServices _s;
    DownloadsImporter _importer;
    QList<Entry> _entries;
    QList<bool> _expanded;
    QHash<QString, QElapsedTimer> _auditionTaps;
};

// The import page of the patch list (patch files, kind 0) and the capture manager (clone files,
// kind 1), without widgets: the store's folders and loose files of the kind, the files the user
// ticks, and "Next", which hands them to the shared import handling (the import-location dialog and
// the batch import, or the capture import dialog). The ticks are the page's own and go with it.
#pragma once

#include "Views/Cloud/downloads_controller.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class CloudImportController : public QObject {
    Q_OBJECT
public:
    using Entry = DownloadsController::Entry;

    // `selectedSlots`: the caller's selected patches (the capture manager: 0 to 9); when empty the
    // caller's `index` is pre-selected instead.
    CloudImportController(int kind, QList<int> selectedSlots, int index, DownloadsServices services,
                          QObject* parent = nullptr);
    ~CloudImportController() override;

    int kind() const { return _kind; }
    // "Choose Download Preset" (kind 0) or "Choose Download Dodod Evuda" (kind 1), translated.
    QString title() const;

    // Reads the store: newest first; files of an excluded kind and folders that are empty or hold
    // only such files are left out; the first folder shown starts open.
    void read();
    const QList<Entry>& topLevel() const { return _entries; }
    bool isExpanded(int index) const { return _expanded.value(index); }
    void setExpanded(int index, bool expanded);
    // A folder's files of the kind, by name.
    static QList<Entry> children(const QString& folder, int kind);
    // The files directly in the folder whose names end in ".prst" (kind 0) or ".tone"/".clo".
    static int countFiles(const QString& folder, int kind);

    bool isChecked(const QString& path) const { return _checked.contains(path); }
    void toggle(const QString& path);
    // The ticked paths in the order ticked.
    const QStringList& pathList() const { return _paths; }
    void clearChecks();

    // Nothing ticked: the error toast; else the import of the ticked files.
    void next();

    DownloadsImporter& importer() { return _importer; }

Q_SIGNALS:
    void entriesChanged();
    void checksChanged();
    // The import finished: the page closes.
    void closeRequested();

private:
    static bool excludedAtTop(const QString& path, int kind);

    int _kind;
    DownloadsServices _s;
    DownloadsImporter _importer;
    QList<Entry> _entries;
    QList<bool> _expanded;
    QStringList _paths;
    QSet<QString> _checked;
};

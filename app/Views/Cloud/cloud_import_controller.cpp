/*
 * Lists the files of one kind from the store's presets directory, remembers which are ticked, and
 * passes the ticks to a DownloadsImporter. read() fills two lists that share an index, the entries
 * and their open flags, while a folder's contents are read from disk again each time children() or
 * countFiles() is called. Ticks are kept by path, apart from the entries, so opening or closing a
 * folder leaves them alone. The importer's finish signals clear the ticks and then ask the owner
 * to close the page.
 */
#include "Views/Cloud/cloud_import_controller.h"

#include "main/vx_interactions.h"
#include "model/cloud/vx_file_manager.h"
#include "res/VXLocalizations.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>

namespace {

// The text after the last dot, case kept: "a.b.PRST" gives "PRST". Both "name" and "name." give an
// empty string.
QString lastExtension(const QString& name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

// Top-level filter, by what is refused: a "notes.txt" passes for either kind, since its ending is
// on neither list.
QStringList excluded(int kind)
{
    return kind == 0 ? QStringList{QString(), QStringLiteral("tone"), QStringLiteral("clo")}
                     : QStringList{QString(), QStringLiteral("prst")};
}

// Filter inside a folder, by what is accepted. The empty entry lets names without an extension
// through.
QStringList kept(int kind)
{
    return kind == 0 ? QStringList{QString(), QStringLiteral("prst")}
                     : QStringList{QString(), QStringLiteral("tone"), QStringLiteral("clo")};
}

} // namespace

CloudImportController::CloudImportController(int kind, QList<int> selectedSlots, int index, DownloadsServices services,
                                             QObject* parent)
    : QObject(parent), _kind(kind), _s(services), _importer(services, this)
{
    // With nothing selected and index 3, the preselection is the one-item list {3}.
    _importer.setPreselected(selectedSlots.isEmpty() ? QList<int>{index} : selectedSlots);
    // The same files are not sent twice while their import runs; after a failure they may be.
    _importer.setRefuseRepeatWhileRunning(true);
    // A finished import closes the page, whether patches or captures went.
    auto done = [this] {
        clearChecks();
        Q_EMIT closeRequested();
    };
    connect(&_importer, &DownloadsImporter::importFinished, this, done);
    connect(&_importer, &DownloadsImporter::capturesImported, this, done);
    // The entriesChanged sent from here comes before an owner can connect, so the owner must fetch
    // the first entries itself.
    read();
}

CloudImportController::~CloudImportController() = default;

QString CloudImportController::title() const
{
    return vxTr(_kind == 0 ? QStringLiteral("Choose Download Preset") : QStringLiteral("Choose Download Dodod Evuda"));
}

// Compares only the ending, so it takes a full path or a bare name; read() passes both.
bool CloudImportController::excludedAtTop(const QString& path, int kind)
{
    // "ends with '.' and one of these": for the empty one, a path that ends with "."
    for (const QString& extension : excluded(kind))
        if (path.endsWith(QLatin1Char('.') + extension))
            return true;
    return false;
}

void CloudImportController::read()
{
    // Open states are lost on a new read, but the ticks are not touched.
    _entries.clear();
    _expanded.clear();
    const QString presets = _s.store.getPresetsDirctory();
    if (!presets.isEmpty()) {
        QFileInfoList infos =
            QDir(presets).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        // Entries with equal times keep the order in which the directory listing gave them.
        std::stable_sort(infos.begin(), infos.end(),
                         [](const QFileInfo& a, const QFileInfo& b) { return a.lastModified() > b.lastModified(); });
        bool firstFolder = true;
        for (const QFileInfo& info : infos) {
            if (info.fileName().startsWith(QLatin1Char('.')) || info.isSymLink())
                continue;
            if (info.isFile()) {
                if (!excludedAtTop(info.filePath(), _kind)) {
                    // Both lists must grow together, because a row's index is used for the entry
                    // and for its open flag.
                    _entries << Entry{info.filePath(), false};
                    _expanded << false;
                }
                continue;
            }
            if (!info.isDir())
                continue;
            const QStringList inside = QDir(info.filePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            // For kind 0, a folder with only a.tone and b.clo is left out; adding c.prst brings it
            // in. Names of subfolders are tested too.
            const bool allExcluded = std::all_of(inside.begin(), inside.end(),
                                                 [this](const QString& name) { return excludedAtTop(name, _kind); });
            if (inside.isEmpty() || allExcluded)
                continue;
            _entries << Entry{info.filePath(), true};
            _expanded << firstFolder;
            firstFolder = false;
        }
    }
    Q_EMIT entriesChanged();
}

// An unchanged state or an index outside the list does nothing, which saves the view a needless
// rebuild.
void CloudImportController::setExpanded(int index, bool expanded)
{
    if (index < 0 || index >= _expanded.size() || _expanded[index] == expanded)
        return;
    _expanded[index] = expanded;
    Q_EMIT entriesChanged();
}

QList<CloudImportController::Entry> CloudImportController::children(const QString& folder, int kind)
{
    QList<Entry> out;
    // Subfolders are dropped, and lowering the case lets "A.PRST" match "prst".
    for (const Entry& e : DownloadsController::children(folder))
        if (!e.folder && kept(kind).contains(lastExtension(DownloadsController::fileName(e.path)).toLower()))
            out << e;
    return out;
}

int CloudImportController::countFiles(const QString& folder, int kind)
{
    int n = 0;
    for (const Entry& e : DownloadsController::children(folder)) {
        const QString name = DownloadsController::fileName(e.path);
        if (e.folder)
            continue;
        // The test adds 0 or 1: for kind 0, a.prst, b.tone and a subfolder count as 1.
        n += kind == 0 ? name.endsWith(QLatin1String(".prst"))
                       : (name.endsWith(QLatin1String(".tone")) || name.endsWith(QLatin1String(".clo")));
    }
    return n;
}

// The set answers isChecked() quickly and the list keeps the order; both must change together or a
// row would show the wrong state.
void CloudImportController::toggle(const QString& path)
{
    if (_checked.contains(path)) {
        _checked.remove(path);
        _paths.removeOne(path);
    } else {
        _checked.insert(path);
        _paths << path;
    }
    Q_EMIT checksChanged();
}

void CloudImportController::clearChecks()
{
    _paths.clear();
    _checked.clear();
    Q_EMIT checksChanged();
}

void CloudImportController::next()
{
    if (_paths.isEmpty()) {
        _s.interactions.toast(vxTr(_kind == 0 ? QStringLiteral("Cannot import an empty file")
                                              : QStringLiteral("Cannot import an empty file ")),
                              VXToastKind::error);
        return;
    }
    // Sorts the member itself, so the files go to the importer in path order and the order of
    // ticking is gone.
    _paths.sort();
    if (_kind != 0) {
        // The callback may run after the page has been destroyed; the guard then turns it into a
        // no-op.
        QPointer<CloudImportController> guard(this);
        _importer.handleImport(_paths, 1, [guard] {
            if (guard)
                guard->clearChecks();
        });
        return;
    }
    _importer.handleImport(_paths, 0);
}

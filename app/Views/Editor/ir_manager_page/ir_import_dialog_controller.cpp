/*
 * Guards the way from a list of picked files to a running import. takeFiles() checks and reads the
 * files and rebuilds the slot selection; import() then turns the ticks into a slot list and hands
 * it, with the bytes already in memory, to a new IR_ImportTask. From there the task drives the
 * progress dialog through signals, and its dialogEnded becomes this controller's closeRequested.
 * takeFiles() has to succeed once before import() can do anything.
 */
#include "Views/Editor/ir_manager_page/ir_import_dialog_controller.h"

#include "Views/Editor/ir_manager_page/slot_selection.h"
#include "main/vx_interactions.h"
#include "model/VXUserIRList.h"
#include "res/VXLocalizations.h"
#include "utils/ex_string.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

IRImportDialogController::IRImportDialogController(Services services, QObject* parent)
    : VXSlotPickController(parent), _s(std::move(services))
{
}

IRImportDialogController::~IRImportDialogController()
{
    if (_progress)
        _progress->close();
}

// Letters and digits are ASCII only, so "Clean (2).wav" passes while a name with an accented
// letter does not; the no-break space U+00A0 is let through beside the plain one.
bool IRImportDialogController::nameAllowed(const QString& fileName)
{
    static const QString punctuation = QStringLiteral(" ~!@#%.&^*,?_+-'\"();:<=>[]\\`{}|$");
    if (fileName.isEmpty())
        return false;
    for (const QChar c : fileName) {
        const ushort u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == 0x00A0
            || punctuation.contains(c);
        if (!ok)
            return false;
    }
    return true;
}

void IRImportDialogController::warn(const QString& title, const QString& text, bool cancellable)
{
    VXConfirmation c;
    c.title = vxTr(title);
    c.text = text.isEmpty() ? QString() : vxTr(text);
    c.cancellable = cancellable;
    _s.interactions.confirm(std::move(c));
}

bool IRImportDialogController::takeFiles(const QStringList& paths)
{
    QStringList names;
    for (const QString& p : paths)
        names << QFileInfo(p).fileName();
    if (!ExString::extensionsAmong(names, {QStringLiteral("wav")})) {
        warn(QStringLiteral("Wrong file type"), QString(), true);
        return false;
    }
    if (paths.size() > kMaxFiles) {
        warn(QStringLiteral("Warning"), QStringLiteral("The number of files imported into IR cannot exceed 50"), false);
        return false;
    }
    const QString unsupported =
        QStringLiteral("The audio file name you selected contains unsupported characters. please try again.");
    for (const QString& n : names) {
        if (!nameAllowed(n)) {
            warn(QStringLiteral("Warning"), unsupported, true);
            return false;
        }
    }
    QList<VXByteList> datas;
    for (const QString& p : paths) {
        QFile f(p);
        if (!f.open(QIODevice::ReadOnly)) {
            qDebug().noquote() << "[IR] cannot read" << p;
            warn(QStringLiteral("Warning"), unsupported, true);
            return false;
        }
        // The task works on these bytes, so the files are not opened again when the import starts.
        const QByteArray all = f.readAll();
        datas << VXByteList(all.begin(), all.end());
    }
    // Stored only once every file has passed, so a refused pick leaves the earlier files and ticks
    // as they were.
    _paths = paths;
    _names = names;
    _datas = datas;
    QStringList slotNames;
    for (const VXUserIR& ir : _s.userIRs.names())
        slotNames << ir.name;
    // There is one row per name in the list; rows from kSlots on could be ticked singly but lie
    // outside the "All Select" walk.
    resetSelection(slotNames, int(_paths.size()), kSlots, _s.interactions,
                   vxTr(QStringLiteral("The selected locations are already more than the IR files your selected.")));
    return true;
}

QString IRImportDialogController::title() const { return vxTr(QStringLiteral("Import IR")); }

bool IRImportDialogController::import()
{
    // No selection exists before takeFiles() has succeeded, and a task once created keeps
    // importing() true until it is deleted, even after it has ended.
    if (!selection() || !selection()->canImport() || importing())
        return false;
    // Ascending order makes the pairs: with three files and slots 2, 5 and 9 ticked, the second
    // file goes to slot 5.
    const QList<int> slots = selection()->selected().mid(0, fileCount());
    _progress = _s.interactions.progress(vxTr(QStringLiteral("Import IR")) + QStringLiteral("..."));
    _progress->setValue(0.0);
    _progress->setStatus(QStringLiteral("0/%1").arg(fileCount()));
    IR_ImportTask::Services services{_s.queue, _s.userIRs, _s.session, _s.interactions, _s.normalise};
    _task = new IR_ImportTask(services, slots, _paths, _datas, _names, _s.timing, this);
    connect(_task, &IR_ImportTask::progressChanged, this, [this](double value, const QString& text) {
        if (_progress) {
            _progress->setValue(value);
            _progress->setStatus(text);
        }
    });
    connect(_task, &IR_ImportTask::progressEnded, this, [this] {
        if (_progress)
            _progress->close();
    });
    connect(_task, &IR_ImportTask::dialogEnded, this, &IRImportDialogController::closeRequested);
    _task->start();
    return true;
}

void IRImportDialogController::cancel() { Q_EMIT closeRequested(); }

// The user IR import dialog as the Edit page opens it: three WAV files picked, two slots ticked,
// the processor's user IRs listed by name; and the same dialog under the import's progress.
#include "gallery.h"

#include "Views/Editor/ir_manager_page/ir_import_dialog_controller.h"
#include "Views/Editor/ir_manager_page/vx_ir_import_dialog.h"
#include "dialog/vx_overlay_interactions.h"
#include "model/VXAppModel.h"
#include "model/VXUserIRList.h"
#include "res/VXLocalizations.h"
#include "utils/vx_task_manager.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Builds the state the import dialog needs from the shared app model, then opens the dialog once
// the stage is on screen. pickedThree() replaces the processor's IR names, writes three stub WAV
// files, feeds them to a new controller and ticks two slots. The first page shows that controller
// as it is; the second ticks a third slot and puts a progress display over the dialog.
IRImportDialogController* pickedThree(QWidget* window)
{
    // Static because QTemporaryDir deletes its directory when destroyed: a local one would take
    // the three files away on return, while the dialog still lists them.
    static QTemporaryDir dir;
    static std::unique_ptr<VXOverlayInteractions> ports;
    ports = std::make_unique<VXOverlayInteractions>(window);
    VXAppModel& root = VXAppModel::current();
    QList<VXUserIR> names;
    const char* named[] = {"Open Back 2x12", "Room Mic", "Greenback 57", "Vintage 30 Far"};
    // The first four names come from the array and the rest are numbered from one, so i = 4 gives
    // "User IR 5".
    for (int i = 0; i < 50; ++i)
        names.append(VXUserIR{i < 4 ? QString::fromLatin1(named[i]) : QStringLiteral("User IR %1").arg(i + 1)});
    root.userIRs().setNames(names);
    QStringList paths;
    for (const char* n : {"Celestion V30.wav", "Jensen C12N.wav", "Ribbon 121.wav"}) {
        const QString path = dir.filePath(QString::fromLatin1(n));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("RIFF");
        paths << path;
    }
    IRImportDialogController::Services s{root.taskQueue(), root.userIRs(), root.deviceSession(), *ports,
                                         [](const QString&) { return QString(); }};
    auto* c = new IRImportDialogController(s);
    c->takeFiles(paths);
    c->tick(4, true);
    c->tick(6, true);
    return c;
}

} // namespace

VX_GALLERY_PAGE(k_ir_import_dialog, "User IR import dialog (2 / 3)")
{
    stage.afterShow([&stage] { VXIRImportDialog::show(stage.host()->window(), pickedThree(stage.host()->window())); });
}

VX_GALLERY_PAGE(k_ir_import_progress, "User IR import progress (1/3)")
{
    stage.afterShow([&stage] {
        static std::unique_ptr<VXOverlayInteractions> ports;
        ports = std::make_unique<VXOverlayInteractions>(stage.host()->window());
        auto* c = pickedThree(stage.host()->window());
        // With slots 4 and 6 already ticked, this makes three slots for three files.
        c->tick(8, true);
        VXIRImportDialog::show(stage.host()->window(), c);
        auto progress = ports->progress(vxTr(QStringLiteral("Import IR")) + QStringLiteral("..."));
        // The value is a fraction, matching the "1/3" in the status text.
        progress->setValue(1.0 / 3);
        progress->setStatus(QStringLiteral("1/3"));
    });
}

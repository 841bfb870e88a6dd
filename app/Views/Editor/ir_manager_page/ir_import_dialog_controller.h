// The user IR import dialog's state and rules (no widget code): the picked WAV files are checked
// (type, count, names, readable), one destination slot is ticked per file among the processor's
// user IR slots, and "Import" starts the import task under a progress dialog of the interactions
// port. The view binds to the signals and the const accessors.
#pragma once

#include "Views/Editor/ir_manager_page/ir_import_task.h"
#include "Views/Editor/ir_manager_page/slot_pick_controller.h"
#include "model/VXByteList.h"
#include "model/VXUserIRFile.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <memory>

class VTaskMangager;
class VXDeviceSession;
class VXInteractions;
class VXProgressInteraction;
class VXUserIRList;

class IRImportDialogController : public VXSlotPickController {
    Q_OBJECT
public:
    static constexpr int kMaxFiles = 50;
    static constexpr int kSlots = 50;

    struct Services {
        VTaskMangager& queue;
        VXUserIRList& userIRs;
        VXDeviceSession& session;
        VXInteractions& interactions;
        VXUserIRFile::Normaliser normalise;
        IR_ImportTask::Timing timing{};
    };

    explicit IRImportDialogController(Services services, QObject* parent = nullptr);
    ~IRImportDialogController() override;

    // The picked files. False, after its prompt, when the dialog must not open: a file that is
    // not ".wav", more than 50 files, a name outside the allowed characters, a file that cannot
    // be read. True: the slots are taken from the user IR list as it is now.
    bool takeFiles(const QStringList& paths);
    // The whole name (extension included) is made of the characters a user IR name may hold.
    static bool nameAllowed(const QString& fileName);

    QString title() const override;
    const QStringList& fileNames() const { return _names; }
    bool importing() const override { return _task != nullptr; }
    IR_ImportTask* task() const { return _task; }

    bool import() override;
    // "Cancel": nothing is imported.
    void cancel() override;

private:
    void warn(const QString& title, const QString& text, bool cancellable);

    Services _s;
    QStringList _paths;
    QStringList _names;
    QList<VXByteList> _datas;
    QPointer<IR_ImportTask> _task;
    std::shared_ptr<VXProgressInteraction> _progress;
};

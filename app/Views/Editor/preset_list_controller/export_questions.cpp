/*
 * Builds one of the two questions for the given export and shows it through the interactions port.
 * The call returns without an answer; the button pressed later passes its answer to the task.
 */
#include "Views/Editor/preset_list_controller/export_questions.h"

#include "main/vx_interactions.h"
#include "res/VXLocalizations.h"

namespace {

QString trKey(const char* key) { return vxTr(QString::fromUtf8(key)); }

} // namespace

void vxAskExportQuestion(VXInteractions& interactions, QPointer<VXModelExport> task, VXModelExport::Question question)
{
    // With the export already gone there is nobody to answer, so the user is not asked.
    if (!task)
        return;
    const bool upload = task->isUpload();
    VXChoice ask;
    // Closing the question without a button would leave the export with no answer, as no dismiss
    // handler is set.
    ask.dismissible = false;
    ask.title = trKey(upload ? "Upload Patch" : "Export Patch");
    if (question == VXModelExport::Question::captures) {
        ask.text = trKey(upload ? "The patches you selected contain clone files, do you want to upload them at the same time?"
                                : "The patches you selected contain clone files, do you want to export them at the same time?");
        ask.extraButton = trKey("Only Patch");
        ask.onConfirm = [task] {
            // Checked again because the export may be deleted while the question is open.
            if (task)
                task->answerCaptures(PsExportToneOperate::psExportWithTone);
        };
        ask.onExtra = [task] {
            if (task)
                task->answerCaptures(PsExportToneOperate::psExportOnlyPatch);
        };
        ask.onCancel = [task] {
            if (task)
                task->answerCaptures(PsExportToneOperate::psExportCancel);
        };
    } else {
        // Only two answers here, so no extra button is set.
        ask.text = trKey(upload ? "The patches you selected contain 3rd party IR files, which won't be uploaded."
                                : "The patches you selected contain 3rd party IR files, which won't be exported.");
        ask.onConfirm = [task] {
            if (task)
                task->answerUserIRs(true);
        };
        ask.onCancel = [task] {
            if (task)
                task->answerUserIRs(false);
        };
    }
    interactions.choose(std::move(ask));
}

/*
 * Walks the list of patch indexes one at a time: a request starts the answer timer, the matching
 * answer is parsed and held in _answer, and write() turns it into a file or an empty entry before
 * the next request goes out. When a patch needs a choice, the walk halts with _question set and
 * resumes in decide() once the user has answered. Choices last for the whole run, so later patches
 * reuse them. Completion, time-out, a lost processor and a failed write all end in finish().
 */
#include "model/VXModelExport.h"

#include "model/VXBaseDefine.h"
#include "model/VXConnectedDevice.h"
#include "model/VXModelManager/VXPresetFile.h"
#include "model/VXModelPreset/VXModelPreset.h"
#include "model/VXModelPreset/VXPresetLibrary.h"

#include <QDebug>

VXModelExport::VXModelExport(QList<int> presetIndexes, VXPresetLibrary& library, const VXConnectedDevice& device,
                             const VXPresetLinks& links, QObject* parent)
    : QObject(parent), _presetIndexes(std::move(presetIndexes)), _library(library), _device(device), _links(links)
{
    _answerTimer.setSingleShot(true);
    _answerTimer.setTimerType(Qt::PreciseTimer); // resends and time-outs are counted against the clock
    connect(&_answerTimer, &QTimer::timeout, this, [this] {
        qWarning().noquote() << "patch export: no answer for patch" << _presetIndexes.value(_currentIndex);
        finish(timedOut);
    });
    connect(&_library, &VXPresetLibrary::presetExported, this, &VXModelExport::onExported);
    // A lost processor ends the export at once, even while a question is open and the timer is
    // stopped. _started is tested too because _exportState is already running before the start.
    connect(&_device, &VXConnectedDevice::changed, this, [this] {
        if (_started && _exportState == running && _device.model() == VXDeviceModel::none)
            finish(timedOut);
    });
}

VXModelExport::~VXModelExport() = default;

QString VXModelExport::baseName(VXDeviceModel model, int index, const QString& name)
{
    return vxPresetBankName(model, index) + QLatin1Char('-') + strPathToUrlPath(name);
}

bool VXModelExport::checkExportRealAllDone() const
{
    for (const auto& [index, file] : _exportedFiles)
        if (!file.isEmpty())
            return true;
    return false;
}

void VXModelExport::startGetPresets()
{
    if (_started)
        return;
    _started = true;
    _irOperate = PsExportIrOperate::psExportIrNone;
    _currentIndex = 0;
    // An empty list ends inside this call, so ended must be connected before startGetPresets() is
    // called.
    if (_presetIndexes.isEmpty()) {
        finish(done);
        return;
    }
    requestCurrent();
}

void VXModelExport::requestCurrent()
{
    _library.requestPresetExportWithIndex(_presetIndexes.value(_currentIndex));
    // Restarting the single-shot timer gives each patch the full waiting time.
    _answerTimer.start(_timing.answerTimeoutMs);
}

void VXModelExport::onExported(int index, const VXByteList& stream)
{
    // Late, repeated or foreign answers, and answers while a question waits, are not this step's.
    if (!_started || _exportState != running || _question != Question::none || checkExportAllDone()
        || index != _presetIndexes.value(_currentIndex, -1))
        return;
    Answer answer;
    answer.index = index;
    answer.stream = stream;
    const VXPresetBuild build = VXModelPreset::create(stream, index);
    if (build.preset && build.read.ok()) {
        answer.captures = build.preset->getToneIndexListByPreset(_links);
        answer.hasCaptures = !answer.captures.isEmpty();
        answer.usesUserIR = build.preset->isUserIRPreset();
    } else {
        // The file holds the processor's bytes whatever they are; nothing to ask about.
        qWarning().noquote() << "patch export: patch" << index << "does not read:" << build.read.error;
    }
    // Held in the member because decide() may run much later, when the user answers.
    _answer = std::move(answer);
    // A patch with neither is written whatever was chosen before; a psExportCancel given for an
    // earlier patch does not leave it out.
    if (!_answer->hasCaptures && !_answer->usesUserIR) {
        write(false);
        return;
    }
    // Captures are asked about first; a patch that also uses user IRs can get its second question
    // from decide().
    if (_answer->hasCaptures && _toneOperate == PsExportToneOperate::psExportToneNone) {
        ask(Question::captures);
        return;
    }
    decide();
}

void VXModelExport::ask(Question question)
{
    // A prompt may stay open as long as the user likes: no time-out meanwhile.
    _answerTimer.stop();
    // Set before the signal, since a slot may answer directly from it and an answer that does not
    // match _question is ignored.
    _question = question;
    Q_EMIT questionAsked(question);
}

void VXModelExport::answerCaptures(PsExportToneOperate choice)
{
    if (_question != Question::captures || choice == PsExportToneOperate::psExportToneNone
        || _exportState != running)
        return;
    _toneOperate = choice;
    // Cleared before decide(), which may ask about user IRs next; clearing it afterwards would
    // wipe that new question.
    _question = Question::none;
    decide();
}

void VXModelExport::answerUserIRs(bool exportThem)
{
    if (_question != Question::userIRs || _exportState != running)
        return;
    _irOperate = exportThem ? PsExportIrOperate::psExportIrContinue : PsExportIrOperate::psExportIrJump;
    _question = Question::none;
    decide();
}

void VXModelExport::decide()
{
    const Answer& a = *_answer;
    const PsExportToneOperate c = _toneOperate;
    // With a single patch, cancelling settles the whole export, so the user IR question is
    // skipped.
    if (_presetIndexes.size() == 1 && c == PsExportToneOperate::psExportCancel) {
        write(true);
        return;
    }
    // The user IR choice outranks the capture choice: psExportIrJump leaves the patch out before
    // its captures can be collected.
    if (a.usesUserIR) {
        switch (_irOperate) {
        case PsExportIrOperate::psExportIrJump:
            write(true);
            return;
        case PsExportIrOperate::psExportIrNone:
            ask(Question::userIRs);
            return;
        case PsExportIrOperate::psExportIrContinue:
            // The capture choice counts only for a patch that has captures; one with user IRs
            // alone is still written after psExportCancel.
            if (a.hasCaptures && c == PsExportToneOperate::psExportCancel) {
                write(true);
                return;
            }
            if (a.hasCaptures && c == PsExportToneOperate::psExportWithTone)
                addToneCatchExport();
            write(false);
            return;
        }
    }
    // Only patches with captures and no user IR get here, so the capture choice alone decides.
    if (c == PsExportToneOperate::psExportWithTone)
        addToneCatchExport();
    write(c == PsExportToneOperate::psExportCancel);
}

void VXModelExport::addToneCatchExport()
{
    // Slots are listed once, patches per slot: patch 3 using slots 5 and 7, then patch 4 using 7,
    // gives slots 5, 7 and patches 5: {3}, 7: {3, 4}.
    for (int slot : _answer->captures) {
        if (!_toneCatchSlots.contains(slot))
            _toneCatchSlots.append(slot);
        _toneCatchPresets[slot].append(_answer->index);
    }
}

void VXModelExport::write(bool jump)
{
    // Moved out first, so the local copy stays valid when requestCurrent() or finish() moves on.
    const Answer a = std::move(*_answer);
    _answer.reset();
    _answerTimer.stop();
    const VXPresetListModel* row = _library.presetListModel()->row(a.index);
    const QString base = baseName(_device.model(), a.index, row ? row->name : QString());
    const QString file = VXPresetFile::getSaveFileWithSavePath(_savePath, base);
    if (jump) {
        // The empty entry still counts as answered; without it checkExportAllDone() would never
        // become true.
        _exportedFiles.emplace_back(a.index, QString());
    } else {
        // A file that did not reach the disk is no export: the user is told, and nothing more is
        // asked of the processor.
        if (!VXPresetFile::exportPresetToFilePath(file, a.stream)) {
            qWarning().noquote() << "patch export: cannot write" << file;
            _failedFile = file;
            finish(writeFailed);
            return;
        }
        _exportedFiles.emplace_back(a.index, file);
    }
    ++_currentIndex;
    if (checkExportAllDone()) {
        finish(done);
        return;
    }
    requestCurrent();
    Q_EMIT stepped(answeredCount());
}

void VXModelExport::finish(int state)
{
    _answerTimer.stop();
    _question = Question::none;
    _answer.reset();
    // Leaving running makes later answers, choices and device changes fall through their guards,
    // so ended is emitted once.
    _exportState = state;
    Q_EMIT ended(state);
}

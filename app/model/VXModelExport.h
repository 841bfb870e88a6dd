// The patch export: patches of the processor written to patch files (".prst") in a folder. The
// processor is asked for one patch at a time (0x1000001 {index}); each answer becomes one file
// named by its bank and position and the patch's name ("A02-3-Lead.prst"; a taken name gets " 1",
// " 2" ... before the extension, nothing is overwritten). An answer that does not come within 15 s
// ends the export.
//
// Patches that use captures (which live in the processor's capture slots, not in the patch) and
// patches that use user IRs (which cannot be exported at all) need a choice of the user, asked
// once per export: the export stops, announces it, and goes on when the starter hands the answer
// back. The captures the user wants kept are collected for a capture export after the last patch.
// The export opens nothing itself. Everything runs on the UI thread.
#pragma once

#include "model/VXByteList.h"
#include "model/VXDeviceModel.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>
#include <utility>
#include <vector>

class VXConnectedDevice;
class VXPresetLibrary;
struct VXPresetLinks;

enum class PsExportIrOperate { psExportIrNone, psExportIrContinue, psExportIrJump };
enum class PsExportToneOperate { psExportToneNone, psExportWithTone, psExportOnlyPatch, psExportCancel };

class VXModelExport : public QObject {
    Q_OBJECT
public:
    enum State { running = 0, done = 1, timedOut = -1, writeFailed = -2 };
    // What the export waits for, if anything.
    enum class Question { none, captures, userIRs };

    struct Timing {
        int answerTimeoutMs = 15000;
    };

    VXModelExport(QList<int> presetIndexes, VXPresetLibrary& library, const VXConnectedDevice& device,
                  const VXPresetLinks& links, QObject* parent = nullptr);
    ~VXModelExport() override;

    void setSavePath(const QString& folder) { _savePath = folder; }
    void setUpload(bool upload) { _isUpload = upload; }
    void setTiming(Timing timing) { _timing = timing; }

    // Asks for the first patch. Once only.
    void startGetPresets();
    // The user's answers. A capture choice of psExportToneNone is ignored.
    void answerCaptures(PsExportToneOperate choice);
    void answerUserIRs(bool exportThem);

    const QList<int>& presetIndexes() const { return _presetIndexes; }
    int currentIndex() const { return _currentIndex; }
    int answeredCount() const { return int(_exportedFiles.size()); }
    // Patch index -> written file, "" for a patch left out, in the order of the answers.
    const std::vector<std::pair<int, QString>>& exportedFiles() const { return _exportedFiles; }
    // The file whose write failed (state writeFailed).
    const QString& failedFile() const { return _failedFile; }
    const QString& savePath() const { return _savePath; }
    bool isUpload() const { return _isUpload; }
    PsExportIrOperate irOperate() const { return _irOperate; }
    PsExportToneOperate toneOperate() const { return _toneOperate; }
    int exportState() const { return _exportState; }
    Question waitingFor() const { return _question; }
    // The capture slots the written patches use, in the order first met, and for each slot the
    // patches that use it.
    const QList<int>& toneCatchSlots() const { return _toneCatchSlots; }
    const QHash<int, QList<int>>& toneCatchPresets() const { return _toneCatchPresets; }
    // Every patch is answered (written or left out).
    bool checkExportAllDone() const { return answeredCount() >= _presetIndexes.size(); }
    // At least one file was written.
    bool checkExportRealAllDone() const;

    // "A", the bank as two digits, "-", the position, "-" and the name with the characters a
    // file name cannot hold escaped.
    static QString baseName(VXDeviceModel model, int index, const QString& name);

Q_SIGNALS:
    // A patch was answered (written or left out) and another follows.
    void stepped(int answered);
    // The export waits for answerCaptures / answerUserIRs.
    void questionAsked(VXModelExport::Question question);
    // The export ended with exportState(): once.
    void ended(int state);

private:
    struct Answer {
        int index = -1;
        VXByteList stream;
        bool hasCaptures = false;
        bool usesUserIR = false;
        QList<int> captures;
    };
    void onExported(int index, const VXByteList& stream);
    void decide();
    void ask(Question question);
    void write(bool jump);
    void addToneCatchExport();
    void requestCurrent();
    void finish(int state);

    QList<int> _presetIndexes;
    VXPresetLibrary& _library;
    const VXConnectedDevice& _device;
    const VXPresetLinks& _links;
    Timing _timing;
    QTimer _answerTimer;
    int _currentIndex = 0;
    std::vector<std::pair<int, QString>> _exportedFiles;
    QString _savePath;
    QString _failedFile;
    bool _isUpload = false;
    bool _started = false;
    PsExportIrOperate _irOperate = PsExportIrOperate::psExportIrNone;
    PsExportToneOperate _toneOperate = PsExportToneOperate::psExportToneNone;
    int _exportState = running;
    Question _question = Question::none;
    std::optional<Answer> _answer; // the answer being handled (held while a question waits)
    QList<int> _toneCatchSlots;
    QHash<int, QList<int>> _toneCatchPresets;
};

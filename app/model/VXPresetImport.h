// Which picked files a patch import takes. The rules, without any prompt (the screen that starts
// an import asks the user; these only decide):
//  - more than 300 files are refused before any is read; each name must end in ".prst" (exactly,
//    case counts);
//  - each file is classified: an old patch file (code 1, or 2 when it uses user IRs), else a
//    current-form file (0, or -2 when it uses user IRs), else dropped (-1: an empty text or list,
//    nothing after decompression, no readable patch); a file that cannot be read or decoded at all
//    refuses the whole selection;
//  - the files that use user IRs form a group of their own, which the user may leave out.
//
// Reading, Base64 and JSON run on one worker thread; the decompression (a call into the device
// library, which runs on the UI thread only) and the patch reading run on the UI thread, one file
// per turn of the event loop, so the window stays responsive through 300 files.
#pragma once

#include "model/VXByteList.h"
#include "model/VXModelManager/VXPresetFile.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <memory>
#include <vector>

namespace VXPresetImport {

constexpr int kMaxFiles = 300;

enum class Refusal {
    none,
    tooMany,      // "The number of files imported into patch cannot exceed 300"
    badExtension, // "Patche file extension error. ..."
    wrongFile,    // "Wrong patch file. ..."
};

// The name ends in ".prst": the part after its last "." (the whole name without one), exactly.
bool hasPatchExtension(const QString& path);
// The refusal of a picked selection before anything is read.
Refusal checkPicked(const QStringList& paths);

// One file as the worker read it.
struct FileRead {
    QString path;
    bool unreadable = false; // cannot be opened, too large, or shorter than a header
    int oldCode = -1;        // the old-form test: -1 not an old patch file, 1, 2 (user IRs)
    VXPresetFileText text;   // the text layers, for a file that is not old-form
};
// Reads and decodes one file's text layers; no library call (any thread).
FileRead readFile(const QString& path);
// The classification code of a read file: 1, 2, 0, -2 or -1; `malformed` when the file refuses
// the whole selection. Decompresses (UI thread).
int classifyRead(const FileRead& read, bool* malformed);

struct Classification {
    bool failed = false; // a file could not be read or decoded
    QStringList normal;  // codes 0 and 1, in the order given
    QStringList userIR;  // codes 2 and -2
};
// Puts a file of classification code `code` in its group (codes -1 in none).
void place(Classification& c, const QString& path, int code);
// Everything on the calling thread (the downloads entry; tests).
Classification classify(const QStringList& paths);

// What an import takes after the classification, for the answer to the user-IR prompt.
enum class UserIrAnswer {
    notAsked, // no file uses user IRs
    confirm,  // OK: every usable file, the plain ones first
    cancel,   // Cancel or the close cross: the plain files
    dismiss,  // a tap outside: nothing
};
// The classification refuses the selection (failed, or no usable file).
bool refuses(const Classification& c);
bool needsUserIrAnswer(const Classification& c);
QStringList accepted(const Classification& c, UserIrAnswer answer);

} // namespace VXPresetImport

// The classification of picked files: read on a worker, decompressed on the UI thread.
class VXPresetClassifier : public QObject {
    Q_OBJECT
public:
    explicit VXPresetClassifier(QObject* parent = nullptr);
    // Stops the worker between two files and waits for it.
    ~VXPresetClassifier() override;

    // Once; finished() follows, on the UI thread.
    void start(const QStringList& paths);
    bool isRunning() const { return _running; }
    const VXPresetImport::Classification& result() const { return _result; }

Q_SIGNALS:
    void finished();

private:
    void step();
    void done();

    std::unique_ptr<QThread> _worker;
    std::shared_ptr<std::vector<VXPresetImport::FileRead>> _reads;
    std::shared_ptr<std::atomic<bool>> _stop;
    size_t _next = 0;
    bool _running = false;
    VXPresetImport::Classification _result;
};

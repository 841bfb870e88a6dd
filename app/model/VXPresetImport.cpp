/*
 * Sorts picked patch files into plain ones and ones that use user IRs, or refuses the selection.
 * readFile produces a FileRead, classifyRead turns it into a code, and place files the path under
 * that code. classify runs this chain on the calling thread, while VXPresetClassifier runs
 * readFile on a worker and the rest in step(). Both end at the first malformed file and then
 * return no paths at all.
 */
#include "model/VXPresetImport.h"

#include "model/VXModelPreset/VXModelPreset.h"
#include "usb_tools/VXDeviceManager.h"

#include <QFileInfo>
#include <QTimer>

namespace VXPresetImport {

bool hasPatchExtension(const QString& path)
{
    // Taking the file name first keeps a dot in a folder name from counting. "a.b.prst" passes,
    // "a.PRST" fails, and a bare "prst" passes because a name without a dot is compared whole.
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? name : name.mid(dot + 1);
    return extension == QLatin1String("prst");
}

Refusal checkPicked(const QStringList& paths)
{
    // The count is tested first: 301 files give tooMany even when one of them also has a wrong
    // extension. An empty selection gives none.
    if (paths.size() > kMaxFiles)
        return Refusal::tooMany;
    for (const QString& path : paths)
        if (!hasPatchExtension(path))
            return Refusal::badExtension;
    return Refusal::none;
}

FileRead readFile(const QString& path)
{
    FileRead read;
    read.path = path;
    const std::optional<VXByteList> bytes = VXPresetFile::readPatchFile(path);
    // Unreadable, larger than any patch file, or shorter than the old form's magic: not one of ours.
    if (!bytes || bytes->size() < 4) {
        read.unreadable = true;
        return read;
    }
    // The text layers are decoded only when the old-form test gives -1. For an old file `text`
    // keeps its default, so classifyRead has to look at oldCode before it looks at text.
    read.oldCode = VXModelPreset::checkOldPresetBytes(*bytes);
    if (read.oldCode == -1)
        read.text = VXPresetFile::readPresetFileText(
            QByteArray(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size())));
    return read;
}

// A return of -1 alone only drops the file; it is `malformed` that makes the caller refuse the
// whole selection.
int classifyRead(const FileRead& read, bool* malformed)
{
    *malformed = false;
    if (read.unreadable) {
        *malformed = true;
        return -1;
    }
    if (read.oldCode != -1)
        return read.oldCode;
    switch (read.text.kind) {
    case VXPresetFileText::Kind::malformed:
        *malformed = true;
        return -1;
    case VXPresetFileText::Kind::empty:
        return -1;
    case VXPresetFileText::Kind::compressed:
        break;
    }
    const VXByteList stream = VXDeviceManager::startDecompressData(read.text.compressed);
    if (stream.empty())
        return -1;
    const VXPresetBuild build = VXModelPreset::create(stream, -1);
    // A preset alone is not enough: one whose read reported an error is dropped too.
    if (!build.preset || !build.read.ok())
        return -1;
    return build.preset->isUserIRPreset() ? -2 : 0;
}

void place(Classification& c, const QString& path, int code)
{
    if (code == 0 || code == 1)
        c.normal.append(path);
    else if (code == 2 || code == -2)
        c.userIR.append(path);
}

Classification classify(const QStringList& paths)
{
    Classification c;
    for (const QString& path : paths) {
        if (path.isEmpty())
            continue;
        bool malformed = false;
        const int code = classifyRead(readFile(path), &malformed);
        if (malformed) {
            // Paths placed before the bad file are taken out again, so a failed result never
            // carries a partial selection.
            c.failed = true;
            c.normal.clear();
            c.userIR.clear();
            return c;
        }
        place(c, path, code);
    }
    return c;
}

bool refuses(const Classification& c) { return c.failed || (c.normal.isEmpty() && c.userIR.isEmpty()); }

bool needsUserIrAnswer(const Classification& c) { return !refuses(c) && !c.userIR.isEmpty(); }

QStringList accepted(const Classification& c, UserIrAnswer answer)
{
    if (refuses(c))
        return {};
    switch (answer) {
    case UserIrAnswer::notAsked:
    case UserIrAnswer::cancel:
        // When every usable file uses user IRs, cancel gives an empty list.
        return c.normal;
    case UserIrAnswer::confirm:
        return c.normal + c.userIR;
    case UserIrAnswer::dismiss:
        return {};
    }
    return {};
}

} // namespace VXPresetImport

// ---------------------------------------------------------------------------------------------

VXPresetClassifier::VXPresetClassifier(QObject* parent)
    : QObject(parent)
    , _reads(std::make_shared<std::vector<VXPresetImport::FileRead>>())
    , _stop(std::make_shared<std::atomic<bool>>(false))
{
}

VXPresetClassifier::~VXPresetClassifier()
{
    // The worker's lambda uses this object, so the thread must end before the object goes. The
    // flag is read between files, so the wait lasts no longer than the file being read.
    _stop->store(true);
    if (_worker)
        _worker->wait();
}

void VXPresetClassifier::start(const QStringList& paths)
{
    // _worker is never reset, so a second start is ignored even after finished().
    if (_running || _worker)
        return;
    _running = true;
    // The worker has its own memory: the paths in, the reads out; it touches nothing else.
    _worker.reset(QThread::create([this, paths, reads = _reads, stop = _stop] {
        reads->reserve(size_t(paths.size()));
        for (const QString& path : paths) {
            if (stop->load())
                return;
            if (path.isEmpty())
                continue;
            reads->push_back(VXPresetImport::readFile(path));
            // A file that refuses the selection ends the reading: the rest would not be used.
            const auto& last = reads->back();
            // Leaving by break still posts step(), which then meets the bad file and reports it;
            // the return on a stop posts nothing.
            if (last.unreadable || (last.oldCode == -1 && last.text.kind == VXPresetFileText::Kind::malformed))
                break;
        }
        // The object waits for this thread before it goes, so it is alive to receive the call.
        QMetaObject::invokeMethod(this, [this] { step(); }, Qt::QueuedConnection);
    }));
    _worker->start();
}

void VXPresetClassifier::step()
{
    // _reads has no lock, so it may be read here only once the worker has ended. If no path was
    // read, the list is empty and done() follows at once.
    if (_next == 0 && _worker)
        _worker->wait(); // it has posted this call as its last act
    if (_next >= _reads->size()) {
        done();
        return;
    }
    bool malformed = false;
    const auto& read = (*_reads)[_next++];
    const int code = VXPresetImport::classifyRead(read, &malformed);
    if (malformed) {
        _result = {};
        _result.failed = true;
        done();
        return;
    }
    VXPresetImport::place(_result, read.path, code);
    // One file per turn of the event loop: input and painting go on between files.
    QTimer::singleShot(0, this, [this] { step(); });
}

void VXPresetClassifier::done()
{
    // Cleared before the signal, so a slot connected to finished() already sees isRunning() as
    // false.
    _running = false;
    Q_EMIT finished();
}

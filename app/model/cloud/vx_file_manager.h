// The downloads store: the community patches and captures the user downloaded, kept under one
// root folder (the app's data folder; tests hand a temporary one).
//
//   Presets/{store name}[_N]/   the unpacked files of one download, directly in the folder
//   DownloadPresets/{store name}.zip, DownloadTones/{store name}.zip   the zips, kept
//
// A download is never seen half done:
//  - the zip is received whole (at most kMaxZipBytes) and written under a temporary name that
//    replaces the old zip only once it is complete, so a failed re-download keeps the old one;
//  - it is unpacked into a hidden staging folder in Presets (the pages hide "."-names), renamed to
//    its final name once every entry is written, and removed when the unpack fails;
//  - downloads that share a store name run one after the other (they share the zip's name).
// The unpack refuses hostile archives (VXZipUnpack).
#pragma once

#include "model/cloud/vx_zip_unpack.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>

class HttpRequestUtil;
class UserProvider;
struct ToneListElement;
struct VXModelCloudPreset;
struct VXHttpResult;

enum class CloudCellState {
    CloudCellState_Download_Sucess,
    CloudCellState_Downloading_Error,
    CloudCellState_Downloading_Error_Timeout,
    CloudCellState_Connect_Error,
};

// "CloudCellState." followed by the value's name.
QString cloudCellStateText(CloudCellState state);

class VXFileManager : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxZipBytes = 64 * 1024 * 1024;
    // A store name longer than this (UTF-8 bytes) is cut and encoded: with "_N" and ".zip" it must
    // still be a file name.
    static constexpr int kMaxStoreNameBytes = 240;

    using Done = std::function<void(CloudCellState)>;

    VXFileManager(QString root, HttpRequestUtil& requests, const UserProvider& user, QObject* parent = nullptr);
    ~VXFileManager() override;

    // The root folder (the application-support folder in the app).
    QString getDocDirectory() const { return _root; }
    // Each is created when missing; "" when it cannot be.
    QString getPresetsDirctory() const;
    QString getDownloadPresetsDirctory() const;
    QString getDownloadTonesDirctory() const;

    // Fetches the item's zip and unpacks it into Presets. `done` runs once with the result, on
    // the event loop, unless `context` is gone by then; a store name in use waits its turn.
    void downloadPresetFile(const VXModelCloudPreset& item, QObject* context, Done done);
    void downloadToneFile(const ToneListElement& item, QObject* context, Done done);

    // The store name of an item: a name with "/" (or one that could not be a folder name as it
    // stands: empty, ".", "..", dot-led, with a control character, too long) cut to 20 UTF-16
    // units and percent-encoded as a URI component, a leading "." as "%2E"; an empty name gives
    // the id. Any other name unchanged.
    static QString storeName(const QString& name, int64_t id);
    // Presets/{name}, or the first free {name}_N from 1.
    static QString freeFolderName(const QString& presetsFolder, const QString& name);

    // Staging folders (".unpack-*" in Presets) that a crash left behind; one younger than this may
    // belong to another editor unpacking right now and stays.
    static constexpr int kStaleStagingSeconds = 10 * 60;
    // Removes the stale staging folders of a Presets folder (links and files by that name stay);
    // the store does it when it opens. Returns how many went.
    static int sweepStaleStaging(const QString& presetsFolder);

    // Tests shorten nothing here: the request's limits come from the request layer's timing.
    VXZipUnpack::Limits unpackLimits;

private:
    enum class Kind { patch, tone };
    struct Job {
        Kind kind;
        int64_t id = 0;
        QString storeName;
        QPointer<QObject> context;
        bool hasContext = false;
        Done done;
    };

    void enqueue(Job job);
    void start(const Job& job);
    void finishJob(const Job& job, CloudCellState state);
    CloudCellState store(const Job& job, const VXHttpResult& result);
    QString folder(const QString& name) const;

    QString _root;
    HttpRequestUtil& _requests;
    const UserProvider& _user;
    // Jobs per store name; the first of each list is running.
    QHash<QString, QList<Job>> _queues;
};

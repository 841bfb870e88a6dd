// The pre-listen of the community: a downloaded patch file is written into the processor's edit
// buffer so the user hears it before importing it. The state is running once the processor
// acknowledged that write; cancelling tells the processor the pre-listen ends. A new pre-listen
// first ends the one before, its write too when that still waits for its acknowledgement: left
// running it would send the old patch again over the new one.
//
// One per app (the composition root's); it opens nothing: the screen that starts a pre-listen
// shows what startListener answers.
#pragma once

#include "model/VXModelOperate.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

class VXOutbox;

class PreListenerManage : public QObject {
    Q_OBJECT
public:
    enum class State { idle, running };
    enum class Start {
        started,   // the write into the edit buffer is on its way
        noNetwork, // " Network Not Connected": nothing sent
        notAPatch, // the file holds no patch the processor can take: nothing sent
    };
    // The pause between ending a pre-listen and writing the next patch.
    static constexpr int kSettleMs = 100;

    // `online`: the connectivity check (unknown counts as online).
    PreListenerManage(VXOperateServices operate, VXOutbox& outbox, std::function<bool()> online,
                      QObject* parent = nullptr);
    ~PreListenerManage() override;

    State state() const { return _state; }
    const QString& filePath() const { return _path; }
    // The write of the file last asked for, while it runs or until the next pre-listen.
    VXModelOperate* operation() const { return _operation; }
    void setSettleMs(int ms) { _settleMs = ms; }
    void setTiming(VXModelOperate::Timing timing) { _timing = timing; }

    // Ends a pre-listen that is on (and a write that still waits), then checks the network and
    // the file and writes it into the edit buffer, kSettleMs later when one was ended.
    Start startListener(const QString& path);
    // Tells the processor the pre-listen ends (0x5000016, once: nothing in the idle state). A
    // write that still waits for its acknowledgement is ended as well (nothing is sent for it).
    void cancelListener();

Q_SIGNALS:
    // The state, the file or the operation changed.
    void changed();

private:
    void write();
    void endWaitingWrite();
    void onEnded(int status);

    VXOperateServices _operate;
    VXOutbox& _outbox;
    std::function<bool()> _online;
    State _state = State::idle;
    QString _path;
    QPointer<VXModelOperate> _operation;
    QTimer _settle;
    int _settleMs = kSettleMs;
    VXModelOperate::Timing _timing{};
};

/*
 * Runs small state machines one at a time from a queue. Each task maps a state and an input to an
 * action and a next state, and the manager feeds inputs to the front task alone. When that task
 * reaches kFinished it leaves the queue and the next one receives kStart. Adding a task only
 * queues it, so the first one needs its start input from outside.
 */
#include "utils/vx_task_manager.h"

#include <QDebug>

#include <algorithm>

void VTask::AddRunCallBack(int state, int input, Callback callback, int nextState)
{
    // A second registration for the same state and input replaces the first.
    _transitions[state][input] = CallAndNextstate{std::move(callback), nextState};
}

bool VTask::hasTransition(int state, int input) const
{
    const auto s = _transitions.find(state);
    return s != _transitions.end() && s->second.count(input) != 0;
}

TASK_RET VTask::FsmRun(int input, std::any& record)
{
    qDebug().noquote() << "[FSM] Now state" << _state << ", input:" << input;
    const auto s = _transitions.find(_state);
    // An input the state does not know leaves state and record untouched.
    if (s == _transitions.end() || s->second.count(input) == 0) {
        qDebug().noquote() << "[FSM] Error, undefine state input";
        return TASK_RET::FAILED;
    }
    // The state moves before the action runs: an input the action feeds meets the new state.
    const CallAndNextstate step = s->second.at(input);
    _state = step.nextState;
    qDebug().noquote() << "[FSM] state switch to" << _state;
    if (step.callback)
        step.callback(record);
    // Reads the current state, not step.nextState, because the action may have fed a further input
    // that moved it on.
    if (_state == kFinished) {
        qDebug().noquote() << "Task, finished.";
        return TASK_RET::FINISH;
    }
    return TASK_RET::RUNNING;
}

void VTask::cancelled()
{
    // Told once: the callback may drop the last reference to whatever owns the task.
    auto onCancel = std::move(_onCancel);
    _onCancel = nullptr;
    if (onCancel)
        onCancel();
}

VTaskMangager::VTaskMangager() { qDebug().noquote() << "[FSM] VTaskManager init."; }

VTaskMangager::~VTaskMangager() = default;

bool VTaskMangager::contains(const std::shared_ptr<VTask>& task) const
{
    return std::find(_tasks.begin(), _tasks.end(), task) != _tasks.end();
}

bool VTaskMangager::AddNewTask(std::shared_ptr<VTask> task)
{
    bool replaced = false;
    std::shared_ptr<VTask> dropped;
    if (int(_tasks.size()) >= kCapacity) {
        qDebug().noquote() << "[FSM] task full, replace last.";
        // The newest waiting task gives way, and is told only after the new one is queued, so its
        // callback meets a complete queue.
        dropped = _tasks.back();
        _tasks.pop_back();
        replaced = true;
    }
    _tasks.push_back(std::move(task));
    qDebug().noquote() << "[FSM] Add new task , ret:" << (replaced ? "true" : "false");
    if (dropped)
        dropped->cancelled();
    return replaced;
}

void VTaskMangager::InputEvent(int input) { run(input, nullptr); }

void VTaskMangager::InputEvent(int input, std::any record) { run(input, &record); }

void VTaskMangager::run(int input, std::any* record)
{
    if (_tasks.empty()) {
        qDebug().noquote() << "[FSM] No task now.";
        return;
    }
    // Held while it runs: an action may empty the queue.
    const std::shared_ptr<VTask> task = _tasks.front();
    TASK_RET ret;
    if (record) {
        ret = task->FsmRun(input, *record);
        // Kept with the task, including what the action changed, so a later input without a record
        // continues from it.
        task->input() = *record;
    } else {
        ret = task->FsmRun(input, task->input());
    }
    if (ret == TASK_RET::FINISH) {
        qDebug().noquote() << "[FSM] Task finished.";
        // Searched for again, since the action may have removed the task or reordered the queue.
        const auto at = std::find(_tasks.begin(), _tasks.end(), task);
        if (at != _tasks.end())
            _tasks.erase(at);
        if (!_tasks.empty()) {
            qDebug().noquote() << "[FSM] Auto start next task.";
            run(VTask::kStart, nullptr);
        }
    }
    qDebug().noquote() << "[FSM]Input run finished.";
}

void VTaskMangager::cancelalltask()
{
    std::vector<std::shared_ptr<VTask>> tasks;
    // The queue is emptied first, so a cancel callback can add tasks without disturbing this loop,
    // and those tasks stay.
    tasks.swap(_tasks);
    for (const auto& t : tasks)
        t->cancelled();
}

void VTaskMangager::removeTask(const std::shared_ptr<VTask>& task)
{
    const auto at = std::find(_tasks.begin(), _tasks.end(), task);
    if (at == _tasks.end())
        return;
    // Only removing the front task starts the next one; taking out a waiting task leaves the
    // running one alone. The removed task's cancel callback is not called.
    const bool wasRunning = at == _tasks.begin();
    _tasks.erase(at);
    if (wasRunning && !_tasks.empty())
        run(VTask::kStart, nullptr);
}

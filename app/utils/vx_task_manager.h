// A queue of finite-state tasks for long device operations that are stepped by what the processor
// answers (the user IR import). One task runs at a time and one more may wait; each step looks
// up the transition of (state, input), moves to its next state and then runs its action, so an
// action that feeds a further input reaches the task in its new state. State 1000 is finished;
// input 128 starts a task.
//
// A task that leaves the queue without finishing (replaced while it waited, or dropped by
// cancelAll) is told through its cancel callback, so that its owner can stop its timers and
// close what it has on screen.
#pragma once

#include <QString>

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <vector>

enum class TASK_RET { RUNNING, FINISH, FAILED };

class VTask {
public:
    static constexpr int kFinished = 1000;
    static constexpr int kStart = 128;

    using Callback = std::function<void(std::any&)>;
    struct CallAndNextstate {
        Callback callback;
        int nextState = 0;
    };

    explicit VTask(int state = 0, std::any input = {}) : _state(state), _input(std::move(input)) {}

    int state() const { return _state; }
    std::any& input() { return _input; }

    // (state, input) -> (callback, next state); replaces an existing transition of the pair.
    void AddRunCallBack(int state, int input, Callback callback, int nextState);
    bool hasTransition(int state, int input) const;
    TASK_RET FsmRun(int input, std::any& record);

    // Runs when the task leaves the queue without finishing.
    void setCancelCallback(std::function<void()> onCancel) { _onCancel = std::move(onCancel); }
    void cancelled();

private:
    int _state;
    std::any _input;
    std::map<int, std::map<int, CallAndNextstate>> _transitions;
    std::function<void()> _onCancel;
};

class VTaskMangager {
public:
    static constexpr int kCapacity = 2;

    VTaskMangager();
    ~VTaskMangager();
    VTaskMangager(const VTaskMangager&) = delete;
    VTaskMangager& operator=(const VTaskMangager&) = delete;

    // Appends the task; with the queue full the waiting one is dropped first (and told). True
    // when one was dropped. Does not start the task.
    bool AddNewTask(std::shared_ptr<VTask> task);
    // Feeds the input to the running task (with the record, when given, stored into it); a
    // finished task leaves and the next one gets input 128. No task, or no transition: nothing.
    void InputEvent(int input);
    void InputEvent(int input, std::any record);
    // Empties the queue; every task in it is told it was cancelled.
    void cancelalltask();
    // Takes one task out without telling it (its owner is going); the next one starts when the
    // running one was taken.
    void removeTask(const std::shared_ptr<VTask>& task);

    int count() const { return int(_tasks.size()); }
    std::shared_ptr<VTask> head() const { return _tasks.empty() ? nullptr : _tasks.front(); }
    bool contains(const std::shared_ptr<VTask>& task) const;

private:
    void run(int input, std::any* record);
    std::vector<std::shared_ptr<VTask>> _tasks;
};

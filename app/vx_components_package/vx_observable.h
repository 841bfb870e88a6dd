// An observable value for views that redraw when it changes (the progress and status of a
// progress dialog, for example). The owner sets it; views connect to changed().
#pragma once

#include <QObject>

#include <utility>

class VXNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    void changed();
};

template <typename T>
class VXObservable : public VXNotifier {
public:
    explicit VXObservable(T value = T()) : _value(std::move(value)) {}
    const T& value() const { return _value; }
    // Notifies only when the value really changes.
    void setValue(T value)
    {
        if (value == _value)
            return;
        _value = std::move(value);
        Q_EMIT changed();
    }

private:
    T _value;
};

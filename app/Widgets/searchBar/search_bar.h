// SearchBarWidget: the one-line search input of the community lists: a rounded frame with a
// search icon, the hint "Search" while empty, and a clear icon while the input has the focus and
// holds text.
//
// Callbacks: onChanged(text) after every change of the text; onComplete() when the user completes
// the input (Enter: the focus leaves the input, the text stays); onClear() after a tap on the
// clear icon (which first empties the input and reports "" through onChanged).
#pragma once

#include "vx_components_package/vx_size.h"

#include <QWidget>

#include <functional>

class QLineEdit;
class VXCloseIcon;

class SearchBarWidget : public QWidget {
    Q_OBJECT
public:
    SearchBarWidget(std::function<void(const QString&)> onChanged, std::function<void()> onComplete,
                    std::function<void()> onClear = {}, QWidget* parent = nullptr);

    QLineEdit* input() const { return _input; }
    // The clear icon (shown or not).
    QWidget* clearIcon() const { return _clear; }
    bool isClearShown() const;

    QSize sizeHint() const override { return {VXSize::w(260), VXSize::h(36)}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    void updateClear();

    std::function<void(const QString&)> _onChanged;
    std::function<void()> _onComplete;
    std::function<void()> _onClear;
    QLineEdit* _input;
    QWidget* _clear;
};

// The knob panel: the parameter controls of the selected slot's model, centred in wrapped lines
// (up to five without scrolling), in a scroll area for more, for IR and capture models, or in one
// row after the band scale for band models. A refresh for the same model updates every control in
// place, so a knob under the pointer or in a drag is never made again.
#pragma once

#include "Views/Editor/knob_view/knob_view_controller.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QScrollArea;
class VXKnobControlWidget;

class VXKnobView : public QWidget {
    Q_OBJECT
public:
    // What the IR / capture button opens; the button shows only once its screen installs this.
    using MoreAction = std::function<void(bool isIR, QWidget* context)>;
    static void setMoreButtonAction(MoreAction action);

    explicit VXKnobView(QWidget* parent = nullptr);

    VXKnobViewController& controller() { return *_controller; }
    const VXKnobViewController::Content& content() const { return _content; }
    // The controls shown now, in knob order.
    const QList<QPointer<VXKnobControlWidget>>& controls() const { return _controls; }
    QScrollArea* scrollArea() const { return _scroll; }
    // How many times the controls were made anew (tests).
    int constructions() const { return _constructions; }

    void refresh(bool scrollToTop = false);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void construct();
    bool sameShape(const VXKnobViewController::Content& next) const;
    void refreshInPlace();

    VXKnobViewController* _controller;
    VXKnobViewController::Content _content;
    QList<QPointer<VXKnobControlWidget>> _controls;
    QWidget* _body = nullptr;
    QScrollArea* _scroll = nullptr;
    const QObject* _viewport = nullptr; // compared only: it may be going away when it reports

    int _constructions = 0;
};

// The knob panel: the parameter controls of the selected slot's model, centred in wrapped lines
// (up to five without scrolling), in a scroll area for more, for IR and capture models, or in one
// row after the band scale for band models. A refresh for the same model updates every control in
// place, so a knob under the pointer or in a drag is never made again; another slot or model
// builds the panel anew and scrolls it back to the top.
//
// IR and capture models get a button above their controls that asks for the user IR import or the
// capture manager (moreRequested); it shows once something listens to that request.
//
// The controls and the button take the look's accent colour, again whenever the preferences
// announce another.
#pragma once

#include "Views/Editor/knob_view/knob_view_controller.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QScrollArea;
class VXKnobControlWidget;
class VXModelPresetControl;
class GlobalSoftwareSettings;

class VXKnobView : public QWidget {
    Q_OBJECT
public:
    VXKnobView(VXModelPresetControl& patch, GlobalSoftwareSettings& preferences, QWidget* parent = nullptr);

    VXKnobViewController& controller() { return *_controller; }
    const VXKnobViewController::Content& content() const { return _content; }
    // The controls shown now, in knob order.
    const QList<QPointer<VXKnobControlWidget>>& controls() const { return _controls; }
    QScrollArea* scrollArea() const { return _scroll; }
    // The IR / capture button while it is shown, else null.
    QWidget* moreButton() const { return _more; }
    // How many times the panel took its content from the current patch, and how many of those
    // made the controls anew (tests and the benchmark).
    int builds() const { return _builds; }
    int constructions() const { return _constructions; }

    // Takes the content from the current patch: in place for the same slot and model, else built
    // anew and scrolled to the top.
    void refresh();

Q_SIGNALS:
    // The IR button (isIR) or the capture button was pressed: the user IR import or the capture
    // manager is to open.
    void moreRequested(bool isIR);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void connectNotify(const QMetaMethod& signal) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void construct();
    bool sameShape(const VXKnobViewController::Content& next) const;
    void refreshInPlace();
    bool moreWanted() const;
    void followAccent();
    // The IR / capture button's look: black, framed and lettered in the accent colour.
    void styleMore();

    VXKnobViewController* _controller;
    VXKnobViewController::Content _content;
    QColor _accent;
    QList<QPointer<VXKnobControlWidget>> _controls;
    QWidget* _body = nullptr;
    QScrollArea* _scroll = nullptr;
    QWidget* _more = nullptr;
    bool _moreShown = false;
    const QObject* _viewport = nullptr; // compared only: it may be going away when it reports

    int _builds = 0;
    int _constructions = 0;
};

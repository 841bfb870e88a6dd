// The Global EQ page (954 x 580 design points): the control row (output, level, master switch,
// reset), the response graph with a drag handle per filter that is on, and a column per filter
// (on/off, frequency, Q, gain). Everything is refreshed in place from the model when it changes;
// a handle being dragged keeps its place and its drag across a refresh.
#pragma once

#include "Views/Global/eq/vx_global_eq_painter.h"

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QWidget>

class EQSliderWidget;
class ImageButton;
class VXDownboxRow;
class VXGlobalEQController;

// The drawn curves, in the painter's own width and height.
class VXGlobalEQCurves : public QWidget {
    Q_OBJECT
public:
    VXGlobalEQCurves(const VXGlobalEQController& controller, QWidget* parent = nullptr);
    int paints() const { return _paints; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    const VXGlobalEQController& _controller;
    int _paints = 0;
};

// One drag handle: its filter's icon; its movement is kept inside its layer.
class VXGlobalEQHandle : public QWidget {
    Q_OBJECT
public:
    VXGlobalEQHandle(VXGlobalEQController& controller, int filter, QWidget* layer);
    int filter() const { return _filter; }
    bool dragging() const { return _dragging; }
    // Placed from the model, unless it is being dragged.
    void place();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    VXGlobalEQController& _controller;
    int _filter;
    bool _dragging = false;
    QPointF _grab;
    QPointF _last;
};

class VXGlobalEQ : public QWidget {
    Q_OBJECT
public:
    // Height first, then width, in design points; the controller is started here.
    VXGlobalEQ(VXGlobalEQController& controller, double height = 580, double width = 954, QWidget* parent = nullptr);

    VXGlobalEQHandle* handle(int filter) const { return _handles.value(filter); }
    ImageButton* filterButton(int filter) const { return _buttons.value(filter); }
    // Slider 0 frequency, 1 Q, 2 gain of a filter's column.
    EQSliderWidget* filterSlider(int filter, int slider) const;
    EQSliderWidget* levelSlider() const { return _level; }
    VXDownboxRow* outputRow() const { return _output; }
    QWidget* switchBox() const { return _switch; }
    QWidget* resetBox() const { return _reset; }
    VXGlobalEQCurves* curves() const { return _curves; }
    QWidget* cutLayer() const { return _cutLayer; }
    QWidget* gainLayer() const { return _gainLayer; }
    int refreshes() const { return _refreshes; }

protected:
    void mousePressEvent(QMouseEvent*) override;

private:
    void layoutPage();
    void refresh();

    VXGlobalEQController& _controller;
    double _designHeight;
    double _designWidth;
    QWidget* _content;
    QWidget* _for = nullptr;
    VXDownboxRow* _output = nullptr;
    QWidget* _volIcon;
    EQSliderWidget* _level;
    QWidget* _switch;
    QWidget* _reset;
    QWidget* _graph;
    VXGlobalEQCurves* _curves;
    QList<QWidget*> _levelLabels;
    QList<QWidget*> _freqLabels;
    QWidget* _cutLayer;
    QWidget* _gainLayer;
    QList<VXGlobalEQHandle*> _handles;
    QList<QWidget*> _captions;
    QList<ImageButton*> _buttons;
    QList<EQSliderWidget*> _sliders; // 3 per filter
    int _refreshes = 0;
};

// The routing panel: shown by the editor page in place of the model browser and the knob panel
// while a routing node of the chain view is selected. A header of two framed boxes (the node's
// kind and its title) at the left, the node's rows at the right in a scrolling column. It reads
// everything from RoutingPanelController and refreshes its rows in place while the same rows stay
// on show; a node with other rows gets new ones.
#pragma once

#include "Views/Editor/routing/routing_panel_controller.h"

#include <QList>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;
class EffectChainProvider;
class VXConnectedDevice;
class VXModelPresetControl;

class EffectOperateParameterWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowGap = 34;
    static constexpr int kFieldWidth = 200;
    static constexpr int kLeftGap = 10;
    static constexpr int kHeaderHeight = 40;

    // Edits the routing of `patch`'s current patch at the node `chain` marks selected.
    EffectOperateParameterWidget(VXModelPresetControl& patch, EffectChainProvider& chain,
                                 const VXConnectedDevice& device, QWidget* parent = nullptr);

    RoutingPanelController& controller() { return *_controller; }
    // What is on show (tests).
    RoutingHeader shownHeader() const { return _header; }
    const QList<RoutingRow>& shownRows() const { return _rows; }
    // The row widget of a title key (VXDownboxRow, VXDownboxMapRow or VXParameSliderRow), or null.
    QWidget* rowWidget(const QString& key) const;
    QWidget* kindBox() const { return _kindBox; }
    QWidget* titleBox() const { return _titleBox; }
    QScrollArea* scrollArea() const { return _scroll; }
    int buildCount() const { return _builds; }

    // Reads the selected node's header and rows again.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool sameShape(const QList<RoutingRow>& rows) const;
    QWidget* makeRow(const RoutingRow& row) const;
    void refreshRow(QWidget* widget, const RoutingRow& row) const;

    EffectChainProvider& _chain;
    RoutingPanelController* _controller;
    QWidget* _kindBox;
    QWidget* _titleDivider;
    QWidget* _titleBox;
    QScrollArea* _scroll;
    QVBoxLayout* _column;
    RoutingHeader _header;
    QList<RoutingRow> _rows;
    QList<QWidget*> _rowWidgets;
    int _builds = 0;
};

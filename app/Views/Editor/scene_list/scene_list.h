// The scene column of the editor page: one button per scene of the current patch and, on newer
// firmware, the rename button beside the selected scene.
#pragma once

#include "Views/Editor/scene_list/scene_list_controller.h"

#include <QRectF>
#include <QWidget>

class VXConnectedDevice;
class VXInteractions;
class VXModelPresetControl;

class SceneList : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 120;
    static constexpr int kRowHeight = 36;
    static constexpr int kRowGap = 2;

    SceneList(VXModelPresetControl& patch, const VXConnectedDevice& device, VXInteractions& interactions,
              QWidget* parent = nullptr);
    SceneListController& controller() { return *_controller; }

    QRectF buttonRect(int scene) const;
    QRectF renameRect(int scene) const;
    int hoverIndex() const { return _hoverIndex; }
    void refresh();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int rowAt(const QPointF& at) const;

    SceneListController* _controller;
    int _hoverIndex = -1;
};

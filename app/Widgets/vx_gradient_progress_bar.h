// An empty slot of the editor page beside its main area: 6 wide with a margin of 2 on either side
// and 200 high. It draws nothing; its controller carries no state.
#pragma once

#include "vx_components_package/vx_scaled.h"

#include <QObject>
#include <QWidget>

class GradientProgressController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
};

class VXGradientProgress : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 200;
    explicit VXGradientProgress(QWidget* parent = nullptr) : QWidget(parent) { VXScaled::fixedSize(this, 6 + 2 * 2, kHeight); }
};

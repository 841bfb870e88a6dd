// The crop dialog of the upload forms' cover: the picked picture with a frame of fixed 3 : 2
// shape that the user drags about (and sizes with the wheel or the corner handle); the picture
// outside the frame is dimmed. "Sure" hands the framed part of the picture (in the picture's own
// pixels) to its owner and closes; "Cancel" or a tap outside closes without a result.
#pragma once

#include "Views/Cloud/upload/upload_rows.h"
#include "Widgets/overlay/VXOverlayHost.h"

#include <QImage>
#include <QRect>
#include <QWidget>

#include <functional>

class QAbstractButton;

// The crop view: the picture fitted into the view, the frame over it.
class VXCropView : public QWidget {
    Q_OBJECT
public:
    explicit VXCropView(QImage picture, QWidget* parent = nullptr);

    // The frame in the picture's pixels; always 3 : 2 (to the pixel) and inside the picture.
    QRect frame() const;
    void setFrame(const QRectF& frame);
    // The largest 3 : 2 frame that fits, centred.
    static QRectF initialFrame(const QSize& picture);
    QImage framedPart() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void wheelEvent(QWheelEvent*) override;

private:
    QRectF shown() const; // where the picture is drawn
    QRectF frameOnScreen() const;
    void clampFrame();

    QImage _picture;
    QRectF _frame; // picture pixels
    QPointF _grab;
    bool _dragging = false;
    bool _sizing = false;
};

class ImageCropPage : public VXUploadPanel {
    Q_OBJECT
public:
    static constexpr double kWidth = 400;
    static constexpr double kHeight = 300;

    ImageCropPage(QImage picture, std::function<void(const QImage&)> onCropped, QWidget* parent = nullptr);

    // Opens the dialog over the window of `context`; a closed handle when there is none.
    static VXOverlayRef open(QWidget* context, QImage picture, std::function<void(const QImage&)> onCropped);

    VXCropView* view() const { return _view; }
    QAbstractButton* sureButton() const { return _sure; }
    QAbstractButton* cancelButton() const { return _cancel; }

private:
    VXCropView* _view;
    QAbstractButton* _sure;
    QAbstractButton* _cancel;
    std::function<void(const QImage&)> _onCropped;
};

// The import page as a dialog on the overlay host: the title, a close control, the downloaded
// folders (the first open) and loose files of its kind with a check box per file, and "Next"
// across the bottom. A tap outside closes it; a finished import closes it too.
#pragma once

#include "Views/Cloud/cloud_import_controller.h"
#include "Widgets/overlay/VXOverlayHost.h"

#include <QList>
#include <QWidget>

class QAbstractButton;
class QScrollArea;
class QVBoxLayout;

class CloudImportView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kWidth = 529;
    static constexpr double kHeight = 490;

    CloudImportView(int kind, QList<int> selectedSlots, int index, DownloadsServices services, QWidget* parent = nullptr);
    ~CloudImportView() override;

    // Opens the page in the window's overlay host of `anchor`.
    static VXOverlayRef open(QWidget* anchor, int kind, QList<int> selectedSlots, int index, DownloadsServices services);

    CloudImportController& controller() const { return *_controller; }
    QList<QWidget*> rows() const { return _rows; }
    // The row of a folder or file shown now, or null.
    QWidget* rowFor(const QString& path) const;
    QAbstractButton* nextButton() const { return _next; }
    QAbstractButton* closeButton() const { return _close; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    void rebuild();
    void closeSelf();

    CloudImportController* _controller;
    QWidget* _card;
    QScrollArea* _scroll;
    QWidget* _holder;
    QVBoxLayout* _column;
    QAbstractButton* _next;
    QAbstractButton* _close;
    QList<QWidget*> _rows;
    std::weak_ptr<VXOverlayHandle> _handle;
    bool _pressedOutside = false;
};

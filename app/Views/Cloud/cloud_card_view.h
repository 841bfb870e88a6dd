// One result card of a browse list (a shared patch or capture), painted, with its controls: a tap
// on the card opens the item's web page; the share cell copies its link; the like cell likes or
// unlikes; the download button downloads (a painted spinner stands in while it runs); in the
// user's own uploads a Delete box asks and deletes. Every action goes to the list's controller.
// The avatar ("avatar_url") and a capture's category icon ("category_icon") come through the
// picture fetcher when the card is first drawn; the letter circle (and a chip without an icon)
// stands until a picture has arrived, and stays when none can be had.
#pragma once

#include "Widgets/vx_spinner.h"

#include <QPointer>
#include <QRectF>
#include <QWidget>

class CloudListController;
class FilterControl;
class VXPictureFetcher;

class CloudCardView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kHeight = 110;

    // avatar: the circle (not a control: a tap there opens the card).
    enum class Spot { none, card, share, like, download, remove, avatar };

    CloudCardView(CloudListController& list, const FilterControl& filters, VXPictureFetcher& pictures, int row,
                  QWidget* parent = nullptr);

    int row() const { return _row; }
    // Where each control lies now (tests tap them).
    QRectF spotRect(Spot spot) const;
    bool isDownloadShown() const;
    VXSpinner* spinner() const { return _spinner; }
    // What the last paint drew: the avatar picture (else the letter circle), the category icon.
    bool paintedAvatarPicture() const { return _paintedAvatar; }
    bool paintedCategoryIcon() const { return _paintedIcon; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    Spot spotAt(const QPointF& point) const;
    void refreshDownloading();
    void paintChip(QPainter& p, QRectF& at, const QString& text, const QColor& fill, const QColor& ink, double right,
                   const QImage& icon = QImage());
    QString avatarAddress() const;
    QString iconAddress() const;

    CloudListController& _list;
    const FilterControl& _filters;
    VXPictureFetcher& _pictures;
    int _row;
    bool _paintedAvatar = false;
    bool _paintedIcon = false;
    Spot _pressed = Spot::none;
    QPointer<VXSpinner> _spinner;
};

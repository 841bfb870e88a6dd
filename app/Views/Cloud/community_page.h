// The community tab: a side menu of six rows (Presets, Tones, then under "My": Downloads, My
// Uploads, My Favorites, My Subscription) with "Learn More" at its foot, and the content of the
// selected row: a browse list, made afresh at every change of row, or the Downloads page.
#pragma once

#include "Views/Cloud/cloud_list_view.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class CommunityPageController;
class QAbstractButton;
class QVBoxLayout;
class VelmoraCommunityController;

class CommunityPage : public QWidget {
    Q_OBJECT
public:
    struct Services {
        CloudListView::Services lists;
        VelmoraCommunityController& menu;
    };
    // What the Downloads row shows; none: an empty area (a build without that page).
    using DownloadsFactory = std::function<QWidget*(QWidget* parent)>;

    CommunityPage(Services services, DownloadsFactory downloads = {}, QWidget* parent = nullptr);
    ~CommunityPage() override;

    CommunityPageController& controller() const { return *_controller; }
    QAbstractButton* row(int index) const { return _rows.value(index); }
    QAbstractButton* learnMore() const { return _learnMore; }
    // The content shown now (a CloudListView, the Downloads page, or an empty area).
    QWidget* content() const { return _content; }

private:
    void showContent();

    Services _s;
    DownloadsFactory _downloads;
    CommunityPageController* _controller;
    QList<QAbstractButton*> _rows;
    QAbstractButton* _learnMore = nullptr;
    QVBoxLayout* _contentColumn = nullptr;
    QPointer<QWidget> _content;
};

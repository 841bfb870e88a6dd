// The test-only gallery: every control, dialog and alert of the UI kit on pages of a 1300 x 740
// window, in English or Chinese, for looking at and for screenshots. See README.md here.
#pragma once

#include "Widgets/overlay/VXOverlayHost.h"

#include <QLabel>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QGridLayout;

// What a page builds into: the window, its overlay host and a canvas with a grid of cells.
class GalleryStage {
public:
    explicit GalleryStage(QWidget* window);

    QWidget* window() const { return _window; }
    VXOverlayHost* host() const { return _host.get(); }
    QWidget* canvas() const { return _canvas; }

    // Starts a fresh page: closes every layer and empties the canvas.
    void reset(const QString& title);

    // Places a control in the next cell with a small caption above it (cells fill rows of
    // `columns`, each `cellWidth` wide). Returns the control.
    QWidget* add(const QString& caption, QWidget* control);
    void setColumns(int columns, int cellWidth);
    // Starts a new row of cells.
    void newRow();

    // The status line at the bottom shows the last thing a control reported, so a control that
    // does nothing is visible in a screenshot.
    void log(const QString& what);
    std::function<void()> logger(const QString& what);

    // A button that runs `open` (a dialog, an alert) when tapped; `open` also runs once after the
    // page is shown, so the screenshot shows what it opens.
    void opener(const QString& caption, std::function<void()> open);

    // Runs after the page is shown and laid out (open dialogs, show toasts here).
    void afterShow(std::function<void()> action) { _afterShow.push_back(std::move(action)); }
    void runAfterShow();

private:
    QWidget* _window;
    std::unique_ptr<VXOverlayHost> _host;
    QPointer<QWidget> _canvas;
    QGridLayout* _grid = nullptr;
    QLabel* _title = nullptr;
    QLabel* _status = nullptr;
    int _columns = 4;
    int _cellWidth = 300;
    int _row = 0;
    int _column = 0;
    std::vector<std::function<void()>> _afterShow;
};

struct GalleryPage {
    QString id;    // file name of its screenshot
    QString title; // heading shown on the page
    std::function<void(GalleryStage&)> build;
};

std::vector<GalleryPage>& galleryPages();

struct GalleryPageRegistrar {
    GalleryPageRegistrar(const char* id, const char* title, std::function<void(GalleryStage&)> build)
    {
        galleryPages().push_back({QString::fromUtf8(id), QString::fromUtf8(title), std::move(build)});
    }
};

// Defines a page: VX_GALLERY_PAGE(buttons, "Buttons") { stage.add(...); }
#define VX_GALLERY_PAGE(ID, TITLE)                                                                 \
    static void vxGalleryPage_##ID(GalleryStage& stage);                                          \
    static const GalleryPageRegistrar vxGalleryRegistrar_##ID(#ID, TITLE, vxGalleryPage_##ID);    \
    static void vxGalleryPage_##ID(GalleryStage& stage)

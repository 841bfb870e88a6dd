// The in-window overlay host: every dialog, alert, menu, busy overlay and toast of a window is a
// layer over the window's content, opened here and closed through the handle it returns.
//
// Rules the screens rely on:
//  - open() returns a handle; handle->close() closes exactly that layer (never "the topmost"),
//    closing a closed handle does nothing, and closed(reason) is emitted once;
//  - layers stack in opening order; toast layers stay above every other layer, take no focus and
//    let every input through to what lies beneath;
//  - a modal layer covers the window with its barrier (a colour with its opacity) and takes all
//    pointer input: a tap on the barrier closes the layer when it is dismissible, else nothing;
//  - Escape goes to the topmost modal layer, which closes or refuses it as its options say;
//  - keyboard focus stays inside the topmost modal layer while it is open and goes back to where
//    it was when the layer closes;
//  - no nested event loops, no extra windows: everything stays inside the host window.
#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class VXOverlayHost;
class VXOverlayLayer;

enum class VXCloseReason {
    Code,     // the owner closed it (its own buttons, an operation that ended)
    Escape,   // the Escape key
    Barrier,  // a tap on the barrier of a dismissible layer
    HostGone, // the host or its window was destroyed
};

enum class VXTransition {
    None,
    Fade,            // barrier and content fade in
    SlideFromBottom, // content rises from below the window while the barrier fades in
};

struct VXLayerOptions {
    // The barrier's colour and opacity (the alpha channel). Transparent draws nothing.
    QColor barrierColor = QColor(0, 0, 0, 0);
    bool barrierDismissible = false;
    // Escape closes the layer (reason Escape) when true; when false it is refused.
    bool escapeCloses = true;
    // Toast layers: above all others, no focus, no input (the window stays usable).
    bool toast = false;
    // Where the content sits: x and y from -1 (left/top) to 1 (right/bottom), 0 is the centre.
    QPointF alignment{0, 0};
    // The content fills the whole layer instead of taking its size hint.
    bool fill = false;
    VXTransition transition = VXTransition::Fade;
    int transitionMs = 150;
};

// One open (or once open) layer. Keep the shared pointer as long as you need the handle; the
// host keeps it alive while the layer is open.
class VXOverlayHandle : public QObject {
    Q_OBJECT
public:
    ~VXOverlayHandle() override;
    // A handle that was never open (what a dialog returns when there is no window to show it in).
    static std::shared_ptr<VXOverlayHandle> makeClosed();

    bool isOpen() const { return _open; }
    // Closes this layer; does nothing once closed.
    void close(VXCloseReason reason = VXCloseReason::Code);
    // The widget shown in the layer (null once closed).
    QWidget* content() const;
    VXOverlayHost* host() const { return _host; }
    const VXLayerOptions& options() const { return _options; }

Q_SIGNALS:
    void closed(VXCloseReason reason);

private:
    friend class VXOverlayHost;
    VXOverlayHandle(VXOverlayHost* host, const VXLayerOptions& options);

    QPointer<VXOverlayHost> _host;
    QPointer<VXOverlayLayer> _layer;
    VXLayerOptions _options;
    QPointer<QWidget> _focusBefore;
    bool _open = false;
};
using VXOverlayRef = std::shared_ptr<VXOverlayHandle>;

class VXOverlayHost : public QObject {
    Q_OBJECT
public:
    // Covers `window` (usually the main window); the first host made becomes the current one.
    explicit VXOverlayHost(QWidget* window);
    ~VXOverlayHost() override;

    // The host dialogs and toasts use when the caller names none (the main window's).
    static VXOverlayHost* current();
    static void setCurrent(VXOverlayHost* host);
    // The host of the window that holds `context`, else the current host.
    static VXOverlayHost* forWidget(const QWidget* context);

    // Animations off: layers appear and toasts stand at their final look at once (screenshots,
    // tests). On by default.
    static void setAnimationsEnabled(bool enabled);
    static bool animationsEnabled();

    // Opens `content` in a new layer on top (toasts: on top of everything). The host takes the
    // widget; it is deleted when the layer closes.
    VXOverlayRef open(QWidget* content, const VXLayerOptions& options = {});

    QWidget* window() const { return _window; }
    QSize size() const;
    // Open layers in stacking order, bottom first (toast layers last).
    QList<VXOverlayRef> layers() const { return _layers; }
    // The topmost open layer that is not a toast, or null.
    VXOverlayRef topmostModal() const;
    // The topmost open layer of any kind, or null.
    VXOverlayRef topmost() const { return _layers.isEmpty() ? nullptr : _layers.last(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class VXOverlayHandle;
    friend class VXOverlayLayer;
    void closeLayer(VXOverlayHandle* handle, VXCloseReason reason);
    void restack();
    void onFocusChanged(QWidget* old, QWidget* now);
    bool inWindow(const QObject* object) const;
    void focusInto(VXOverlayLayer* layer);

    QPointer<QWidget> _window;
    QList<VXOverlayRef> _layers;
    bool _restacking = false;
};

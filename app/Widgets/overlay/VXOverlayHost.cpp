/*
 * Stacks layers over a window and keeps keyboard and mouse input inside the topmost modal one.
 * open() wraps the content in a VXOverlayLayer that covers the window and returns a handle; a tap
 * on the barrier, Escape or the caller closes through that handle, which leads to closeLayer().
 * The host's _layers list holds the open handles from bottom to top, modal layers before toasts,
 * and stacking, focus and Escape all go by its order. A handle emits closed() once, when its layer
 * closes or when the host or the window goes away.
 */
#include "Widgets/overlay/VXOverlayHost.h"

#include <QApplication>
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

namespace {
QList<VXOverlayHost*>& allHosts()
{
    static QList<VXOverlayHost*> hosts;
    return hosts;
}
// A QPointer, so a destroyed host reads as null and not as a dangling address.
QPointer<VXOverlayHost>& currentHost()
{
    static QPointer<VXOverlayHost> host;
    return host;
}
bool& animationsOn()
{
    static bool on = true;
    return on;
}

bool canTakeFocus(const QWidget* w)
{
    // isVisibleTo() asks whether the widget would show along with its window, so the answer also
    // holds while the window itself is hidden. Widgets that take focus by click alone are left
    // out.
    return w->isVisibleTo(w->window()) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
}
} // namespace

// The widget of one layer: it covers the host window, paints the barrier and places the content.
class VXOverlayLayer : public QWidget {
public:
    VXOverlayLayer(VXOverlayHandle* handle, QWidget* content, const VXLayerOptions& options, QWidget* window)
        : QWidget(window), _handle(handle), _content(content), _options(options)
    {
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(window->rect());
        // The layer owns the content from here on and deletes it with itself. Reparenting also
        // hides a widget, hence the show() further down.
        content->setParent(this);
        // Taps on the content never reach the barrier.
        content->setAttribute(Qt::WA_NoMousePropagation);
        content->installEventFilter(this);
        if (options.toast) {
            // Mouse events pass through the toast and its children to what lies beneath. The focus
            // policy has to be cleared on each child separately; children added to the content
            // later keep their own.
            setAttribute(Qt::WA_TransparentForMouseEvents);
            setFocusPolicy(Qt::NoFocus);
            content->setFocusPolicy(Qt::NoFocus);
            for (auto* child : content->findChildren<QWidget*>())
                child->setFocusPolicy(Qt::NoFocus);
        } else {
            // Lets the layer itself hold the focus when nothing in its content can, which
            // focusInto() falls back on.
            setFocusPolicy(Qt::StrongFocus);
        }
        content->show();
        relayout();
    }

    QWidget* content() const { return _content; }
    bool isToast() const { return _options.toast; }

    void startTransition()
    {
        if (!VXOverlayHost::animationsEnabled() || _options.transition == VXTransition::None ||
            _options.transitionMs <= 0) {
            // Without an animation the layer goes straight to its final state.
            setProgress(1.0);
            return;
        }
        if (_options.transition == VXTransition::Fade && _content) {
            _fade = new QGraphicsOpacityEffect(_content);
            _content->setGraphicsEffect(_fade);
        }
        auto* anim = new QVariantAnimation(this);
        anim->setStartValue(0.0);
        anim->setEndValue(1.0);
        anim->setDuration(_options.transitionMs);
        anim->setEasingCurve(QEasingCurve::OutCubic);
        QObject::connect(anim, &QVariantAnimation::valueChanged, this,
                         [this](const QVariant& v) { setProgress(v.toDouble()); });
        QObject::connect(anim, &QVariantAnimation::finished, this, [this] {
            setProgress(1.0);
            if (_content && _fade)
                _content->setGraphicsEffect(nullptr); // deletes the effect
            _fade = nullptr;
        });
        // _progress is 1 until now; setting it to 0 before the start keeps the finished state from
        // being painted for a moment.
        setProgress(0.0);
        anim->start(QAbstractAnimation::DeleteWhenStopped);
    }

    void relayout()
    {
        if (!_content)
            return;
        const QRect area = rect();
        // Filling content takes the whole layer, so a slide does not move it; the barrier still
        // fades in.
        if (_options.fill) {
            _content->setGeometry(area);
            return;
        }
        // The size hint is raised to the minimum, then cut to the maximum and finally to the
        // window, so the window's size wins over the content's minimum.
        QSize size = _content->sizeHint().expandedTo(_content->minimumSize());
        size = size.boundedTo(_content->maximumSize()).boundedTo(area.size());
        if (_content->hasHeightForWidth())
            size.setHeight(std::min(area.height(), _content->heightForWidth(size.width())));
        const double ax = std::clamp(_options.alignment.x(), -1.0, 1.0);
        const double ay = std::clamp(_options.alignment.y(), -1.0, 1.0);
        // Maps -1..1 to the free space: in an 800 wide area, content 300 wide lands at 0 for -1,
        // at 250 for 0 and at 500 for 1.
        const int x = qRound((1 + ax) / 2 * (area.width() - size.width()));
        int y = qRound((1 + ay) / 2 * (area.height() - size.height()));
        if (_options.transition == VXTransition::SlideFromBottom)
            y += qRound((1 - _progress) * (area.height() - y));
        _content->setGeometry(QRect(QPoint(x, y), size));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (_options.barrierColor.alpha() == 0)
            return;
        QColor c = _options.barrierColor;
        // Scales the colour's own alpha, so the barrier fades in with either transition and ends
        // at the configured strength.
        c.setAlphaF(c.alphaF() * _progress);
        QPainter p(this);
        p.fillRect(rect(), c);
    }

    void resizeEvent(QResizeEvent*) override { relayout(); }
    // The content's size hint or limits changed (a new scale): it is placed again.
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::LayoutRequest)
            relayout();
        return QWidget::event(e);
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        _barrierPressed = true;
        e->accept();
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        e->accept();
        // A tap needs both press and release on the barrier; a press that began on the content
        // leaves the flag unset.
        const bool tap = _barrierPressed && rect().contains(e->position().toPoint());
        _barrierPressed = false;
        // Closing from inside the layer's own handler works because closeLayer() hides the layer
        // and deletes it later.
        if (tap && _options.barrierDismissible && _handle)
            _handle->close(VXCloseReason::Barrier);
    }
    // The second press of a double click arrives here and not in mousePressEvent(), so its release
    // is not taken for another tap. Accepting it, like the wheel, keeps it from the page beneath.
    void mouseDoubleClickEvent(QMouseEvent* e) override { e->accept(); }
    void wheelEvent(QWheelEvent* e) override { e->accept(); }

    // Tab and Shift+Tab cycle inside the layer.
    bool focusNextPrevChild(bool next) override
    {
        // The focus chain is a ring through the whole window; one round from the layer back to
        // itself collects its usable descendants in tab order.
        QList<QWidget*> chain;
        for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
            if (isAncestorOf(w) && canTakeFocus(w))
                chain << w;
        // True tells Qt the key was handled, so the focus does not leave for the page beneath.
        if (chain.isEmpty())
            return true;
        const int at = chain.indexOf(QApplication::focusWidget() ? QApplication::focusWidget() : window()->focusWidget());
        int to = next ? at + 1 : at - 1;
        // The focus is on none of the collected widgets, for instance on the layer itself: Tab
        // starts at the first, Shift+Tab at the last.
        if (at < 0)
            to = next ? 0 : chain.size() - 1;
        // Wraps at both ends: with three widgets, 2 + 1 becomes 0 and 0 - 1 becomes 2. Adding the
        // size first avoids a negative remainder.
        to = (to + chain.size()) % chain.size();
        chain[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == _content && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize)) {
            // A resize triggers nothing, since relayout() itself resizes the content.
            if (event->type() == QEvent::LayoutRequest)
                relayout();
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    // The one place that moves a transition on: opacity, slide position and barrier strength all
    // follow from this value.
    void setProgress(double t)
    {
        _progress = t;
        if (_fade)
            _fade->setOpacity(t);
        if (_options.transition == VXTransition::SlideFromBottom)
            relayout();
        update();
    }

    QPointer<VXOverlayHandle> _handle;
    QPointer<QWidget> _content;
    VXLayerOptions _options;
    QPointer<QGraphicsOpacityEffect> _fade;
    double _progress = 1.0;
    bool _barrierPressed = false;
};

// ---------------------------------------------------------------------------------------------

VXOverlayHandle::VXOverlayHandle(VXOverlayHost* host, const VXLayerOptions& options)
    : _host(host), _options(options)
{
}

VXOverlayHandle::~VXOverlayHandle() = default;

VXOverlayRef VXOverlayHandle::makeClosed() { return VXOverlayRef(new VXOverlayHandle(nullptr, {})); }

void VXOverlayHandle::close(VXCloseReason reason)
{
    // A second close does nothing, so closed() is not emitted twice.
    if (!_open)
        return;
    if (_host) {
        _host->closeLayer(this, reason);
        return;
    }
    // The host is gone: only the state is left to settle.
    _open = false;
    Q_EMIT closed(reason);
}

QWidget* VXOverlayHandle::content() const { return _open && _layer ? _layer->content() : nullptr; }

// ---------------------------------------------------------------------------------------------

VXOverlayHost::VXOverlayHost(QWidget* window) : QObject(nullptr), _window(window)
{
    Q_ASSERT(window);
    allHosts().append(this);
    if (!currentHost())
        currentHost() = this;
    window->installEventFilter(this);
    // The filter on the application sees Escape before the focused widget does; the one on the
    // window serves resizes and new children.
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &VXOverlayHost::onFocusChanged);
    connect(window, &QObject::destroyed, this, [this] {
        // The layers went with the window; settle the handles.
        const auto layers = _layers;
        // Emptied before the signals, so a slot that asks the host finds no layers; the local copy
        // keeps the handles alive meanwhile.
        _layers.clear();
        for (const auto& h : layers) {
            h->_open = false;
            Q_EMIT h->closed(VXCloseReason::HostGone);
        }
    });
}

VXOverlayHost::~VXOverlayHost()
{
    // A copy, because closeLayer() removes entries from _layers. It runs from the top down, so
    // each layer closes before those beneath it.
    const auto layers = _layers;
    for (auto it = layers.rbegin(); it != layers.rend(); ++it)
        closeLayer(it->get(), VXCloseReason::HostGone);
    allHosts().removeAll(this);
    // The host registered longest among those left takes over, or none.
    if (currentHost() == this)
        currentHost() = allHosts().isEmpty() ? nullptr : allHosts().first();
}

VXOverlayHost* VXOverlayHost::current() { return currentHost(); }
void VXOverlayHost::setCurrent(VXOverlayHost* host) { currentHost() = host; }

VXOverlayHost* VXOverlayHost::forWidget(const QWidget* context)
{
    if (context) {
        const QWidget* win = context->window();
        // The first registered host that shares the top-level window wins; without a match, or
        // without a context, the current host is returned, which may be null.
        for (auto* host : allHosts())
            if (host->_window && (host->_window == context || host->_window->window() == win ||
                                  host->_window->isAncestorOf(context)))
                return host;
    }
    return current();
}

void VXOverlayHost::setAnimationsEnabled(bool enabled) { animationsOn() = enabled; }
bool VXOverlayHost::animationsEnabled() { return animationsOn(); }

QSize VXOverlayHost::size() const { return _window ? _window->size() : QSize(); }

// Takes ownership of the content in every case: with no window left it is deleted here, and the
// caller gets a handle whose content() is null.
VXOverlayRef VXOverlayHost::open(QWidget* content, const VXLayerOptions& options)
{
    Q_ASSERT(content);
    VXOverlayRef handle(new VXOverlayHandle(this, options));
    if (!_window) {
        delete content;
        return handle; // never open
    }
    // Read before the layer exists, because focusInto() below moves the focus away.
    QWidget* focusBefore = _window->focusWidget();
    auto* layer = new VXOverlayLayer(handle.get(), content, options, _window);
    handle->_layer = layer;
    handle->_open = true;
    handle->_focusBefore = focusBefore;
    // Kept in stacking order: modal layers under every toast layer.
    int at = _layers.size();
    // A modal layer slips under the toasts: with [A, toast] open, B goes to index 1 and gives [A,
    // B, toast].
    if (!options.toast)
        while (at > 0 && _layers[at - 1]->_options.toast)
            --at;
    // The list shares the handle, so the layer stays open even if the caller drops its reference.
    // restack() goes by this list, so the entry has to be in it first.
    _layers.insert(at, handle);
    restack();
    // Shown before focusInto(), as canTakeFocus() refuses the widgets of a hidden layer.
    layer->show();
    layer->startTransition();
    if (!options.toast)
        focusInto(layer);
    return handle;
}

VXOverlayRef VXOverlayHost::topmostModal() const
{
    for (auto it = _layers.rbegin(); it != _layers.rend(); ++it)
        if (!(*it)->_options.toast)
            return *it;
    return nullptr;
}

void VXOverlayHost::closeLayer(VXOverlayHandle* handle, VXCloseReason reason)
{
    if (!handle->_open)
        return;
    VXOverlayRef keep; // keeps the handle alive while its closed() signal runs
    for (const auto& h : _layers)
        if (h.get() == handle)
            keep = h;
    // Asked before the removal below, after which the answer would be false for certain.
    const bool wasTopModal = topmostModal().get() == handle;
    _layers.removeAll(keep);
    handle->_open = false;
    // A layer above that was opened from inside this one gives the focus back to where this one
    // took it from.
    if (VXOverlayLayer* layer = handle->_layer)
        for (const auto& h : _layers)
            if (h->_focusBefore && layer->isAncestorOf(h->_focusBefore))
                h->_focusBefore = handle->_focusBefore;

    if (VXOverlayLayer* layer = handle->_layer) {
        // Looked up before hide(), which makes Qt move the focus elsewhere.
        const bool hadFocus = _window && _window->focusWidget() &&
                              (layer == _window->focusWidget() || layer->isAncestorOf(_window->focusWidget()));
        layer->hide();
        layer->deleteLater();
        // Closing a toast or a lower modal layer leaves the focus alone unless it was inside that
        // layer. Otherwise the next modal layer gets it, and the widget focused before opening
        // comes into play when no modal layer is left.
        if (wasTopModal || hadFocus) {
            if (auto next = topmostModal())
                focusInto(next->_layer);
            else if (handle->_focusBefore && handle->_focusBefore->isVisible())
                handle->_focusBefore->setFocus(Qt::OtherFocusReason);
        }
    }
    // Last, when list and focus are settled, so a slot may open another layer.
    Q_EMIT handle->closed(reason);
}

void VXOverlayHost::restack()
{
    if (_restacking)
        return;
    _restacking = true;
    // Each raise() puts its widget on top of the earlier ones, so walking the list upwards
    // rebuilds its order, and the second pass lifts the toasts over the modal layers.
    for (const auto& h : _layers)
        if (h->_layer && !h->_options.toast)
            h->_layer->raise();
    for (const auto& h : _layers)
        if (h->_layer && h->_options.toast)
            h->_layer->raise();
    _restacking = false;
}

bool VXOverlayHost::inWindow(const QObject* object) const
{
    if (!_window || !object || !object->isWidgetType())
        return false;
    const auto* w = static_cast<const QWidget*>(object);
    // isAncestorOf() stops at window borders, so a pop-up list or dialog with its own top-level
    // window does not count and keeps its focus and its Escape key.
    return w == _window || _window->isAncestorOf(w);
}

void VXOverlayHost::focusInto(VXOverlayLayer* layer)
{
    if (!layer)
        return;
    QWidget* focus = _window ? _window->focusWidget() : nullptr;
    // Focus already inside is kept, for example on a field the content has chosen itself.
    if (focus && (focus == layer || layer->isAncestorOf(focus)))
        return;
    for (QWidget* w = layer->nextInFocusChain(); w && w != layer; w = w->nextInFocusChain()) {
        if (layer->isAncestorOf(w) && canTakeFocus(w)) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    layer->setFocus(Qt::OtherFocusReason);
}

void VXOverlayHost::onFocusChanged(QWidget*, QWidget* now)
{
    // Null means the application lost the focus; that and other windows are left alone.
    if (!now || !inWindow(now))
        return;
    const auto top = topmostModal();
    if (!top || !top->_layer)
        return;
    // Also ends the recursion: focusInto() changes the focus and so calls this method again, this
    // time with a widget inside the layer.
    if (now == top->_layer || top->_layer->isAncestorOf(now))
        return;
    focusInto(top->_layer);
}

bool VXOverlayHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _window) {
        if (event->type() == QEvent::Resize) {
            // The new geometry reaches the layer's resizeEvent(), which places its content again.
            for (const auto& h : _layers)
                if (h->_layer)
                    h->_layer->setGeometry(_window->rect());
        } else if (event->type() == QEvent::ChildAdded) {
            restack(); // a page added later must not cover the layers
        }
        return false;
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        inWindow(watched)) {
        // Toasts do not count here: with nothing but toasts open, Escape goes on to the page.
        if (const auto top = topmostModal()) {
            if (top->_options.escapeCloses)
                top->close(VXCloseReason::Escape);
            return true; // refused or taken: nothing beneath sees it
        }
    }
    return false;
}

// A text entry of an anchored menu card: the text in its colour (an action, greyed or warning),
// 48 high, and the action on a release inside it, so dragging off an entry cancels it.
#pragma once

#include "res/font.h"
#include "vx_components_package/vx_scaled.h"
#include "vx_components_package/vx_text.h"

#include <QColor>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QWidget>

#include <functional>

class VXPopupMenuTextEntry : public QWidget {
public:
    VXPopupMenuTextEntry(const QString& text, QColor colour, std::function<void()> onTap)
        : _onTap(std::move(onTap))
    {
        auto* row = new QHBoxLayout(this);
        VXScaled::margins(row, 16, 0, 24, 0);
        auto* t = new VXText(text);
        t->setFontSize(VXFonts::font_14);
        t->setColor(colour);
        row->addWidget(t);
        VXScaled::fixedHeight(this, 48);
        VXScaled::minimumWidth(this, 120);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (rect().contains(e->position().toPoint()) && _onTap)
            _onTap();
    }

private:
    std::function<void()> _onTap;
};

/*
 * Seats the child in a layout without margins, which makes the wrapper its Qt parent.
 */
#include "Widgets/keep_alive_wrapper.h"

#include <QVBoxLayout>

KeepAliveWrapper::KeepAliveWrapper(bool keepAlive, QWidget* child, QWidget* parent)
    : QWidget(parent), _keepAlive(keepAlive), _child(child)
{
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(child);
}

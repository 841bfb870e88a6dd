// The view of a device settings page: the kit's settings rows for the rows its controller gives,
// top to bottom with a 15-point gap after each, in a column that scrolls when the window is too
// small. When the controller's rows change it refreshes the rows in place while the page keeps its
// shape (the same rows in the same order), and lays the page out again when rows come or go.
#pragma once

#include "Views/Global/pages/settings_rows_model.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QVBoxLayout;
class VXSettingsPageController;

class VXSettingsPageView : public QWidget {
    Q_OBJECT
public:
    // The controller is started here (it asks for its blocks).
    explicit VXSettingsPageView(VXSettingsPageController& controller, QWidget* parent = nullptr);

    VXSettingsPageController& controller() const { return _controller; }
    // The row widget of a row id (the kit's row class), or null while that row is not shown.
    QWidget* rowWidget(const QString& id) const;
    // The ids of the rows shown, in order.
    QStringList shownIds() const;
    // How many times the page was laid out anew (rows came or went).
    int relayouts() const { return _relayouts; }

private:
    void showRows();
    QWidget* makeRow(const VXSettingsRow& row);
    void refreshRow(QWidget* widget, const VXSettingsRow& row);

    VXSettingsPageController& _controller;
    QVBoxLayout* _column;
    struct Shown {
        QString id;
        VXSettingsRow::Kind kind;
        QPointer<QWidget> widget;
    };
    QList<Shown> _shown;
    QList<QPointer<QWidget>> _containers;
    int _relayouts = 0;
};

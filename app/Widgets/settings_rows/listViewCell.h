// ListViewCell: one row of the left-hand menus (Global Settings, the community menu, the drum
// dialog's patterns): a gap and a cell 40 high, framed by the accent corner brackets when
// selected, with an optional icon, the text and an optional red badge dot. It reads the accent
// colour whenever it paints; its owner refreshes it when the colour changes (the menus rebuild
// on the preferences' accent announcement).
//
// Callbacks: onTap() for a tap anywhere on the cell. Refresh in place: refresh(config).
#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

struct ListViewCellConfig {
    double width = 200;
    std::optional<QString> icon;
    bool selected = false;
    QString text;
    std::function<void()> onTap;
    bool badge = false;
};

class ListViewCell : public QWidget {
    Q_OBJECT
public:
    explicit ListViewCell(ListViewCellConfig config, QWidget* parent = nullptr);

    void refresh(const ListViewCellConfig& config);
    const ListViewCellConfig& config() const { return _config; }
    // The cell's rectangle (after the leading gap).
    QRectF cellRect() const;
    // The colour the icon and text are drawn in now.
    QColor foreground() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ListViewCellConfig _config;
    bool _pressed = false;
};

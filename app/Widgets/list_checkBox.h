// The check-box row of selection lists: 40 high, the box and then the text in a region 250 wide.
// It never changes its own value: a tap reports the value the owner should store (the box's new
// value, or the inverse of the configured one for a tap elsewhere on the row, which is the same),
// and the owner sets the value back.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class List_checkBox : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 40;
    static constexpr int kBoxArea = 40;
    static constexpr int kTextWidth = 250;

    List_checkBox(bool value, std::function<void(bool)> onChanged, const QString& text, QWidget* parent = nullptr);

    bool value() const { return _value; }
    void setValue(bool value);
    void setText(const QString& text);
    // The check box's own square, in the row's coordinates.
    QRect boxRect() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    void report();

    bool _value;
    std::function<void(bool)> _onChanged;
    QString _text;
    bool _pressed = false;
    bool _pressedOnBox = false;
};

// The text-and-switch row: a title and a grey subtitle (310 wide each) and a switch picture
// (40 x 30) lit in the accent colour when the value is 1. A tap reports 0 when the row holds 1,
// else 1, and holds that (a second tap before the owner refreshes toggles back); the picture
// follows the owner's refresh.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

class VXText;

struct VXTextImageButConfig {
    QString title;
    QString subtitle;
    int value = 0;
    std::function<void(int)> onTap;
};

class VXTextImageButRow : public QWidget {
    Q_OBJECT
public:
    explicit VXTextImageButRow(VXTextImageButConfig config, QWidget* parent = nullptr);
    void refresh(const VXTextImageButConfig& config);
    QAbstractButton* switchPicture() const { return _switch; }
    // The tint of the picture now.
    QColor switchTint() const;
    QString title() const;

private:
    VXTextImageButConfig _config;
    int _held = 0;
    VXText* _title;
    VXText* _subtitle;
    QAbstractButton* _switch;
};

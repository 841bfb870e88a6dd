// The picture choice: a picture (163 x 100) over a radio button with a caption. The radio button
// is on when the group value equals the own value; choosing it reports the own value. The
// picture takes no taps.
#pragma once

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <functional>

class VXText;

struct VXSelectImageConfig {
    QString picture;
    QString caption;
    std::function<void(int)> onChanged;
    int groupValue = 0;
    int ownValue = 0;
};

class VXSelectImageRow : public QWidget {
    Q_OBJECT
public:
    explicit VXSelectImageRow(VXSelectImageConfig config, QWidget* parent = nullptr);
    void refresh(const VXSelectImageConfig& config);
    QAbstractButton* radio() const { return _radio; }
    QWidget* picture() const { return _picture; }
    // The picture's asset path and whether the radio button is on.
    QString picturePath() const;
    bool isOn() const;

private:
    VXSelectImageConfig _config;
    QWidget* _picture;
    QAbstractButton* _radio;
    VXText* _caption;
};

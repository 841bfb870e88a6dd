// The app bar across the top of the main page: the connected model's logo, the three tabs (a red
// dot on "Global Settings" when an update is available), the drum panel, the signed-in user's
// place and the maker's logo. 76 high, 0xFF222326.
#pragma once

#include "model/VXDeviceModel.h"

#include <QPointer>
#include <QWidget>

class DrumWidget;
class GlobalDataStruct;
class GlobalSoftwareSettings;
class MainPageController;
class QHBoxLayout;
class VXConnectedDevice;
class VXDrumMachine;

// One tab: its label (accent and bold when selected, else white), a 2-point underline as wide as
// the label plus 20 when selected, and an optional red dot. A click selects its tab.
class VXTabButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int kUnderlineHeight = 2;
    static constexpr int kDot = 8;

    VXTabButton(MainPageController& tabs, int index, const QString& label, bool updateIcon = false,
                QWidget* parent = nullptr);

    int index() const { return _index; }
    QString label() const { return _label; }
    bool isSelected() const;
    bool hasUpdateIcon() const { return _updateIcon; }
    void setUpdateIcon(bool on);
    // Where the red dot is drawn (empty without it).
    QRectF dotRect() const;
    QRectF underlineRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    QFont labelFont() const;
    double labelWidth() const;

    MainPageController& _tabs;
    int _index;
    QString _label;
    bool _updateIcon;
    bool _pressed = false;
};

class VXAppBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 76;

    // What the bar shows and follows: the update flags of the global settings, the drum machine,
    // the connected processor's model and the accent colour of the preferences.
    struct Services {
        const GlobalDataStruct& globals;
        VXDrumMachine& drum;
        const VXConnectedDevice& device;
        GlobalSoftwareSettings& preferences;
    };

    VXAppBar(MainPageController& tabs, const Services& services, QWidget* parent = nullptr);

    // The model logo of a processor: QX-510 kelvo, QX-640 640, else marun.
    static QString getNavLogoPath(VXDeviceModel model);
    // The logo of the connected processor.
    QString navLogoPath() const;

    VXTabButton* tab(int index) const;
    DrumWidget* drumPanel() const { return _drum; }
    // The signed-in user's place between the drum panel and the maker's logo.
    QWidget* userSlot() const { return _userSlot; }
    QRectF logoRect() const;
    QRectF makerLogoRect() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void refreshUpdateDot();

    const GlobalDataStruct& _globals;
    const VXConnectedDevice& _device;
    QList<VXTabButton*> _tabs;
    DrumWidget* _drum;
    QWidget* _userSlot;
    QWidget* _logoBox;
    QWidget* _makerBox;
};

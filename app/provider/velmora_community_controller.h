// The selected row of the community page's side menu: 0 Presets, 1 Tones, 2 Downloads,
// 3 My Uploads, 4 My Favorites, 5 My Subscription. The community page and the signed-in user's
// menu share the one the app model makes.
#pragma once

#include <QObject>

class VelmoraCommunityController : public QObject {
    Q_OBJECT
public:
    enum MenuRow { presets = 0, tones = 1, downloads = 2, myUploads = 3, myFavorites = 4, mySubscription = 5 };

    explicit VelmoraCommunityController(QObject* parent = nullptr);
    ~VelmoraCommunityController() override;

    int menuIndex() const { return _menuIndex; }
    // A row outside 0 to 5 is ignored; the same row again notifies nobody.
    void setMenuIndex(int index);

Q_SIGNALS:
    void menuIndexChanged(int index);

private:
    int _menuIndex = presets;
};

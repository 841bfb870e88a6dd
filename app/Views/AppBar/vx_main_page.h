// The main page: the app bar and, below it, the page of the selected tab. Pages are made by the
// factories their screens register (tab 0 the editor, 1 patch management, 2 the global settings,
// 3 the community), each handed the interactions port its controllers open dialogs through; a tab
// without a factory, or any other index, shows an empty area. A change of tab drops the page shown
// and makes the new one.
//
// On the first run a tips picture covers the page until its "OK" is pressed; "OK" clears the
// first-run flag of the preferences (and the app shell makes the window resizable with it).
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class GlobalSoftwareSettings;
class MainPageController;
class VXAppBar;
class VXAppModel;
class VXInteractions;
class VXUserInfo;
class QVBoxLayout;

// The first-run tips: the picture in the UI language, stretched over the page, and "OK".
class VXFirstRunTips : public QWidget {
    Q_OBJECT
public:
    explicit VXFirstRunTips(GlobalSoftwareSettings& preferences, QWidget* parent = nullptr);
    // "assets/image/Connect/img_tips_cn.png" in Chinese, else ..._en.png.
    static QString picturePath();
    QWidget* okButton() const { return _ok; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QWidget* _ok;
};

class VXMainPage : public QWidget {
    Q_OBJECT
public:
    using PageFactory = std::function<QWidget*(VXAppModel& services, VXInteractions& interactions, QWidget* parent)>;
    // The page a tab shows; null removes it (tests and screens that go away).
    static void setPageFactory(int tabIndex, PageFactory factory);

    // Each tab's page is built with the app's services and the interactions port.
    VXMainPage(MainPageController& tabs, VXAppModel& services, VXInteractions& interactions, QWidget* parent = nullptr);

    VXAppBar* appBar() const { return _bar; }
    // The signed-in user's button on the bar.
    VXUserInfo* userButton() const { return _userButton; }
    // The page shown below the bar now (an empty area when the tab has no page).
    QWidget* currentPage() const { return _page; }
    // The first-run tips while they cover the page, else null.
    VXFirstRunTips* tips() const { return _tips; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void showTab(int index);
    void showTips(bool first);

    MainPageController& _tabs;
    VXAppModel& _services;
    VXInteractions& _interactions;
    QVBoxLayout* _column;
    VXAppBar* _bar;
    VXUserInfo* _userButton = nullptr;
    QPointer<QWidget> _page;
    QPointer<VXFirstRunTips> _tips;
};

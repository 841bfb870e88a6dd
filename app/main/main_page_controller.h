// The tab of the main page: 0 the editor, 1 patch management (no control opens it), 2 the global
// settings, 3 the community; any other value shows an empty area. Every component that asks for
// it gets the first one made (the connection page's), so they all share one tab index.
#pragma once

#include <QObject>

class MainPageController : public QObject {
    Q_OBJECT
public:
    enum Tab { editor = 0, patchManage = 1, globalSettings = 2, community = 3 };

    explicit MainPageController(QObject* parent = nullptr);
    ~MainPageController() override;

    // The registered controller: the first one made that still exists, or null.
    static MainPageController* registered();

    int tabIndex() const { return _tabIndex; }
    void setTabIndex(int index);

Q_SIGNALS:
    void tabIndexChanged(int index);

private:
    int _tabIndex = 0;
};

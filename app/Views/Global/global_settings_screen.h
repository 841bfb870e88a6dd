// The Global Settings screen: a menu of ten rows on the left and the page of the selected row
// beside it. The controller holds the selection, the titles (translated once, when the screen is
// made) and the red dots of the update flags; the view makes the selected row's page anew each
// time the row is chosen (so the page asks the processor for its block again) through the page
// maker the composition root hands it.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class GlobalDataStruct;
class GlobalSoftwareSettings;
class ListViewCell;

class GlobalSettingsController : public QObject {
    Q_OBJECT
public:
    enum Row {
        inputsOutputs = 0,
        usbAudio,
        controls,
        midi,
        globalEQ,
        deviceDisplay,
        factoryReset,
        help,
        softwareSettings,
        firmwareSettings,
        rowCount
    };
    struct MenuRow {
        QString title;
        QString icon;
        bool dot = false;
    };

    GlobalSettingsController(GlobalDataStruct& record, GlobalSoftwareSettings& preferences, QObject* parent = nullptr);

    int selected() const { return _selected; }
    // Tapping a row: another row is selected and its page made; the selected one changes nothing.
    void select(int row);
    QList<MenuRow> menu() const;

Q_SIGNALS:
    void selectedChanged(int row);
    // The red dots changed (the update check).
    void dotsChanged();
    // The font size or the accent colour changed: the screen is drawn again with them.
    void lookChanged();

private:
    GlobalDataStruct& _record;
    QStringList _titles;
    int _selected = 0;
};

class GlobalControllerWidget : public QWidget {
    Q_OBJECT
public:
    // Makes the page of a menu row (its controller lives with the page); null for a row without
    // a page yet.
    using PageMaker = std::function<QWidget*(int row, QWidget* parent)>;
    GlobalControllerWidget(GlobalSettingsController& controller, PageMaker pages, QWidget* parent = nullptr);

    QList<ListViewCell*> cells() const { return _cells; }
    QWidget* page() const { return _page; }
    // How many pages were made (tests).
    int pagesMade() const { return _pagesMade; }

private:
    void refreshMenu();
    void showPage(int row);
    void relook();

    GlobalSettingsController& _controller;
    PageMaker _pages;
    QList<ListViewCell*> _cells;
    QWidget* _pageArea;
    QPointer<QWidget> _page;
    int _pagesMade = 0;
};

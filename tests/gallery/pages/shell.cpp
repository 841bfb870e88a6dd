// The app shell's parts on their own: the app bar's tab buttons and drum panel. The whole screens
// (connected or not) are shot by tests/emulated_app/shoot.sh against the emulated processor.
#include "gallery.h"

#include "Views/AppBar/drum_widget.h"
#include "Views/AppBar/vx_app_bar.h"
#include "main/main_page_controller.h"
#include "model/GlobalDataStruct.h"
#include "model/GlobalSoftwareSettings.h"
#include "model/VXAppModel.h"
#include "model/VXDrumMachine.h"
#include "res/VXLocalizations.h"

#include <QHBoxLayout>

VX_GALLERY_PAGE(s_shell_app_bar, "App bar: tabs and drum panel")
{
    stage.setColumns(3, 420);
    auto* tabs = new MainPageController(stage.canvas());
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setSpacing(10);
    h->addWidget(new VXTabButton(*tabs, 0, vxTr(QStringLiteral("Edit"))));
    h->addWidget(new VXTabButton(*tabs, 2, vxTr(QStringLiteral("Global Settings")), true));
    h->addWidget(new VXTabButton(*tabs, 3, vxTr(QStringLiteral("Velmora Community"))));
    QObject::connect(tabs, &MainPageController::tabIndexChanged, row,
                     [&stage](int i) { stage.log(QStringLiteral("tab %1").arg(i)); });
    stage.add(QStringLiteral("tabs (Edit selected, red dot on Global Settings)"), row);

    // The panel shows the drum machine, here as a processor reports it while playing.
    VXAppModel& root = VXAppModel::current();
    root.globalSettings().storeDrumItem(0xA0005, VXByteList{1});
    root.globalSettings().storeDrumItem(0xA0004, VXByteList{49});
    stage.add(QStringLiteral("drum panel: playing pattern 50 (the label opens the dialog)"),
              new DrumWidget(root.drumMachine(), root.preferences()));
    stage.afterShow([&stage, &root] {
        stage.log(QStringLiteral("label: ") + VXDrumMachine::patternLabel(root.drumMachine().pattern()));
    });
}

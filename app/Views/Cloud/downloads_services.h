// The services of the Downloads page and of the import page of the downloads, gathered from the
// composition root by the pages that hold it (the app's root view for the community tab, the Edit
// page for the patch list and the capture manager).
#pragma once

#include "Views/Cloud/downloads_controller.h"

class VXAppModel;

DownloadsServices downloadsServices(VXAppModel& app, VXInteractions& interactions);

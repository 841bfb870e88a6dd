// The two questions a patch export may stop on (patches that use captures, patches that use user
// IRs), put to the user through the interactions port in the export's wording or the upload's,
// with the answer handed back to the export that asked. The patch list's export and the patch
// upload form both ask them so.
#pragma once

#include "model/VXModelExport.h"

#include <QPointer>

class VXInteractions;

void vxAskExportQuestion(VXInteractions& interactions, QPointer<VXModelExport> task,
                         VXModelExport::Question question);

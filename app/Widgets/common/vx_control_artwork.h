// Our drawings of the parameter controls' pictures, made in code because each takes its effect
// category's colour: the knob face and its pointers ("assets/image/Module/..."), the switch
// pictures ("assets/image/Switch/edit_btn_para_on_<category>.png" and the off picture) and the
// cabinet pictures ("assets/image/Edit-ParaEdit/cab/<name>.png"). Controls call
// vxEnsureControlArtwork(path) before they draw a picture of these families; a path with a
// drawing already (or of another family) is left alone.
#pragma once

#include <QString>

void vxEnsureControlArtwork(const QString& assetPath);

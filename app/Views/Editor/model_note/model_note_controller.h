// The model notes panel's state: open or closed (kept in the preference "ModelNoteVisibility"),
// and the catalogue model of the slot at the selected chain position, whose icon and description
// it shows. It follows the current patch's selection, chain order, slots and patches, and the
// catalogue's loads.
#pragma once

#include "model/VXModelManager/VXModel.h"

#include <QObject>

#include <memory>

class VXModelManagerCenter;
class VXModelPresetControl;
class GlobalSoftwareSettings;

class EditModelNoteController : public QObject {
    Q_OBJECT
public:
    EditModelNoteController(VXModelPresetControl& patch, VXModelManagerCenter& catalogue, GlobalSoftwareSettings& preferences,
                            QObject* parent = nullptr);

    bool isOpen() const { return _isOpen; }
    std::shared_ptr<const VXModel> noteModel() const { return _noteModel; }
    // The description in the UI's language (Chinese for "zh", English otherwise).
    QString description() const;
    QString iconPath() const;
    // While hidden the panel follows nothing; it catches up when shown again.
    void setShown(bool shown);

    void toggle();

Q_SIGNALS:
    // Refresh; jumpToTop when another model is shown while the panel is open.
    void changed(bool jumpToTop);
    void openChanged(bool open);

private:
    // The selected slot's model, looked up again; announced when it is another one (or always,
    // for a catalogue that was loaded again).
    void follow(bool always = false);

    VXModelPresetControl& _patch;
    VXModelManagerCenter& _catalogue;
    GlobalSoftwareSettings& _preferences;
    bool _isOpen = true;
    bool _shown = true;
    bool _staleWhileHidden = false;
    std::shared_ptr<const VXModel> _noteModel;
};

// The knob panel's content: the parameter controls of the model in the slot at the selected chain
// position, how they are laid out, and whether the model takes the IR or capture button.
//
// It follows the current patch's own signals: a parameter or the definitions of the shown slot, the
// shown slot as a whole, the selection, the chain order, the scene and a new patch. Whatever one
// operation of the patch announces (a sync switch announces its value and the definition it
// drives) asks the panel to refresh once, on the next turn of the event loop and before the next
// paint; changes of other slots leave it alone.
#pragma once

#include "model/VXModelManager/VXModel.h"

#include <QList>
#include <QObject>

#include <memory>

class VXModelPresetControl;

class VXKnobViewController : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxCentred = 5;

    enum class Layout { empty, band, scroll, centred };

    struct Content {
        int slot = -1;
        std::shared_ptr<const VXModel> model;
        QList<VXKnobControl> controls;
        bool isIR = false;
        bool isCapture = false;
        Layout layout = Layout::empty;
    };

    explicit VXKnobViewController(VXModelPresetControl& patch, QObject* parent = nullptr);

    // While hidden the panel follows nothing; it is brought up to date when shown again.
    void setShown(bool shown);

    // The controls as they are now: the slot's own definitions (its switches applied), values of
    // the shown scene; nothing is stored or sent.
    Content build() const;

Q_SIGNALS:
    // The panel refreshes from build().
    void changed();

private:
    // The panel shows the slot at the selected position: changes of other slots leave it alone.
    void slotTouched(int slot);
    void schedule();

    VXModelPresetControl& _patch;
    bool _shown = true;
    bool _pending = false;
    bool _staleWhileHidden = false;
};

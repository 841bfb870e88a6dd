// The knob panel's content: the parameter controls of the model in the slot at the selected chain
// position, how they are laid out, and whether the model takes the IR or capture button.
#pragma once

#include "model/VXModelManager/VXModel.h"
#include "thirdTools/EventBus/global_event_bus.h"

#include <QList>
#include <QObject>

#include <memory>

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

    explicit VXKnobViewController(QObject* parent = nullptr);
    void setShown(bool shown) { _shown = shown; }

    // The controls as they are now: the slot's own definitions (its switches applied), values of
    // the shown scene; nothing is stored or sent.
    Content build() const;

Q_SIGNALS:
    // Refresh; after a new model announcement the panel scrolls back to the top.
    void changed(bool scrollToTop);

private:
    // The panel shows the slot at the selected position: changes of other slots leave it alone.
    void slotTouched(int slot);

    bool _shown = true;
    EventSubscription _announce;
};

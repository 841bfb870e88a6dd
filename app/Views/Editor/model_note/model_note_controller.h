// The model notes panel's state: open or closed (kept in the preference "ModelNoteVisibility"),
// and the model last announced for the selected slot.
#pragma once

#include "model/VXModelManager/VXModel.h"
#include "thirdTools/EventBus/global_event_bus.h"

#include <QObject>

#include <memory>

class EditModelNoteController : public QObject {
    Q_OBJECT
public:
    explicit EditModelNoteController(QObject* parent = nullptr);

    bool isOpen() const { return _isOpen; }
    std::shared_ptr<VXModel> noteModel() const { return _noteModel; }
    // The description in the UI's language (Chinese for "zh", English otherwise).
    QString description() const;
    QString iconPath() const;
    void setShown(bool shown) { _shown = shown; }

    void toggle();

Q_SIGNALS:
    // Refresh; jumpToTop after a new announcement while open.
    void changed(bool jumpToTop);
    void openChanged(bool open);

private:
    bool _isOpen = true;
    bool _shown = true;
    std::shared_ptr<VXModel> _noteModel;
    EventSubscription _announce;
    EventSubscription _catalogue;
};

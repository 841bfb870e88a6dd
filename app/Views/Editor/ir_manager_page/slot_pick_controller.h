// What the destination pickers of the import dialogs (user IRs, captures) share, no widget code:
// the slot names the rows show, the ticks with their hint when one too many is asked for, the
// count line, and the two ways the dialog ends. Each import dialog's controller derives from it
// and adds its files and what "Import" and "Cancel" do; the one picker view binds to this.
#pragma once

#include <QObject>
#include <QStringList>

class VXInteractions;
class VXSlotSelection;

class VXSlotPickController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The title line of the dialog.
    virtual QString title() const = 0;
    const QStringList& slotNames() const { return _slotNames; }
    int fileCount() const;
    VXSlotSelection* selection() const { return _selection; }
    // "Select Location (n / m)".
    QString countText() const;
    // While the import runs the ticks stay as they are.
    virtual bool importing() const = 0;

    void tick(int row, bool value);
    void setAllSelect(bool value);
    // A tap on the text "All Select": the box inverts.
    virtual void tapAllSelectText();
    // Starts the import (only with as many slots ticked as files): file k to the k-th ticked slot.
    virtual bool import() = 0;
    // "Cancel" (and the close cross where the dialog has one).
    virtual void cancel() = 0;

Q_SIGNALS:
    // The ticks or the count changed.
    void changed();
    // The dialog should close.
    void closeRequested();

protected:
    // A fresh selection of `files` files over `slotNames`; "All Select" walks the first
    // `walkLimit` rows. Ticking one too many shows `refusedHint` as a hint toast.
    void resetSelection(const QStringList& slotNames, int files, int walkLimit, VXInteractions& interactions,
                        const QString& refusedHint);

private:
    QStringList _slotNames;
    VXSlotSelection* _selection = nullptr;
};

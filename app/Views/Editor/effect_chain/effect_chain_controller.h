// The chain view's slot menu without widgets: which of Copy, Paste and Delete a slot offers, and
// what each does. Copy says so with a toast; Paste asks first when it would replace an effect;
// Delete always asks. Prompts and toasts go through the interactions port; the edits are the
// chain state's.
#pragma once

#include <QObject>

class EffectChainProvider;
class VXInteractions;

class EffectChainController : public QObject {
    Q_OBJECT
public:
    struct MenuEntries {
        bool copy = false;   // the slot holds an effect
        bool paste = false;  // a copy exists and may go into this patch
        bool remove = false; // the slot holds an effect

        bool operator==(const MenuEntries&) const = default;
    };

    EffectChainController(EffectChainProvider& chain, VXInteractions& interactions, QObject* parent = nullptr);

    MenuEntries menuFor(int position) const;
    // Copies the slot at chain position p ("Copy Success").
    void copy(int position);
    // Pastes the copy into the slot at chain position p; over an effect only after the user
    // agreed ("Paste Success" when the current patch took it).
    void paste(int position);
    // Empties the slot at chain position p once the user agreed ("Delete Success" when the
    // current patch did it).
    void askDelete(int position);

private:
    void pasteNow(int position);

    EffectChainProvider& _chain;
    VXInteractions& _interactions;
};

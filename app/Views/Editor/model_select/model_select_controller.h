// The model browser's state and rules: the chosen category and model of the selected slot, the
// class filter, the display mode, which models and categories fit the slot's processing time (as
// the processor reported it for that very slot), the choice written to the processor, and the
// user IR entries' rename and delete. Its prompts and toasts go through the interactions port.
//
// It reads the catalogue, the user IR names and the capture slots it is handed, and follows the
// current patch's signals: another selection, chain order or patch shows the selected slot's model
// anew (the class filter back to "All"), and so does a change of that slot's model made elsewhere
// (a report of the processor); the browser's own choice keeps the filter.
#pragma once

#include "main/vx_interactions.h"
#include "model/VXModelManager/VXModel.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class VXCaptureList;
class VXModelManagerCenter;
class VXModelPresetControl;
class GlobalSoftwareSettings;
class VXUserIRList;

class VXModelSelectController : public QObject {
    Q_OBJECT
public:
    static constexpr int kCategoryRowHeight = 40;
    static constexpr int kListRowHeight = 30;
    static constexpr int kTileWidth = 82;
    static constexpr int kTileHeight = 100;
    static constexpr int kFactoryIRCount = 30;
    static constexpr int kCategoryIR = 7;
    static constexpr int kCategoryCapture = 16;
    // scrollToSelection's category position that leaves the category column where it is.
    static constexpr int kKeepCategoryScroll = -2;

    // What a tap on an entry came to.
    enum class TapResult { chosen, unchanged, refused, refusedSilently };
    Q_ENUM(TapResult)

    struct SlotTime {
        int slot = -1;
        double time = 0;
    };

    VXModelSelectController(VXModelPresetControl& patch, VXModelManagerCenter& catalogue, VXUserIRList& userIRs,
                            VXCaptureList& captures, GlobalSoftwareSettings& preferences, VXInteractions& interactions,
                            QObject* parent = nullptr);

    // ---- state ----------------------------------------------------------------------------------
    const QString& classifyFilter() const { return _classifyFilter; }
    bool showGrid() const { return _showGrid; }
    int selectCategoryIndex() const { return _selectCategoryIndex; }
    int64_t selectModelCode() const { return _selectModelCode; }
    std::shared_ptr<VXModel> slotModel() const { return _slotModel; }
    int slotId() const { return _slotId; }
    // The last processing time the processor reported for the current slot; none when the last
    // report was for another slot (an earlier selection) or nothing came yet.
    std::optional<double> currentSlotTime() const;
    bool firstLayout() const { return _firstLayout; }
    // While hidden the browser follows nothing; it shows the selected slot anew when shown again.
    void setShown(bool shown);

    // ---- lists ----------------------------------------------------------------------------------
    // "NONE" (index -1) followed by the catalogue's categories.
    QList<std::shared_ptr<VXModelCategory>> categories() const;
    QStringList classifyNames() const;
    QList<std::shared_ptr<VXModel>> models() const;

    // ---- rules ----------------------------------------------------------------------------------
    bool canTimeSelect(const std::shared_ptr<VXModel>& model) const;
    bool canCategory(int categoryIndex) const;
    std::shared_ptr<VXModel> getFirstCanSelectModel(int categoryIndex) const;
    // "assets/image/EffectIcons/<MODULE>/<name>.png" with every blank as "_".
    static QString modelIconPath(const VXModel& model);
    static QString categoryIconPath(const QString& categoryName);

    // ---- actions --------------------------------------------------------------------------------
    void getModelSource();
    TapResult tapCategory(int categoryIndex);
    TapResult tapModel(const std::shared_ptr<VXModel>& model);
    void setClassifyFilter(const QString& filter);
    void toggleGrid();
    // The user IR number of the entry at position i of the model area, when it has the menu.
    std::optional<int> userIrNumberAt(int position) const;
    // Rename: false (nothing sent) for an empty or one-blank name.
    bool renameUserIr(int number, const QString& name);
    void deleteUserIr(int number);
    // The user IR menu's entries: the name prompt, whose "OK" renames (with a toast either way),
    // and the delete confirmation, whose "OK" deletes (with a toast).
    void askRenameUserIr(int number);
    void askDeleteUserIr(int number);
    // The "CAUTION" prompt of too little processing power while it is open, else null.
    VXInteractionRef caution() const { return _caution && _caution->isOpen() ? _caution : nullptr; }
    // Writes the choice to the selected slot (unless `automatic`, which only notes the slot).
    void sureAciton(bool automatic = false);

    // The processor reported the processing time of `slot`.
    void onSlotTime(int slot, double time);

Q_SIGNALS:
    void changed();
    // Scroll the category column to row (position + 1) and the model area to model m (-1: top).
    void scrollToSelection(int categoryPosition, int modelPosition);

private:
    void jumpToSelect();
    bool editable() const;
    // The selected slot (or patch) changed: the filter goes back to "All" and its model is shown.
    void reselect();
    // A slot changed: reselect when the selected slot no longer holds the model shown.
    void onSlotChanged(int slot);
    // Something the entries show changed: repaint (or catch up once shown again).
    void repaint();
    // One at a time: a refusal while it is open changes nothing.
    void showCaution();

    VXModelPresetControl& _patch;
    VXModelManagerCenter& _catalogue;
    VXUserIRList& _userIRs;
    VXCaptureList& _captures;
    GlobalSoftwareSettings& _preferences;
    VXInteractions& _interactions;
    VXInteractionRef _caution;
    QString _classifyFilter = QStringLiteral("All");
    bool _showGrid = false;
    int _selectCategoryIndex = -1;
    int64_t _selectModelCode = -1;
    std::shared_ptr<VXModel> _slotModel;
    int _slotId = -1;
    std::optional<SlotTime> _lastSlotTime;
    bool _requestedOnce = false;
    bool _firstLayout = true;
    bool _shown = true;
    bool _staleWhileHidden = false;
};

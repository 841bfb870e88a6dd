// The routing panel's state and actions, without widgets: which routing node it edits, its header,
// the rows of that node (drop-downs and sliders with their choice sets, values and value texts)
// and what each row's change writes. It holds no routing data: every row is read from the current
// patch's routing when it is asked for, and every change goes to one routing setter of the
// current-patch controller, which stores and writes it. A new current patch rebuilds the panel;
// routing answers reach it through the chain state, which derives its nodes from them.
#pragma once

#include "res/parame_slider_config.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class EffectChainProvider;
class VXConnectedDevice;
class VXModelPresetControl;
class VXModelPresetTemplate;

// The six node elements of the chain view, the split node at the end of row A apart (it edits
// chain A's destination), and none.
enum class RoutingNode { none, aInput, bInput, aOutput, bOutput, split, endOfRowSplit, mix };

QString toString(RoutingNode node);

enum class RoutingSliderKind { level, pan, amount, polarity, sum };

struct RoutingHeader {
    bool nodeDot = false;          // the node dot instead of the input/output picture
    QString kind;                  // translated
    std::optional<QString> title;  // translated; none for the end-of-row split node
};

// One output choice set: the display list indexed by the stored value (empty where the set has
// no entry) and the offered choices in the order they are offered.
struct RoutingOutputSet {
    QStringList display;
    QList<QPair<QString, int>> offered;

    QStringList offeredTexts() const;
    QMap<QString, int> map() const;
    // The display entry of a value; empty when the set has none.
    QString textOf(int value) const;
};

// One row of the panel's content.
struct RoutingRow {
    enum class Kind { choice, output, slider };
    Kind kind = Kind::choice;
    QString key;    // the title untranslated (what tests and the view compare)
    QString title;  // translated

    // choice: the entries, indexed; the shown index; the pick reports the entry's index
    QStringList entries;
    int selected = 0;
    std::function<void(int)> onChoice;

    // output: the set, the shown text; the pick reports the value
    RoutingOutputSet outputs;
    QString shown;

    // slider
    RoutingSliderKind slider = RoutingSliderKind::amount;
    double value = 0;
    std::function<void(double)> onSlide;

    // The row as the settings-row builders take it.
    VXParameSliderConfig sliderConfig() const;
};

class RoutingPanelController : public QObject {
    Q_OBJECT
public:
    // Input values: 0..4 the inputs, 5 "Chain A", 6 "None".
    static constexpr int kChainASource = 5;
    static constexpr int kNoSource = 6;
    // Output values.
    static constexpr int kAllOutputs = 0;
    static constexpr int kFxSend = 1;
    static constexpr int kChainB = 2;
    static constexpr int kNoOutput = 3;
    static constexpr int kUnbalanced = 4;
    static constexpr int kBalanced = 5;
    static constexpr int kEndOfRowA = 6;

    enum class OutputSetKind { aOutput, bPlain, bWide, bSeparate };

    struct Timing {
        int splitSelectRebuildMs = 300;
    };

    // Edits the routing of `patch`'s current patch; the selected node is `chain`'s; `device` tells
    // the model (the QX-510 has fewer outputs).
    RoutingPanelController(VXModelPresetControl& patch, EffectChainProvider& chain, const VXConnectedDevice& device,
                           QObject* parent = nullptr);

    void setTiming(Timing timing) { _timing = timing; }
    // While false (the panel is gone from the screen) announcements and delayed rebuilds do nothing.
    void setShown(bool shown) { _shown = shown; }
    bool isShown() const { return _shown; }

    // The node element the chain state marks selected.
    static RoutingNode selectedNode(const EffectChainProvider& chain);
    // What the panel edits now: the selected node, or, while none is marked, the node whose
    // content was built last (none the first time).
    RoutingNode node() const;
    RoutingHeader header() const { return header(selectedNodeNow()); }
    static RoutingHeader header(RoutingNode node);
    // The rows of the node; building chain B's input also sets chain B's row state from its source.
    QList<RoutingRow> content();
    QList<RoutingRow> content(RoutingNode node);

    // The lists, translated.
    static QStringList inputList();
    static QStringList channelList();
    static QStringList splitModeList();
    static RoutingOutputSet outputSet(OutputSetKind kind, bool qx510);
    bool isQX510() const;
    // The set chain B's destination offers with the current routing.
    OutputSetKind bOutputSetKind() const;

    // The current value of the node's choice, and the handling of a chosen value.
    int currentSourceIndex(RoutingNode node) const;
    void setCurrentSourceIndex(RoutingNode node, int value);

    // The rows' changes ("chain" 0 for A, 1 for B).
    void setInputChannel(int chain, int index);
    void setInputLevel(int chain, double value);
    void setOutputLevel(int chain, double value);
    void setOutputPan(int chain, double value);
    void setSplitParam(int n, double value);
    void setMixParam(int n, double value);

    // Range and value texts of a slider kind.
    static VXParameSliderTexts sliderTexts(RoutingSliderKind kind);
    static std::pair<double, double> sliderRange(RoutingSliderKind kind); // min, max

Q_SIGNALS:
    // The panel rebuilds from the current patch.
    void changed();

private:
    RoutingNode selectedNodeNow() const;
    void edited();
    void fromPanel();
    // The routing of the current patch; null without one.
    const VXModelPresetTemplate* routing() const;
    int inputSourceOf(int chain) const;
    int outputSourceOf(int chain) const;
    int bOutputWorkedWith() const;
    void markSplitForSelection();
    QList<RoutingRow> inputRows(int chain);
    QList<RoutingRow> outputRows(RoutingNode node, int chain, int shownValue, const RoutingOutputSet& set);
    QList<RoutingRow> splitRows();
    QList<RoutingRow> mixRows();

    VXModelPresetControl& _patch;
    EffectChainProvider& _chain;
    const VXConnectedDevice& _device;
    RoutingNode _lastBuilt = RoutingNode::none;
    bool _shown = true;
    Timing _timing;
};

/*
 * Builds the rows that edit one routing node of the current patch and writes back what is picked
 * in them. content() remembers the node in _lastBuilt and reads the values afresh from the patch;
 * each row carries a callback bound to its node, chain or parameter number. The callback lands in
 * a setter that first flags the chain state through fromPanel(), then writes to the patch, then
 * emits changed() so that listeners read the rows again. Picks that bring a split node on also go
 * through markSplitForSelection(), which announces a second, delayed change.
 */
#include "Views/Editor/routing/routing_panel_controller.h"

#include "Views/Editor/effect_chain/effect_chain_provider.h"
#include "model/VXConnectedDevice.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "res/VXLocalizations.h"

#include <QPointer>
#include <QTimer>

#include <cmath>

namespace {

// Row titles are passed as keys; what is shown is their translation.
QString translated(const char* key) { return vxTr(QString::fromLatin1(key)); }

// Reads a list that may be shorter than expected. The default -1 equals none of the source or
// output constants, so a missing entry matches no special case further on.
int at(const QList<int>& values, int i, int fallback = -1) { return i >= 0 && i < values.size() ? values[i] : fallback; }

RoutingRow sliderRow(const char* key, RoutingSliderKind kind, double value, std::function<void(double)> onSlide)
{
    RoutingRow row;
    row.kind = RoutingRow::Kind::slider;
    row.key = QString::fromLatin1(key);
    row.title = translated(key);
    row.slider = kind;
    row.value = value;
    row.onSlide = std::move(onSlide);
    return row;
}

RoutingRow choiceRow(const char* key, QStringList entries, int selected, std::function<void(int)> onChoice)
{
    RoutingRow row;
    row.kind = RoutingRow::Kind::choice;
    row.key = QString::fromLatin1(key);
    row.title = translated(key);
    row.entries = std::move(entries);
    row.selected = selected;
    row.onChoice = std::move(onChoice);
    return row;
}

} // namespace

// Gives fixed, untranslated names. The switch has no default, so a compiler can warn when a new
// node is left out; the return after it serves only values outside the enum.
QString toString(RoutingNode node)
{
    switch (node) {
    case RoutingNode::none: return QStringLiteral("none");
    case RoutingNode::aInput: return QStringLiteral("aInput");
    case RoutingNode::bInput: return QStringLiteral("bInput");
    case RoutingNode::aOutput: return QStringLiteral("aOutput");
    case RoutingNode::bOutput: return QStringLiteral("bOutput");
    case RoutingNode::split: return QStringLiteral("split");
    case RoutingNode::endOfRowSplit: return QStringLiteral("endOfRowSplit");
    case RoutingNode::mix: return QStringLiteral("mix");
    }
    return {};
}

// ---- output sets -----------------------------------------------------------------------------

QStringList RoutingOutputSet::offeredTexts() const
{
    // The position in this list is not the stored value: in chain A's set "Unbalanced" comes
    // second, at position 1, but stands for 4. Turn a picked text into its value through map() or
    // offered.
    QStringList texts;
    for (const auto& [text, value] : offered)
        texts.append(text);
    return texts;
}

// QMap sorts by text, so the offered order is lost here; take the order from offeredTexts(). If
// two choices translated to the same text, the later one would replace the earlier.
QMap<QString, int> RoutingOutputSet::map() const
{
    QMap<QString, int> m;
    for (const auto& [text, value] : offered)
        m.insert(text, value);
    return m;
}

// Works on display, not offered, so a value that can't be picked may still have a text. Gaps in
// the set, -1 and values past the end give an empty string.
QString RoutingOutputSet::textOf(int value) const { return value >= 0 && value < display.size() ? display[value] : QString(); }

// Range and texts both follow from the slider kind, so the two stay matched. The value is passed
// on as stored, without being limited to the range.
VXParameSliderConfig RoutingRow::sliderConfig() const
{
    VXParameSliderConfig c;
    const auto [min, max] = RoutingPanelController::sliderRange(slider);
    c.min = min;
    c.max = max;
    c.onChanged = onSlide;
    c.title = title;
    c.value = value;
    c.texts = RoutingPanelController::sliderTexts(slider);
    return c;
}

// ---- controller --------------------------------------------------------------------------------

RoutingPanelController::RoutingPanelController(VXModelPresetControl& patch, EffectChainProvider& chain,
                                               const VXConnectedDevice& device, QObject* parent)
    : QObject(parent)
    , _patch(patch)
    , _chain(chain)
    , _device(device)
{
    // A new patch: its routing is shown for as long as the panel still is.
    connect(&patch, &VXModelPresetControl::currentPresetChanged, this, [this] {
        // A patch change while the panel is hidden is dropped, not kept for later, so the rows
        // have to be read again when the panel comes back.
        if (_shown)
            Q_EMIT changed();
    });
}

bool RoutingPanelController::isQX510() const { return _device.model() == VXDeviceModel::qx510; }

// The pointer leads into the current preset. Use it at once and don't keep it in a row's callback,
// since the current patch can change before the callback runs.
const VXModelPresetTemplate* RoutingPanelController::routing() const
{
    const auto preset = _patch.curretPreset();
    return preset ? &preset->temp : nullptr;
}

// Gives -1 without a patch or when the list has no entry for the chain; callers need no check of
// their own.
int RoutingPanelController::inputSourceOf(int chain) const
{
    const auto* t = routing();
    return t ? at(t->inputSource, chain) : -1;
}

int RoutingPanelController::outputSourceOf(int chain) const
{
    const auto* t = routing();
    return t ? at(t->outputSource, chain) : -1;
}

// The value chain B's destination works with: "None" stands for "Balanced & Phones" while chain
// A goes to all outputs.
int RoutingPanelController::bOutputWorkedWith() const
{
    // Example: A = 0 and B = 5 give 3, so B's row shows "None" and outputRows() adds no level or
    // pan. Only the value worked with changes; the stored 5 stays in the patch.
    const int b = outputSourceOf(1);
    return b == kBalanced && outputSourceOf(0) == kAllOutputs ? kNoOutput : b;
}

// The order of the tests decides if more than one node is marked: the first match wins. Mix and
// split may be absent and are tested for null; the four input and output items are expected to
// exist.
RoutingNode RoutingPanelController::selectedNode(const EffectChainProvider& chain)
{
    if (chain.aInputItem()->hasClick)
        return RoutingNode::aInput;
    if (chain.bInputItem()->hasClick)
        return RoutingNode::bInput;
    if (chain.aOutputItem()->hasClick)
        return RoutingNode::aOutput;
    if (chain.bOutputItem()->hasClick)
        return RoutingNode::bOutput;
    if (const auto& mix = chain.mixItem(); mix && mix->hasClick)
        return RoutingNode::mix;
    // The same split element stands for two nodes. At index 6, the end of row A, it edits chain
    // A's destination; anywhere else it edits the split's mode and parameters.
    if (const auto& split = chain.splitItem(); split && split->hasClick)
        return split->realIndex == kEndOfRowA ? RoutingNode::endOfRowSplit : RoutingNode::split;
    return RoutingNode::none;
}

RoutingNode RoutingPanelController::selectedNodeNow() const { return selectedNode(_chain); }

// Tapping an element outside the chain clears the marks until a new node is selected. Falling back
// to the last built node keeps its rows on show in between.
RoutingNode RoutingPanelController::node() const
{
    const RoutingNode now = selectedNodeNow();
    return now != RoutingNode::none ? now : _lastBuilt;
}

RoutingHeader RoutingPanelController::header(RoutingNode node)
{
    RoutingHeader h;
    switch (node) {
    case RoutingNode::none:
    case RoutingNode::aInput:
        h.kind = vxTr(QStringLiteral("Input Source"));
        h.title = vxTr(QStringLiteral("A Input Node"));
        break;
    case RoutingNode::bInput:
        h.kind = vxTr(QStringLiteral("Input Source"));
        h.title = vxTr(QStringLiteral("B Input Node"));
        break;
    case RoutingNode::aOutput:
        h.kind = vxTr(QStringLiteral("Output Source"));
        h.title = vxTr(QStringLiteral("A Output Node"));
        break;
    case RoutingNode::bOutput:
        h.kind = vxTr(QStringLiteral("Output Source"));
        h.title = vxTr(QStringLiteral("B Output Node"));
        break;
    case RoutingNode::mix:
        h.nodeDot = true;
        h.kind = vxTr(QStringLiteral("Node"));
        h.title = vxTr(QStringLiteral("Mix Node"));
        break;
    case RoutingNode::split:
        h.nodeDot = true;
        h.kind = vxTr(QStringLiteral("Node"));
        h.title = vxTr(QStringLiteral("Split Node"));
        break;
    // The title stays unset here, which is different from an empty string: the optional tells the
    // view that there is no title at all.
    case RoutingNode::endOfRowSplit:
        h.nodeDot = true;
        h.kind = vxTr(QStringLiteral("Node"));
        break;
    }
    return h;
}

// The position is the stored source value, so the order is fixed: "Chain A" must stay at 5
// (kChainASource) and "None" at 6 (kNoSource). inputRows() also relies on both coming last.
QStringList RoutingPanelController::inputList()
{
    return {vxTr(QStringLiteral("Input")), vxTr(QStringLiteral("FX Return")), vxTr(QStringLiteral("USB Out 3/4")), vxTr(QStringLiteral("USB Out 5/6")), vxTr(QStringLiteral("USB Out 7/8")), vxTr(QStringLiteral("Chain A")), vxTr(QStringLiteral("None"))};
}

// The position is what setInputChannel() writes as the channel, so reordering the entries would
// change the meaning of stored patches.
QStringList RoutingPanelController::channelList() { return {vxTr(QStringLiteral("L")), vxTr(QStringLiteral("R")), vxTr(QStringLiteral("Sum")), vxTr(QStringLiteral("Stereo"))}; }

// Numerals, the same in every language.
QStringList RoutingPanelController::splitModeList() { return {QStringLiteral("I"), QStringLiteral("II")}; }

// Fills two views of one set: display is indexed by the stored value, with empty strings holding
// the places of values without a text, while offered gives the picking order. For bPlain, value 3
// reads "None" and value 5 reads empty. Every offered value needs its text at the same index in
// display, or the pick would show as blank.
RoutingOutputSet RoutingPanelController::outputSet(OutputSetKind kind, bool qx510)
{
    const QString all = qx510 ? vxTr(QStringLiteral("Output")) : vxTr(QStringLiteral("All Outputs"));
    const QString fx = vxTr(QStringLiteral("FX Send"));
    const QString chainB = vxTr(QStringLiteral("Chain B"));
    const QString none = vxTr(QStringLiteral("None"));
    const QString unbalanced = vxTr(QStringLiteral("Unbalanced"));
    const QString balanced = vxTr(QStringLiteral("Balanced & Phones"));
    RoutingOutputSet set;
    switch (kind) {
    case OutputSetKind::aOutput:
        set.display = {all, fx, chainB, QString(), unbalanced, balanced};
        set.offered = {{all, kAllOutputs}, {unbalanced, kUnbalanced}, {balanced, kBalanced}, {fx, kFxSend}, {chainB, kChainB}};
        break;
    case OutputSetKind::bPlain:
        set.display = {all, fx, QString(), none, QString(), QString()};
        set.offered = {{all, kAllOutputs}, {fx, kFxSend}, {none, kNoOutput}};
        break;
    case OutputSetKind::bWide:
        set.display = {all, fx, QString(), none, unbalanced, balanced};
        set.offered = {{all, kAllOutputs}, {unbalanced, kUnbalanced}, {balanced, kBalanced}, {fx, kFxSend}, {none, kNoOutput}};
        break;
    case OutputSetKind::bSeparate:
        // One set for every model: it never names all outputs.
        set.display = {QString(), fx, QString(), none, unbalanced, balanced};
        set.offered = {{unbalanced, kUnbalanced}, {balanced, kBalanced}, {fx, kFxSend}, {none, kNoOutput}};
        break;
    }
    // The QX-510 has neither output; a stored one still shows.
    if (qx510)
        set.offered.removeIf([](const QPair<QString, int>& c) { return c.second == kUnbalanced || c.second == kBalanced; });
    return set;
}

// Chain A's destination decides what B may use. The unbalanced and balanced test comes first, so
// with A = 4 B gets bSeparate even if the split sits at the end of row A. Without a patch A is -1
// and the result is bPlain.
RoutingPanelController::OutputSetKind RoutingPanelController::bOutputSetKind() const
{
    const int a = outputSourceOf(0);
    if (a == kUnbalanced || a == kBalanced)
        return OutputSetKind::bSeparate;
    const auto* t = routing();
    const bool endOfRowSplit = t && t->splitNodeAddr == kEndOfRowA;
    if (endOfRowSplit || a == kFxSend)
        return OutputSetKind::bWide;
    return OutputSetKind::bPlain;
}

// What the number means depends on the node: an input source, an output destination or a split
// mode. It has to match what setCurrentSourceIndex() takes for the same node; "none" and mix use
// chain A's input in both.
int RoutingPanelController::currentSourceIndex(RoutingNode node) const
{
    const auto* t = routing();
    switch (node) {
    case RoutingNode::bInput: return inputSourceOf(1);
    case RoutingNode::aOutput:
    case RoutingNode::endOfRowSplit: return outputSourceOf(0);
    case RoutingNode::bOutput: return bOutputWorkedWith();
    case RoutingNode::split: return t ? t->splitNodeMode : -1;
    case RoutingNode::none:
    case RoutingNode::aInput:
    case RoutingNode::mix: return inputSourceOf(0);
    }
    return -1;
}

// Each setter calls this after its write, so a listener reads the new state. A directly connected
// listener runs while the row's own callback is still on the stack and must not delete that row's
// widget on the spot.
void RoutingPanelController::edited() { Q_EMIT changed(); }

void RoutingPanelController::fromPanel()
{
    // The processor's routing answer to this write must not move the selection away from the
    // panel (the page selects chain A's input on a routing change made elsewhere).
    _chain.setChangeFromPanel(true);
}

void RoutingPanelController::markSplitForSelection()
{
    // A split element that is not part of the chain: every node loses its mark and the chain
    // state remembers to mark the split node the processor's answer brings.
    auto split = std::make_shared<EffectItem>();
    split->effectType = EffectType::split;
    _chain.operateOnTap(split);
    // The timer is already dropped when its context object, this, is destroyed; the guarded
    // pointer checks the same thing again inside the callback.
    QPointer<RoutingPanelController> self(this);
    // The changed() sent right after the pick comes too early to find the new split node marked.
    // This second one follows after 300 ms by default, and is skipped if the panel has been hidden
    // meanwhile. The delay is read now, so a later setTiming() does not affect a timer already
    // running.
    QTimer::singleShot(_timing.splitSelectRebuildMs, this, [self] {
        if (self && self->_shown)
            Q_EMIT self->changed();
    });
}

// Handles a pick by stored value, not by list position. Some nodes need the chain state changed
// along with the write, so a new node or value must be handled here as well as in content().
void RoutingPanelController::setCurrentSourceIndex(RoutingNode node, int value)
{
    // Comes before the writes below, so that the flag is already set when the answer to them
    // arrives.
    fromPanel();
    switch (node) {
    case RoutingNode::none:
    case RoutingNode::mix:
        // The mix node has no choice; "none" edits chain A's input as its header says.
        _patch.setInputSource(0, value);
        break;
    case RoutingNode::aInput:
        _patch.setInputSource(0, value);
        break;
    case RoutingNode::bInput:
        if (value == kChainASource)
            markSplitForSelection();
        // Chain B's row state follows the new source: 6 switches it to none, and any other value,
        // "Chain A" included, resets it. content() applies the same rule to the stored source.
        if (value == kNoSource)
            _chain.bChainStateToNone();
        else
            _chain.bChainStateReset();
        _patch.setInputSource(1, value);
        break;
    case RoutingNode::aOutput:
        if (value == kChainB)
            markSplitForSelection();
        _patch.setOutputSource(0, value);
        break;
    case RoutingNode::bOutput:
        _patch.setOutputSource(1, value);
        break;
    case RoutingNode::split:
        _patch.setSplitMode(value, value == 0 ? EffectChainProvider::splitMode1Param() : EffectChainProvider::splitMode2Param());
        break;
    case RoutingNode::endOfRowSplit:
        _patch.setOutputSource(0, value);
        // Once chain A no longer goes into chain B, the selection moves to A's output node, which
        // edits the same destination. Picking chain B leaves the selection on the split.
        if (value != kChainB)
            _chain.operateOnTap(_chain.aOutputItem());
        break;
    }
    edited();
}

// Parameter 0 of an input is its channel, kept as a double; inputRows() cuts it back to an index.
void RoutingPanelController::setInputChannel(int chain, int index)
{
    fromPanel();
    _patch.setInputSourceParam(chain, 0, double(index));
    edited();
}

void RoutingPanelController::setInputLevel(int chain, double value)
{
    fromPanel();
    _patch.setInputSourceParam(chain, 1, value);
    edited();
}

// Outputs number their parameters differently from inputs: here the level is 0 and the pan 1,
// while an input has its level at 1.
void RoutingPanelController::setOutputLevel(int chain, double value)
{
    fromPanel();
    _patch.setOutputSourceParam(chain, 0, value);
    edited();
}

void RoutingPanelController::setOutputPan(int chain, double value)
{
    fromPanel();
    _patch.setOutputSourceParam(chain, 1, value);
    edited();
}

// What n stands for depends on the split mode; splitRows() holds the assignment for both.
void RoutingPanelController::setSplitParam(int n, double value)
{
    fromPanel();
    _patch.setSplitNodeParam(n, value);
    edited();
}

// n is the place of the row in the table of mixRows(), from 0 to 6.
void RoutingPanelController::setMixParam(int n, double value)
{
    fromPanel();
    _patch.setMixNodeParam(n, value);
    edited();
}

// ---- sliders -------------------------------------------------------------------------------

VXParameSliderTexts RoutingPanelController::sliderTexts(RoutingSliderKind kind)
{
    VXParameSliderTexts t;
    switch (kind) {
    case RoutingSliderKind::level:
        t.minString = vxTr(QStringLiteral("Mute"));
        t.valueSuffix = QStringLiteral("dB");
        break;
    case RoutingSliderKind::pan:
        // Left and right are told by the prefix, so the minus sign of values below the centre is
        // to be left out.
        t.midString = vxTr(QStringLiteral("Center"));
        t.lessThanPrefix = vxTr(QStringLiteral("L"));
        t.moreThanPrefix = vxTr(QStringLiteral("R"));
        t.lessMidValueIgnoreNegative = true;
        break;
    case RoutingSliderKind::amount:
        break;
    case RoutingSliderKind::polarity:
        t.minString = vxTr(QStringLiteral("Normal 2"));
        t.maxString = vxTr(QStringLiteral("Reverse"));
        break;
    case RoutingSliderKind::sum:
        t.minString = vxTr(QStringLiteral("OFF"));
        t.maxString = vxTr(QStringLiteral("ON"));
        break;
    }
    return t;
}

// Ranges belong with the texts of sliderTexts(): the "Mute" text goes with the level's minimum of
// -61, and "Center" with the pan's middle, 0. Polarity and sum run from 0 to 1, with one text for
// each end. The last return serves only values outside the enum.
std::pair<double, double> RoutingPanelController::sliderRange(RoutingSliderKind kind)
{
    switch (kind) {
    case RoutingSliderKind::level: return {-61, 20};
    case RoutingSliderKind::pan: return {-50, 50};
    case RoutingSliderKind::amount: return {0, 100};
    case RoutingSliderKind::polarity:
    case RoutingSliderKind::sum: return {0, 1};
    }
    return {0, 100};
}

// ---- content -------------------------------------------------------------------------------

QList<RoutingRow> RoutingPanelController::content() { return content(node()); }

// The check for a patch comes first because splitRows(), mixRows(), inputRows() and outputRows()
// use the patch without testing it for null. Without a patch the list is empty and _lastBuilt
// keeps its old node.
QList<RoutingRow> RoutingPanelController::content(RoutingNode node)
{
    if (!routing())
        return {};
    _lastBuilt = node;
    switch (node) {
    case RoutingNode::none: return {};
    case RoutingNode::aInput: return inputRows(0);
    case RoutingNode::bInput: {
        // Reading the rows has a side effect here: chain B's row state is brought in line with the
        // stored source, which may have changed without a pick in this panel.
        if (inputSourceOf(1) == kNoSource)
            _chain.bChainStateToNone();
        else
            _chain.bChainStateReset();
        return inputRows(1);
    }
    case RoutingNode::aOutput:
    case RoutingNode::endOfRowSplit:
        // Both nodes edit chain A's destination with the same rows. The node is passed along so
        // that a pick reaches its own branch in setCurrentSourceIndex(), where the two treat the
        // selection differently.
        return outputRows(node, 0, outputSourceOf(0), outputSet(OutputSetKind::aOutput, isQX510()));
    case RoutingNode::bOutput:
        // The value and the set are worked out from the same routing. With A = 0 and the split not
        // at the end of row A, the set is bPlain, which has no text for a stored 5; the value
        // worked with, 3, reads "None".
        return outputRows(node, 1, bOutputWorkedWith(), outputSet(bOutputSetKind(), isQX510()));
    case RoutingNode::split: return splitRows();
    case RoutingNode::mix: return mixRows();
    }
    return {};
}

QList<RoutingRow> RoutingPanelController::inputRows(int chain)
{
    const RoutingNode node = chain == 0 ? RoutingNode::aInput : RoutingNode::bInput;
    QStringList sources = inputList();
    // Chain A can't take itself or nothing as its source. Cutting at 5 keeps entries 0 to 4 in
    // place, so the position still equals the stored value.
    if (chain == 0)
        sources = sources.mid(0, kChainASource);
    // Callbacks are copied along with the rows and may outlive the controller; a call after its
    // end then does nothing.
    QPointer<RoutingPanelController> self(this);
    QList<RoutingRow> rows;
    rows.append(choiceRow("Source", sources, currentSourceIndex(node), [self, node](int index) {
        if (self)
            self->setCurrentSourceIndex(node, index);
    }));
    const int source = inputSourceOf(chain);
    // With "Chain A" or "None" as its source, chain B has no input of its own to adjust, so the
    // source row is the only one.
    if (chain == 1 && (source == kChainASource || source == kNoSource))
        return rows;
    const auto preset = _patch.curretPreset();
    const double channel = preset->getInputSourceParam(chain, 0);
    // Converting NaN or infinity to int is undefined in C++, so such a value becomes 0, "L".
    // Others are cut toward zero: 2.0 gives 2, "Sum".
    rows.append(choiceRow("Input Channel", channelList(), std::isfinite(channel) ? int(std::trunc(channel)) : 0,
                          [self, chain](int index) {
                              if (self)
                                  self->setInputChannel(chain, index);
                          }));
    rows.append(sliderRow("Level", RoutingSliderKind::level, preset->getInputSourceParam(chain, 1), [self, chain](double v) {
        if (self)
            self->setInputLevel(chain, v);
    }));
    return rows;
}

QList<RoutingRow> RoutingPanelController::outputRows(RoutingNode node, int chain, int shownValue,
                                                     const RoutingOutputSet& set)
{
    QPointer<RoutingPanelController> self(this);
    QList<RoutingRow> rows;
    RoutingRow destination;
    destination.kind = RoutingRow::Kind::output;
    destination.key = QStringLiteral("Output To");
    destination.title = vxTr(QStringLiteral("Output To"));
    destination.outputs = set;
    destination.shown = set.textOf(shownValue);
    // The pick arrives as a stored value, unlike in the choice rows, where it is the entry's
    // index.
    destination.onChoice = [self, node](int value) {
        if (self)
            self->setCurrentSourceIndex(node, value);
    };
    rows.append(destination);
    // Chain A into chain B has no level of its own; chain B going nowhere neither.
    if ((chain == 0 && shownValue == kChainB) || (chain == 1 && shownValue == kNoOutput))
        return rows;
    const auto preset = _patch.curretPreset();
    // Only the key and title differ; both rows write parameter 0. As the key is what identifies a
    // row, moving to or from FX Send makes it a different row for the view.
    rows.append(sliderRow(shownValue == kFxSend ? "Send Level" : "Output Level", RoutingSliderKind::level,
                          preset->getOutputSourceParam(chain, 0), [self, chain](double v) {
                              if (self)
                                  self->setOutputLevel(chain, v);
                          }));
    rows.append(sliderRow("Pan", RoutingSliderKind::pan, preset->getOutputSourceParam(chain, 1), [self, chain](double v) {
        if (self)
            self->setOutputPan(chain, v);
    }));
    return rows;
}

QList<RoutingRow> RoutingPanelController::splitRows()
{
    const auto* t = routing();
    QPointer<RoutingPanelController> self(this);
    const auto param = [&](const char* key, RoutingSliderKind kind, int n) {
        // This limits just what is shown: a stored 80 appears as 50, and the patch keeps 80 until
        // the slider is moved.
        double v = t->getSplitNodeParam(n);
        // Balance A is kept on the pan range.
        if (kind == RoutingSliderKind::pan && n == 1 && v > 50)
            v = 50;
        // The helper captures by reference because it runs only inside this method. The row's
        // callback lives longer, so it takes copies of self and n.
        return sliderRow(key, kind, v, [self, n](double value) {
            if (self)
                self->setSplitParam(n, value);
        });
    };
    QList<RoutingRow> rows;
    const QStringList modes = splitModeList();
    rows.append(choiceRow("Mode", modes, t->splitNodeMode, [self](int index) {
        if (self)
            self->setCurrentSourceIndex(RoutingNode::split, index);
    }));
    rows.append(param("Level To A", RoutingSliderKind::amount, 0));
    // Mode II is the last mode of the list; any other stored mode gets mode I's rows.
    if (t->splitNodeMode == modes.size() - 1) {
        rows.append(param("Balance A", RoutingSliderKind::pan, 1));
        rows.append(param("Level To B", RoutingSliderKind::amount, 2));
        rows.append(param("Balance B", RoutingSliderKind::pan, 3));
    } else {
        // In mode I "Level To B" is parameter 1, in mode II parameter 2. Mixing them up would
        // write a level into "Balance A".
        rows.append(param("Level To B", RoutingSliderKind::amount, 1));
    }
    return rows;
}

QList<RoutingRow> RoutingPanelController::mixRows()
{
    const auto* t = routing();
    QPointer<RoutingPanelController> self(this);
    struct Entry {
        const char* key;
        RoutingSliderKind kind;
    };
    // The order is the parameter number: "A Level" is 0, "B Polarity" 4 and "Master SUM" 6. Moving
    // or inserting an entry makes the rows after it read and write other parameters.
    static const Entry entries[] = {
        {"A Level", RoutingSliderKind::amount},  {"A Pan", RoutingSliderKind::pan},
        {"B Level", RoutingSliderKind::amount},  {"B Pan", RoutingSliderKind::pan},
        {"B Polarity", RoutingSliderKind::polarity}, {"Master", RoutingSliderKind::amount},
        {"Master SUM", RoutingSliderKind::sum},
    };
    QList<RoutingRow> rows;
    int n = 0;
    for (const auto& e : entries) {
        // n is captured by value, so each slider keeps its own number while the loop counts on.
        rows.append(sliderRow(e.key, e.kind, t->getMixNodeParam(n), [self, n](double value) {
            if (self)
                self->setMixParam(n, value);
        }));
        ++n;
    }
    return rows;
}

// The effect chain of the editor over a made-up 12-slot patch: the routings a guitarist meets,
// a scene other than 0, a slot drag waiting over each drop zone, and the slot menu.
#include "gallery.h"
#include "model/GlobalDataStruct.h"
#include "model/VXAppModel.h"

#include "Views/Editor/effect_chain/effect_chain_widget.h"
#include "dialog/vx_overlay_interactions.h"
#include "model/VXCompatible.h"
#include "model/VXConnectedDevice.h"
#include "model/VXModelManager/VXModelManagerCenter.h"
#include "model/VXModelPreset/VXModelPreset.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "usb_tools/VXDeviceManager.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>

namespace {

// Slot k holds the first model of category k; slot 5 is off and slot 10 empty.
void usePatch(int split, int mix, int scene = 0, std::function<void(VXModelPreset&)> tweak = {})
{
    VXDeviceManager::instance();
    VXAppModel::current().connectedDevice().setModel(VXDeviceModel::qx720);
    VXAppModel::current().globalSettings().setFirwareVersion(QStringLiteral("V1.1.1"));
    auto& center = VXAppModel::current().catalogue();
    if (center.categories().isEmpty()) {
        QFile file(VXModelManagerCenter::resolveAssetPath(QString::fromLatin1(kAlgDataPath107)));
        if (file.open(QIODevice::ReadOnly))
            center.loadCatalogueText(file.readAll(), center.currentLoadRules());
    }
    auto p = std::make_shared<VXModelPreset>();
    p->init();
    p->initSubData();
    for (int k = 0; k < 12; ++k) {
        p->slot.seq[k] = k;
        p->slot.mod[k] = k;
        p->slot.alg[k] = k == 7 ? 0xA000000 : 0x3000001 + k * 0x1000000;
        p->scene.effectSlotState[k] = k == 5 ? 0 : 1;
    }
    p->slot.mod[10] = -1;
    p->slot.alg[10] = -1;
    p->scene.empty[0] = 1;
    p->temp.splitNodeAddr = split;
    p->temp.mixerNodeAddr = mix;
    if (tweak)
        tweak(*p);
    auto& c = VXAppModel::current().currentPatch();
    c.setCurretPreset(p);
    c.setCurretScene(scene);
    c.setSelectModelIndex(3);
}

// What the app's root view would hand the chain area: its own chain state (every page starts
// without a drag, a selected node or a copy) and the window's interactions port. It lives as long
// as the chain area it was made for.
class ChainHolders : public QObject {
public:
    explicit ChainHolders(QWidget* context)
        : state(VXAppModel::current().currentPatch(), VXAppModel::current().eventBus()), interactions(context)
    {
    }
    EffectChainProvider state;
    VXOverlayInteractions interactions;
};

EffectChainWidget* addChain(GalleryStage& stage, const QString& caption)
{
    stage.setColumns(1, 840);
    auto* holders = new ChainHolders(nullptr);
    auto* chain = new EffectChainWidget(holders->state, VXAppModel::current().currentPatch(), holders->interactions);
    // The holders go after the chain area (a child is deleted once the widget is gone).
    QObject::connect(chain, &QObject::destroyed, holders, [holders] { delete holders; });
    chain->setFixedSize(788, chain->sizeHint().height());
    stage.add(caption, chain);
    return chain;
}

void mouse(QWidget* w, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, at, w->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Slot 1 dragged and held over position 4 (shift: where the preview's left edge stands against
// position 4's left edge, plus the 35 at which the slot is held).
void dragOver(GalleryStage& stage, EffectChainWidget* chain, double shift)
{
    stage.afterShow([chain, shift] {
        const QPointF from = chain->slotRect(1).center();
        mouse(chain, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        mouse(chain, QEvent::MouseMove, from + QPointF(15, 0), Qt::NoButton, Qt::LeftButton);
        const QRectF target = chain->slotRect(4);
        mouse(chain, QEvent::MouseMove, QPointF(target.left() + shift, target.center().y() + 6), Qt::NoButton,
              Qt::LeftButton);
    });
}

} // namespace

VX_GALLERY_PAGE(chain_a_split2_mix4, "Chain: split before position 2, mix before position 4")
{
    usePatch(2, 4);
    addChain(stage, QStringLiteral("split 2, mix 4"));
}

VX_GALLERY_PAGE(chain_b_split6, "Chain: split at the end of row A (chain B after chain A)")
{
    usePatch(6, -1);
    addChain(stage, QStringLiteral("split 6"));
}

VX_GALLERY_PAGE(chain_c_split0_mix6, "Chain: split before the first slot, mix at the end")
{
    usePatch(0, 6);
    addChain(stage, QStringLiteral("split 0, mix 6"));
}

VX_GALLERY_PAGE(chain_d_mix3, "Chain: only a mix before position 3")
{
    usePatch(-1, 3);
    addChain(stage, QStringLiteral("mix 3"));
}

VX_GALLERY_PAGE(chain_e_scene1, "Chain: scene 1 (grey lines, no nodes, no empty slots)")
{
    usePatch(2, 4, 1);
    addChain(stage, QStringLiteral("scene 1"));
}

VX_GALLERY_PAGE(chain_f_row_b_inactive, "Chain: chain B without input (row B grey)")
{
    usePatch(-1, -1, 0, [](VXModelPreset& p) {
        p.temp.inputSource = {0, 6};
        p.temp.outputSource = {0, 0};
    });
    addChain(stage, QStringLiteral("chain B source none"));
}

VX_GALLERY_PAGE(chain_g_drag_left, "Chain: slot 1 dragged before position 4 (left zone)")
{
    usePatch(-1, -1);
    dragOver(stage, addChain(stage, QStringLiteral("left")), 5);
}

VX_GALLERY_PAGE(chain_h_drag_middle, "Chain: slot 1 dragged onto position 4 (middle zone: exchange)")
{
    usePatch(-1, -1);
    dragOver(stage, addChain(stage, QStringLiteral("middle")), 25);
}

VX_GALLERY_PAGE(chain_i_drag_right, "Chain: slot 1 dragged after position 4 (right zone)")
{
    usePatch(-1, -1);
    dragOver(stage, addChain(stage, QStringLiteral("right")), 50);
}

VX_GALLERY_PAGE(chain_j_slot_menu, "Chain: the slot menu of position 3")
{
    usePatch(2, 4);
    auto* chain = addChain(stage, QStringLiteral("right click on position 3"));
    stage.afterShow([chain] {
        const QPointF at = chain->slotRect(3).center();
        mouse(chain, QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
        mouse(chain, QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton);
    });
}

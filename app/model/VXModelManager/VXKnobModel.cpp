#include "model/VXModelManager/VXKnobModel.h"

#include "model/VXModelManager/VXKnobValueFormat.h"
#include "model/VXModelManager/VXModelManagerCenter.h"
#include "thirdTools/EventBus/global_event_bus.h"
#include "thirdTools/EventBus/vx_events.h"

#include <cmath>
#include <limits>

namespace {

constexpr int kCabinetCategory = 6;

void fireKnobEvent()
{
    GlobalEventBus::sharedInstance().event().fire(VXKnobEvent{});
}

int wholeNumber(double v)
{
    if (!std::isfinite(v))
        return 0;
    const double t = std::trunc(v);
    if (t <= std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    if (t >= std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return static_cast<int>(t);
}

QString pictureName(const QString& categoryName)
{
    return categoryName.toLower().replace(QLatin1Char(' '), QLatin1Char('_'));
}

// Knob and switch changes: the parameter's own callback, then the panel hears of it.
std::function<void(const VXKnobValue&)> plainChange(const std::function<void(const VXKnobValue&)>& onChange)
{
    return [onChange](const VXKnobValue& value) {
        if (onChange)
            onChange(value);
        fireKnobEvent();
    };
}

} // namespace

void VXKnobModel::setChangeCallback(SlotChange change)
{
    onChangeInSlot = change;
    onChange = change ? std::function<void(const VXKnobValue&)>(
                            [change](const VXKnobValue& value) { change(kSelectedSlot, value); })
                      : nullptr;
}

int VXKnobModel::getTpye(int t) const
{
    if (codeing == QLatin1String(VXKnobValueFormat::kSyncCode))
        return 2;
    if (displayMax - displayMin <= 12 && step >= 1)
        return 2;
    return t;
}

void VXKnobModel::applySyncDefinition()
{
    codeing = QString::fromLatin1(VXKnobValueFormat::kSyncCode);
    displayMin = 0;
    displayMax = 10;
    defaultValue = syncDefault;
    step = 1;
}

void VXKnobModel::restoreSavedDefinition()
{
    codeing = savedCodeing;
    displayMin = savedDisplayMin;
    displayMax = savedDisplayMax;
    defaultValue = savedDefaultValue;
    step = savedStep;
}

bool VXKnobModel::hasSyncDefinition() const
{
    return codeing == QLatin1String(VXKnobValueFormat::kSyncCode);
}

VXKnobControl VXKnobModel::getKnobWidget(int slot, qint64 modelCode) const
{
    auto& center = VXModelManagerCenter::sharedInstance();
    VXKnobControl c;
    c.name = name;
    c.id = id;
    c.categoryIndex = categoryIndex;
    c.categoryName = center.getCategoryName(categoryIndex).value_or(QString());
    c.codeing = codeing;
    c.displayMin = displayMin;
    c.displayMax = displayMax;
    c.step = step;
    c.value = defaultValue;

    VXCataloguePatchAccess* patch = VXModelManagerCenter::patchAccess();
    if (patch && patch->hasCurrentPatch() && center.getKnobIndex(categoryIndex, modelCode, id) != -1) {
        const int scene = patch->currentScene();
        c.value = patch->algParamValue(scene, slot, id);
        c.labelInCategoryColour = patch->sceneFollow(scene, 3, slot * 25 + id);
    }

    // Bound to the slot the control is built for: a quick-knob tab shows controls of a slot that is
    // not the selected one.
    const SlotChange inSlot = onChangeInSlot;
    const std::function<void(const VXKnobValue&)> onChangeCopy
        = inSlot ? std::function<void(const VXKnobValue&)>([inSlot, slot](const VXKnobValue& v) { inSlot(slot, v); })
                 : onChange;
    switch (type) {
    case 2: {
        c.kind = VXKnobControl::Kind::dropDown;
        const int precision = VXKnobValueFormat::precisionOfStep(step);
        c.selectedText = VXModelManagerCenter::getControlsConversionValue(codeing, c.value, precision);
        const int first = wholeNumber(displayMin);
        const int last = wholeNumber(displayMax);
        // A range wider than any list can only come from a broken definition; keep it bounded.
        const qint64 count = std::min<qint64>(static_cast<qint64>(last) - first + 1, 4096);
        for (qint64 i = 0; i < count; ++i)
            c.items.append(VXModelManagerCenter::getControlsConversionValue(codeing, static_cast<double>(i) + displayMin,
                                                                            precision));
        c.buttonPicture = QStringLiteral("assets/image/Edit-ParaEdit/edit_para_icon_category.png");
        const bool cabinet = categoryIndex == kCabinetCategory;
        if (cabinet)
            c.cabinetPicture = QStringLiteral("assets/image/Edit-ParaEdit/cab/") + c.selectedText.toLower()
                + QStringLiteral(".png");
        const QString code = codeing;
        c.chooseText = [onChangeCopy, code, precision, cabinet](const QString& chosen) {
            // The cabinet picture follows the choice at once, before the value is written.
            if (cabinet)
                fireKnobEvent();
            const double v = VXModelManagerCenter::getControlsConversionValueNumber(code, chosen);
            const double rounded = VXKnobValueFormat::readNumber(VXKnobValueFormat::plainNumber(v, precision)).value_or(v);
            if (onChangeCopy)
                onChangeCopy(rounded);
            fireKnobEvent();
        };
        break;
    }
    case 3: {
        c.kind = VXKnobControl::Kind::switchButton;
        c.switchOn = std::isfinite(c.value) && std::trunc(c.value) == 1;
        c.onPicture = QStringLiteral("assets/image/Switch/edit_btn_para_on_") + pictureName(c.categoryName)
            + QStringLiteral(".png");
        c.offPicture = QStringLiteral("assets/image/Switch/edit_btn_para_off.png");
        auto change = plainChange(onChangeCopy);
        c.changeSwitch = [change](bool on) { change(on); };
        break;
    }
    case 4:
    case 5: {
        c.kind = type == 4 ? VXKnobControl::Kind::eqBandSlider : VXKnobControl::Kind::slider;
        c.sliderMin = wholeNumber(displayMin);
        c.sliderMax = wholeNumber(displayMax);
        c.sliderValue = wholeNumber(c.value);
        c.changeValue = [onChangeCopy](double v) {
            if (onChangeCopy)
                onChangeCopy(v);
        };
        break;
    }
    default: {
        c.kind = VXKnobControl::Kind::rotaryKnob;
        c.displayType = getTpye(type);
        auto change = plainChange(onChangeCopy);
        c.changeValue = [change](double v) { change(v); };
        break;
    }
    }
    return c;
}

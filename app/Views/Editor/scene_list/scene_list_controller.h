// The scene column: one button per scene of the current patch, the selected scene, and on newer
// firmware the scene names with their rename. It follows the current patch's scene, its scenes'
// names and the processor's firmware.
#pragma once

#include <QObject>
#include <QString>

class VXConnectedDevice;
class VXInteractions;
class VXModelPresetControl;

class SceneListController : public QObject {
    Q_OBJECT
public:
    static constexpr int kNameLimit = 7;

    SceneListController(VXModelPresetControl& patch, const VXConnectedDevice& device, VXInteractions& interactions,
                        QObject* parent = nullptr);

    int selectIndex() const { return _selectIndex; }
    // Rows: the current patch's scene count, none without a patch.
    int sceneCount() const;
    // Newer firmware: scene names and the rename area.
    bool canRename() const;
    // The label of scene n: its stored name (through the translation table when it is "Scene"
    // with its own number), else the translation of "Scene" and n + 1.
    QString label(int scene) const;
    // The scene's stored name (empty when none).
    QString storedName(int scene) const;
    // While hidden, nothing is announced (the column is made again when it shows).
    void setShown(bool shown);

    // A tap on scene n: the processor changes scene, every editor panel hears of it at once.
    void setSelectIndex(int scene);
    // The rename button of scene n: the label prompt ("Scene Rename", the stored name), whose
    // "Save" renames.
    void askRename(int scene);
    // Renames scene n (a name of 1 to 7 characters; anything else is ignored).
    void rename(int scene, const QString& name);

Q_SIGNALS:
    void changed();

private:
    void followScene(int scene);
    void announce();

    VXModelPresetControl& _patch;
    const VXConnectedDevice& _device;
    VXInteractions& _interactions;
    int _selectIndex = 0;
    bool _shown = true;
};

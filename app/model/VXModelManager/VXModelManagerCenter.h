// The effect catalogue of the connected processor: categories, models and parameters loaded from
// the catalogue asset chosen by model and firmware, the processing-cost table the processor
// reports, and the value formatting the parameter controls rely on. Once loaded it is read-only:
// what a slot of the current patch shows (a switch may give another parameter its tempo-note
// definition) is the current patch's to compute (VXModelPresetControl::slotModel).
#pragma once

#include "model/VXModelManager/VXCatalogueParser.h"
#include "model/VXModelManager/VXModel.h"
#include "model/VXModelManager/VXToneCatch.h"
#include "model/VXModelPreset/VXControlCatalogue.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class EventBus;
class VXConnectedDevice;

class VXModelManagerCenter : public QObject, public VXControlCatalogue {
    Q_OBJECT
public:
    // The catalogue for `device`: it loads the asset its model and firmware name.
    VXModelManagerCenter(const VXConnectedDevice& device, EventBus& bus, QObject* parent = nullptr);
    ~VXModelManagerCenter() override;

    // ---- state -----------------------------------------------------------------------------
    // Read-only once loaded: nothing of a patch, a slot or the processor's lists is kept here.
    const QList<std::shared_ptr<VXModelCategory>>& categories() const { return _categories; }

    double importProgress() const { return _importProgress; }
    void setImportProgress(double progress);
    QString importProgressText() const { return _importProgressText; }
    void setImportProgressText(const QString& text);

    // Processing cost by module name, entry j for the model at position j of the category; the
    // processor reports them (they are no definitions).
    const QHash<QString, QList<int>>& algTimes() const { return _algTimes; }
    void setAlgTimes(const QString& moduleName, const QList<int>& costs);
    // Several tables at once (the processor's answer), announced once.
    void setAlgTimes(const QHash<QString, QList<int>>& tables) override;
    static QHash<QString, QList<int>> initialAlgTimes();

    // ---- loading ---------------------------------------------------------------------------
    // Reloads the catalogue for the connected model and firmware.
    void onInit();
    // Reads the asset on a later turn of the event loop and parses it in one go; `done` (and the
    // catalogueLoaded signal) report the result. A complete load fires VXloadJsonFinishEvent.
    void reloadWithDevice(std::function<void(bool ok)> done = {});
    // Parses catalogue text at once with explicit rules (the loader's core; tests use it too).
    VXCatalogueParseResult loadCatalogueText(const QByteArray& json, const VXCatalogueLoadRules& rules);
    // The rules of the processor connected now.
    VXCatalogueLoadRules currentLoadRules() const;

    // Where "assets/..." paths are found: an explicit root, else $VX_ASSET_DIR, else next to the
    // application, else the source tree.
    static void setAssetRoot(const QString& root);
    static QString resolveAssetPath(const QString& relativePath);

    // ---- lookups ---------------------------------------------------------------------------
    std::shared_ptr<VXModel> getModel(int categoryIndex, qint64 modelCode) const;
    std::shared_ptr<VXModelCategory> getCategortWithModel(const std::shared_ptr<VXModel>& model) const;
    std::optional<QString> getCategoryName(int categoryIndex) const;
    // The models of a category the browser lists for a classification, as it shows them: user IRs
    // (after the factory IRs) and capture slots carry the processor's names. Copies where a name
    // differs from the catalogue's; the catalogue's own models are never renamed.
    QList<std::shared_ptr<VXModel>> getModels(int categoryIndex, const QString& classify,
                                              const QList<VXUserIR>& userIRs = {},
                                              const QList<VXToneCatch>& captures = {}) const;
    QStringList getAllClassifyName(int categoryIndex) const;
    QList<std::shared_ptr<VXModelCategory>> getModelCategotyArrayWithNone() const;
    int getModelIndex(int categoryIndex, qint64 modelCode, const std::optional<QString>& classify = std::nullopt) const;
    int getKnobIndex(int categoryIndex, qint64 modelCode, int parameterId) const;
    std::shared_ptr<VXKnobModel> getKnobWithIndex(int categoryIndex, qint64 modelCode, int position) const;
    QStringList getKnobNames(int categoryIndex, qint64 modelCode) const;
    int getAlgTime(const std::shared_ptr<VXModel>& model) const;

    // ---- VXControlCatalogue: what the current patch reads ------------------------------------
    std::optional<QList<VXControlKnobDef>> modelKnobs(int category, int64_t code) const override;
    int knobIndex(int category, int64_t code, int parameterId) const override;
    std::optional<QString> categoryName(int categoryIndex) const override { return getCategoryName(categoryIndex); }
    std::shared_ptr<const VXModel> model(int category, int64_t code) const override { return getModel(category, code); }

    // ---- value formatting ------------------------------------------------------------------
    static QString getControlsConversionValue(const QString& code, double value, int precision = -1);
    static QString getControlsConversionValueWithApp(const QString& code, double value, int precision);
    static double getControlsConversionValueNumber(const QString& code, const QString& text);
    static double getControlsConversionValueNumberWithApp(const QString& code, const QString& text);
    static QString setValuePrecision(double value, int precision);
    static int getValuePrecision(double step);

Q_SIGNALS:
    // A load ended (ok: the whole asset was read; VXloadJsonFinishEvent is fired with it).
    void catalogueLoaded(bool ok);
    void importProgressChanged(double progress);
    void importProgressTextChanged(const QString& text);
    // Processing-cost tables were replaced (the processor's table answer).
    void algTimesChanged();

private:
    std::shared_ptr<VXModelCategory> firstCategory(int categoryIndex) const;
    bool connectedIs510() const;

    const VXConnectedDevice& _device;
    EventBus& _bus;
    QList<std::shared_ptr<VXModelCategory>> _categories;
    double _importProgress = 0.0;
    QString _importProgressText;
    QHash<QString, QList<int>> _algTimes;
};

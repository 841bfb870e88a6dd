// The effect catalogue of the connected processor: categories, models and parameters loaded from
// the catalogue asset chosen by model and firmware, the user IR names and capture slots that the
// processor reports, the processing-cost table, and the value formatting and synchronised
// definitions the parameter controls rely on.
#pragma once

#include "model/VXModelManager/VXCatalogueParser.h"
#include "model/VXModelManager/VXCataloguePatchAccess.h"
#include "model/VXModelManager/VXModel.h"
#include "model/VXModelManager/VXToneCatch.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class VXModelManagerCenter : public QObject {
    Q_OBJECT
public:
    // The one catalogue. The app model's composition root (VXAppModel) makes it; a first use
    // before that makes it too. Making it gives the patch record its view of the catalogue.
    static VXModelManagerCenter& sharedInstance();
    // Drops the catalogue with everything it holds (tests only).
    static void resetSharedInstance();

    // ---- state -----------------------------------------------------------------------------
    const QList<std::shared_ptr<VXModelCategory>>& categories() const { return _categories; }
    // The processor's user IR names and capture slots, as its answers give them.
    const QList<VXUserIR>& userIRList() const { return _userIRList; }
    void setUserIRList(QList<VXUserIR> list);
    const QList<VXToneCatch>& toneCatchList() const { return _toneCatchList; }
    void setToneCatchList(QList<VXToneCatch> list);

    double importProgress() const { return _importProgress; }
    void setImportProgress(double progress);
    QString importProgressText() const { return _importProgressText; }
    void setImportProgressText(const QString& text);

    // Processing cost by module name, entry j for the model at position j of the category.
    const QHash<QString, QList<int>>& algTimes() const { return _algTimes; }
    void setAlgTimes(const QString& moduleName, const QList<int>& costs);
    // Several tables at once (the processor's answer), announced once.
    void setAlgTimes(const QHash<QString, QList<int>>& tables);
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
    static VXCatalogueLoadRules currentLoadRules();

    // Where "assets/..." paths are found: an explicit root, else $VX_ASSET_DIR, else next to the
    // application, else the source tree.
    static void setAssetRoot(const QString& root);
    static QString resolveAssetPath(const QString& relativePath);

    // Gives the patch record and patch files their view of the catalogue (sync switches, parameter
    // positions, capture slot states). Done when the catalogue is made; callable on its own.
    static void installPatchRecordLinks();

    // The current patch, reached through the controller once it installs itself.
    static void setPatchAccess(std::shared_ptr<VXCataloguePatchAccess> access);
    static VXCataloguePatchAccess* patchAccess();

    // ---- lookups ---------------------------------------------------------------------------
    std::shared_ptr<VXModel> getModel(int categoryIndex, qint64 modelCode) const;
    std::shared_ptr<VXModelCategory> getCategortWithModel(const std::shared_ptr<VXModel>& model) const;
    std::optional<QString> getCategoryName(int categoryIndex) const;
    QList<std::shared_ptr<VXModel>> getModels(int categoryIndex, const QString& classify);
    void AddUserIRList(QList<std::shared_ptr<VXModel>>& list);
    QStringList getAllClassifyName(int categoryIndex) const;
    QList<std::shared_ptr<VXModelCategory>> getModelCategotyArrayWithNone() const;
    int getModelIndex(int categoryIndex, qint64 modelCode, const std::optional<QString>& classify = std::nullopt) const;
    int getKnobIndex(int categoryIndex, qint64 modelCode, int parameterId) const;
    std::shared_ptr<VXKnobModel> getKnobWithIndex(int categoryIndex, qint64 modelCode, int position) const;
    QStringList getKnobNames(int categoryIndex, qint64 modelCode) const;
    QList<std::shared_ptr<VXModel>> getAllModel() const;
    // All capture slots, or only the used ones (state 1); a copy either way; renaming goes
    // through toneCatchList().
    QList<VXToneCatch> getToneCatchWithChange(bool onlyUsed) const;
    int getAlgTime(const std::shared_ptr<VXModel>& model) const;

    // ---- value formatting ------------------------------------------------------------------
    static QString getControlsConversionValue(const QString& code, double value, int precision = -1);
    static QString getControlsConversionValueWithApp(const QString& code, double value, int precision);
    static double getControlsConversionValueNumber(const QString& code, const QString& text);
    static double getControlsConversionValueNumberWithApp(const QString& code, const QString& text);
    static QString setValuePrecision(double value, int precision);
    static int getValuePrecision(double step);

    // ---- synchronised definitions ------------------------------------------------------------
    // The user turned the switch at `position` of the model's knobs, in the selected slot or, when
    // given, in `slot` (the slot the switch's control was built for).
    void changeSyncModelWithSyncIndex(const std::shared_ptr<VXModel>& model, int position, bool on,
                                      std::optional<int> slot = std::nullopt);
    // Every definition that a switch of the model drives gets its catalogue values back.
    void restoreSyncTargets(int categoryIndex, qint64 modelCode);
    // A switch value of the model in `slot` came from the processor, a patch, or a panel rebuild.
    void machineChangeSyncModelWithSyncIndex(int slot, int position, bool on, bool store);

Q_SIGNALS:
    // A load ended (ok: the whole asset was read; VXloadJsonFinishEvent is fired with it).
    void catalogueLoaded(bool ok);
    void importProgressChanged(double progress);
    void importProgressTextChanged(const QString& text);
    // The processor's user IR names were replaced (its answer to the IR name request).
    void userIRsChanged();
    // The processor's capture slots were replaced (its answer to the capture list request).
    void capturesChanged();
    // Processing-cost tables were replaced (the processor's table answer).
    void algTimesChanged();
    // A switch gave the parameter at `position` of the model (category, code) its tempo-note
    // definition or its catalogue definition back: controls built for it must be built again.
    void knobDefinitionChanged(int category, qint64 modelCode, int position);

private:
    VXModelManagerCenter();
    std::shared_ptr<VXModelCategory> firstCategory(int categoryIndex) const;
    void installCallbacks(VXCatalogueParseSink& sink);
    // Switches the definition driven by the switch at `position` and announces it; the driven
    // parameter, or none.
    std::shared_ptr<VXKnobModel> switchDrivenDefinition(const VXModel& model, int position, bool on);

    QList<std::shared_ptr<VXModelCategory>> _categories;
    QList<VXUserIR> _userIRList;
    QList<VXToneCatch> _toneCatchList;
    double _importProgress = 0.0;
    QString _importProgressText;
    QHash<QString, QList<int>> _algTimes;
};

/*
 * Pins down how firmware version texts are compared and which features, data paths and patch
 * numbers follow from a model and a version. Most checks are tables: a row struct feeds a
 * parameterised fixture, and its one test body runs once for each row. The feature rules are first
 * called as free functions, then through a connected device object and through the application's
 * root model, whose answers must follow every change of model or version. Rows sit on both sides
 * of a threshold, so moving a limit means changing the rows next to it.
 */
#include "model/VXCompatible.h"
#include "model/VXAppModel.h"
#include "model/VXConnectedDevice.h"
#include "model/VXDeviceModel.h"
#include "res/vx_functions.h"

#include <gtest/gtest.h>

namespace {

// The expected value is compared for equality, so compareVersion has to return exactly -1, 0 or 1,
// not just a number with the right sign.
struct VersionCase {
    const char* a;
    const char* b;
    int expected;
};

class CompareVersionTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(CompareVersionTest, ComparesPartByPart)
{
    const auto& c = GetParam();
    EXPECT_EQ(compareVersion(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.expected) << c.a << " vs " << c.b;
}

// Parts compare as numbers: "V1.10.0" beats "V1.9.9" because 10 > 9, where a text comparison would
// say the opposite. Missing parts count as zero, so "1.2" against "1.2.0.0.3" stays equal until
// the 3 decides for -1. "1.2.x" against "1.3.0" is settled by 2 < 3 before the unreadable part is
// reached, while against "1.2.0" the x is reached and ends the comparison with 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompareVersionTest,
    ::testing::Values(VersionCase{"V1.3.0", "V1.3.0", 0}, VersionCase{"V1.3.0.1", "V1.3.0", 1},
                      VersionCase{"V1.3.0.0", "V1.3.0", 0}, VersionCase{"1.3", "1.3.2", -1},
                      VersionCase{"V1.2", "1.2.0", 0}, VersionCase{"1.2.1", "1.2", 1},
                      VersionCase{"V1.10.0", "V1.9.9", 1}, VersionCase{"V1.9.9", "V1.10.0", -1},
                      // "B" anywhere drops the first character only
                      VersionCase{"B1.2.0", "1.2.0", 0}, VersionCase{"1.2.0B", "1.2.0", 0},
                      // a part that does not read gives 0 only where the comparison reaches it
                      VersionCase{"1.2.x", "1.2.0", 0}, VersionCase{"1.2.x", "1.3.0", -1},
                      VersionCase{"1.2", "1.2.x", 0}, VersionCase{"", "1.0.0", 0},
                      // blanks and a sign are allowed around a part
                      VersionCase{" 1 .2", "1.+2", 0}, VersionCase{"1.-1", "1.0", -1},
                      // a longer text with zero extra parts is equal; extra parts decide by sign
                      VersionCase{"1.2", "1.2.0.0.3", -1}, VersionCase{"1.2.0.5", "1.2", 1},
                      VersionCase{"1..2", "1.0.2", 0}, VersionCase{"V1.0.4", "1.0.4", 0},
                      VersionCase{"1.0x10", "1.16", 0}));

} // namespace

// Declared outside the unnamed namespace, like the other row types below, so its name has external
// linkage and must not be defined differently in another source file of the same program.
struct AlgPathCase {
    VXDeviceModel model;
    const char* version;
    const char* path;
};

class AlgPathTest : public ::testing::TestWithParam<AlgPathCase> {};

TEST_P(AlgPathTest, ChoosesTheCatalogueByModelWindow)
{
    const auto& c = GetParam();
    EXPECT_EQ(getAlgPath(c.model, QString::fromUtf8(c.version)).toStdString(), c.path) << c.version;
    // The rename flag has no column of its own: it is expected to be true exactly where the row
    // expects the 107 path. The std::string makes this a comparison of text, not of pointers.
    EXPECT_EQ(currentFWIsRenameToneCatch(c.model, QString::fromUtf8(c.version)),
              std::string(c.path) == kAlgDataPath107);
}

// Each model has its own window for the 106 path. For qx720 it takes in V1.3.0 and V1.3.5, while
// V1.2.9 and V1.4.0 on either side give 107. The prefix matters as well: "B1.3.5" carries the same
// digits as a version inside the window and still gives 107, as do the empty and the unreadable
// text.
INSTANTIATE_TEST_SUITE_P(
    Cases, AlgPathTest,
    ::testing::Values(AlgPathCase{VXDeviceModel::qx720, "V1.3.5", kAlgDataPath106},
                      AlgPathCase{VXDeviceModel::qx720, "V1.3.0", kAlgDataPath106},
                      AlgPathCase{VXDeviceModel::qx720, "V1.2.9", kAlgDataPath107},
                      AlgPathCase{VXDeviceModel::qx720, "V1.4.0", kAlgDataPath107},
                      AlgPathCase{VXDeviceModel::qx720, "B1.3.5", kAlgDataPath107},
                      AlgPathCase{VXDeviceModel::qx720, "1.0.0", kAlgDataPath107},
                      AlgPathCase{VXDeviceModel::qx720, "", kAlgDataPath107},
                      AlgPathCase{VXDeviceModel::qx720, "Vx.y.z", kAlgDataPath107},
                      AlgPathCase{VXDeviceModel::qx640, "V1.1.0", kAlgDataPath106},
                      AlgPathCase{VXDeviceModel::qx640, "V1.1.9", kAlgDataPath106},
                      AlgPathCase{VXDeviceModel::qx640, "V1.2.0", kAlgDataPath107},
                      AlgPathCase{VXDeviceModel::qx640, "V1.3.5", kAlgDataPath107},
                      AlgPathCase{VXDeviceModel::qx510, "V2.2.0", kAlgDataPath106},
                      AlgPathCase{VXDeviceModel::qx510, "V2.3.0", kAlgDataPath107},
                      AlgPathCase{VXDeviceModel::qx510, "V1.3.5", kAlgDataPath107},
                      AlgPathCase{VXDeviceModel::none, "V2.2.5", kAlgDataPath106}));

struct RuleCase {
    VXDeviceModel model;
    const char* version;
    bool afterTime1;
    bool toneCatch;
    bool communityAlg;
    // True in every row of a model other than qx510; in the qx510 rows it equals afterTime1.
    bool qx510Rule;
};

class RulesTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(RulesTest, FeatureRules)
{
    const auto& c = GetParam();
    const QString v = QString::fromUtf8(c.version);
    EXPECT_EQ(isAfterTime1(c.model, v), c.afterTime1) << c.version;
    EXPECT_EQ(canUseToneCatch(c.model, v), c.toneCatch) << c.version;
    EXPECT_EQ(canUseCommunityAlg(c.model, v), c.communityAlg) << c.version;
    EXPECT_EQ(isQX510AndAfterTime1OrNotQx510(c.model, v), c.qx510Rule) << c.version;
}

using M = VXDeviceModel;
// Neighbouring rows enclose the limits. On qx720 afterTime1 turns true from V1.0.4 to V1.0.5,
// toneCatch from V1.1.0 to V1.1.1 and communityAlg from V1.2.1 to V1.2.2. The flags can't be
// derived from one another: "B1.0.0" on qx720 has toneCatch without afterTime1, and the row with
// no model has communityAlg without toneCatch.
INSTANTIATE_TEST_SUITE_P(
    Cases, RulesTest,
    ::testing::Values(
        //          model     version   after1 tone   comm   510rule
        RuleCase{M::qx720, "V1.0.4", false, false, false, true}, RuleCase{M::qx720, "V1.0.5", true, false, false, true},
        RuleCase{M::qx720, "V1.1.0", true, false, false, true}, RuleCase{M::qx720, "V1.1.1", true, true, false, true},
        RuleCase{M::qx720, "V1.2.1", true, true, false, true}, RuleCase{M::qx720, "V1.2.2", true, true, true, true},
        RuleCase{M::qx720, "B1.0.0", false, true, false, true}, RuleCase{M::qx720, "1.0.0", false, false, false, true},
        RuleCase{M::qx720, "Vx.y", false, true, false, true},
        RuleCase{M::qx640, "V1.0.2", false, false, false, true}, RuleCase{M::qx640, "V1.0.3", true, false, false, true},
        RuleCase{M::qx640, "V1.1.0", true, true, false, true}, RuleCase{M::qx640, "V1.2.1", true, true, true, true},
        RuleCase{M::qx640, "1.0.0", false, false, false, true},
        RuleCase{M::qx510, "V2.0.1", false, true, false, false}, RuleCase{M::qx510, "V2.0.2", true, true, false, true},
        RuleCase{M::qx510, "V2.3.2", true, true, true, true}, RuleCase{M::qx510, "1.0.0", false, false, false, false},
        RuleCase{M::none, "1.0.0", true, false, true, true}));

TEST(CompatibleRules, TheConnectedDeviceAnswersForItsModelAndFirmwareAsTheyChange)
{
    VXConnectedDevice device;
    EXPECT_EQ(device.model(), VXDeviceModel::none);
    EXPECT_EQ(device.firmwareVersion(), QStringLiteral("1.0.0"));
    int changes = 0;
    // Without a context object the lambda runs directly inside the emitting setter, so the counter
    // is up to date as soon as the setter returns and no event loop is needed.
    QObject::connect(&device, &VXConnectedDevice::changed, [&] { ++changes; });
    device.setModel(VXDeviceModel::qx720);
    device.setFirmwareVersion(QStringLiteral("V1.3.5"));
    device.setFirmwareVersion(QStringLiteral("V1.3.5")); // the same again: no change
    // One signal for the model and one for the first version; setting the equal version again must
    // not emit.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(device.algPath(), QString::fromLatin1(kAlgDataPath106));
    EXPECT_FALSE(device.isRenameToneCatch());
    EXPECT_TRUE(device.isAfterTime1());
    EXPECT_TRUE(device.canUseToneCatch());
    EXPECT_TRUE(device.canUseCommunityAlg());
    EXPECT_EQ(device.captureSlotCount(), 10);

    device.setFirmwareVersion(QStringLiteral("V1.0.4")); // read at each call, nothing cached
    EXPECT_FALSE(device.isAfterTime1());
    // Model and version are set separately, so the device passes through a qx510 with V1.0.4 in
    // between. The rule is read after both are set; V2.0.0 lies below V2.0.2, the lowest qx510
    // version in the table that passes it.
    device.setModel(VXDeviceModel::qx510);
    device.setFirmwareVersion(QStringLiteral("V2.0.0"));
    EXPECT_FALSE(device.isQX510AndAfterTime1OrNotQx510());
}

TEST(CompatibleRules, TheRootsProcessorAnswersTheRulesForItsModelAndFirmware)
{
    VXAppModel root;
    // connectedDevice() is called afresh on each line, so the checks hold only if it keeps giving
    // access to the same object.
    root.connectedDevice().setModel(VXDeviceModel::qx720);
    root.connectedDevice().setFirmwareVersion(QStringLiteral("V1.3.5"));
    EXPECT_EQ(root.connectedDevice().algPath(), QString::fromLatin1(kAlgDataPath106));
    EXPECT_TRUE(root.connectedDevice().isAfterTime1());
    root.connectedDevice().setFirmwareVersion(QStringLiteral("V1.0.4"));
    EXPECT_FALSE(root.connectedDevice().isAfterTime1());
}

struct BankCase {
    VXDeviceModel model;
    int index;
    int bank;
    int position;
    const char* name;
};

class BankNumberingTest : public ::testing::TestWithParam<BankCase> {};

TEST_P(BankNumberingTest, NumbersPatchesPerModel)
{
    const auto& c = GetParam();
    EXPECT_EQ(vxPresetBank(c.model, c.index), c.bank);
    EXPECT_EQ(vxPresetPositionInBank(c.model, c.index), c.position);
    EXPECT_EQ(vxPresetBankName(c.model, c.index).toStdString(), c.name);
}

// On qx720 index 7 gives 7 / 5 + 1 = bank 2 and 7 % 5 + 1 = position 3. Banks of qx510 start at 0,
// so there 7 / 3 = bank 2 and 7 % 3 + 1 = position 2. Index -1 needs care because C++ division
// truncates towards zero: -1 % 5 is -1, and adding 1 would give position 0 instead of the expected
// 5.
INSTANTIATE_TEST_SUITE_P(Cases, BankNumberingTest,
                         ::testing::Values(BankCase{M::qx720, 0, 1, 1, "A01-1"}, BankCase{M::qx720, 299, 60, 5, "A60-5"},
                                           BankCase{M::qx720, 7, 2, 3, "A02-3"}, BankCase{M::qx510, 0, 0, 1, "A00-1"},
                                           BankCase{M::qx510, 7, 2, 2, "A02-2"}, BankCase{M::qx510, 299, 99, 3, "A99-3"},
                                           BankCase{M::qx640, 0, 1, 1, "A01-1"}, BankCase{M::qx640, 299, 75, 4, "A75-4"},
                                           // the edit buffer: position stays within 1..n
                                           BankCase{M::qx720, -1, 1, 5, "A01-5"}));

TEST(DeviceModel, PortNamesTellTheModelExactly)
{
    EXPECT_EQ(vxModelFromPortName(QStringLiteral("Oriska II Marun")), VXDeviceModel::qx720);
    EXPECT_EQ(vxModelFromPortName(QStringLiteral("Oriska II Kelvo")), VXDeviceModel::qx510);
    EXPECT_EQ(vxModelFromPortName(QStringLiteral("Oriska II MIDI")), VXDeviceModel::qx640);
    // A port name with a suffix is no match: the whole name has to be equal, not just its
    // beginning.
    EXPECT_EQ(vxModelFromPortName(QStringLiteral("Oriska II Marun 2")), VXDeviceModel::none);
    EXPECT_EQ(vxModelFromPortName(QString()), VXDeviceModel::none);
    EXPECT_EQ(vxPresetsPerBank(VXDeviceModel::qx720), 5);
    EXPECT_EQ(vxPresetsPerBank(VXDeviceModel::qx640), 4);
    EXPECT_EQ(vxPresetsPerBank(VXDeviceModel::qx510), 3);
}

// The processor reports a copy and a move back after doing them. The patch library made its own
// copy or move when it wrote it: the matching report confirms it and changes nothing (and
// announces nothing); any other report, or one that comes too late, is the processor's own and
// is applied.
#include "PatchListFixture.h"

#include <QSignalSpy>

namespace {

class LibraryReportTest : public PatchListTest {
protected:
    void report(uint32_t address, int a, int b) { router().analysisData(address, concat({le4(a), le4(b)})); }
    QList<int> ids(int count)
    {
        QList<int> out;
        for (int i = 0; i < count; ++i)
            out << lib().presetList()[i].presetId;
        return out;
    }
};

TEST_F(LibraryReportTest, TheReportOfAMoveSentConfirmsItWithoutMovingTwice)
{
    QAbstractItemModel* model = lib().presetListModel();
    QSignalSpy moved(model, &QAbstractItemModel::rowsMoved);
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    lib().movePreset(5, 3);
    EXPECT_EQ(ids(7), (QList<int>{1000, 1001, 1002, 1004, 1005, 1003, 1006}));
    EXPECT_EQ(moved.count(), 1);
    report(0x5000004, 5, 3);
    EXPECT_EQ(ids(7), (QList<int>{1000, 1001, 1002, 1004, 1005, 1003, 1006}));
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(changed.count(), 0);
    // The same report again is the processor's own move: applied.
    report(0x5000004, 5, 3);
    EXPECT_EQ(ids(7), (QList<int>{1000, 1001, 1002, 1005, 1003, 1004, 1006}));
}

TEST_F(LibraryReportTest, TheReportOfACopySentConfirmsItAndKeepsTheCopiedStyle)
{
    lib().setRowTexts(5, QStringLiteral("Lead"), QStringLiteral("Blues"), QString(), QString());
    QSignalSpy changed(lib().presetListModel(), &QAbstractItemModel::dataChanged);
    lib().copyPreset(8, 5);
    EXPECT_EQ(changed.count(), 1);
    report(0x5000003, 8, 5);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(lib().presetList()[8].style, "Blues");
    EXPECT_EQ(lib().presetList()[8].presetId, 1008);
}

TEST_F(LibraryReportTest, ReportsOfOtherOperationsAreApplied)
{
    lib().movePreset(5, 3);
    // A move the processor made itself (not the one sent) comes first: applied, and the one sent
    // is still confirmed by its own report afterwards.
    report(0x5000004, 0, 1);
    EXPECT_EQ(ids(3), (QList<int>{1001, 1000, 1002}));
    report(0x5000004, 5, 3);
    EXPECT_EQ(ids(7), (QList<int>{1001, 1000, 1002, 1004, 1005, 1003, 1006}));
    // A copy report without a copy sent: the processor's rule (the style is not copied).
    lib().setRowTexts(9, QStringLiteral("Src"), QStringLiteral("Jazz"), QString(), QString());
    report(0x5000003, 4, 9);
    EXPECT_EQ(lib().presetList()[4].name, "Src");
    EXPECT_EQ(lib().presetList()[4].style, QString());
}

TEST_F(LibraryReportTest, AReportThatComesTooLateIsTheProcessorsOwn)
{
    lib().setReportWaitMs(20);
    lib().movePreset(1, 0);
    QTest::qWait(40);
    report(0x5000004, 1, 0);
    EXPECT_EQ(ids(2), (QList<int>{1000, 1001}));
}

} // namespace

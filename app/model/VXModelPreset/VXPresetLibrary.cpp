/*
 * Keeps the rows of the patch list and the index of the current patch in step with the processor.
 * Operations edit rows through the list model and send through the outbox; messages come back
 * through the router to onMessage, which checks their length and hands them on to the report
 * methods. A row's presetId serves as its identity, so the current index can be found again after
 * rows change places. Copy, move and style changes need a loaded list, since a missing row makes
 * them return without writing.
 */
#include "model/VXModelPreset/VXPresetLibrary.h"

#include "model/VXBaseDefine.h"
#include "model/VXCmdCodeAddr.h"
#include "model/VXModelPreset/VXModelPreset.h"
#include "model/VXModelPreset/VXModelPresetControl.h"
#include "usb_tools/VXOutbox.h"
#include "usb_tools/VXReplyRouter.h"

#include <QDebug>

using Addr = VXCmdCodeAddr;
namespace Payload = VXCmdPayload;

VXPresetLibrary::VXPresetLibrary(VXOutbox& outbox, VXReplyRouter& router, VXModelPresetControl& currentPatch,
                                 QObject* parent)
    : QObject(parent), _outbox(outbox), _current(currentPatch), _rows(new VXPresetListItemModel(this))
{
    const auto handler = [this](uint32_t address, const VXByteList& data) { onMessage(address, data); };
    for (uint32_t address : {Addr::VX_CMD_CODE_ADDR_PRESET_TRANSFER, Addr::VX_CMD_CODE_ADDR_PRESET_NAME,
                             Addr::VX_CMD_CODE_ADDR_PRESET_LIST, Addr::VX_CMD_CODE_ADDR_PRESET_SAVE,
                             Addr::VX_CMD_CODE_ADDR_PRESET_DELETE, Addr::VX_CMD_CODE_ADDR_PRESET_SWAP,
                             Addr::VX_CMD_CODE_ADDR_PRESET_COPY, Addr::VX_CMD_CODE_ADDR_PRESET_MOVE,
                             Addr::VX_CMD_CODE_ADDR_PRESET_LIST_CHANGED})
        router.own(address, this, handler);
    // A patch answer names its row.
    connect(&_current, &VXModelPresetControl::currentPresetChanged, this, [this] {
        const auto preset = _current.curretPreset();
        if (preset)
            renameListRow(_current.curretIndex(), preset->presetInfo.name);
    });
    connect(&router, &VXReplyRouter::deviceGone, this, [this] {
        // A stale entry would keep a later report of the same kind from matching until it expired.
        _awaitedReports.clear();
        setPresetList({});
    });
}

VXPresetLibrary::~VXPresetLibrary() = default;

void VXPresetLibrary::setPresetList(QList<VXPresetListModel> rows) { _rows->setRows(std::move(rows)); }

void VXPresetLibrary::onMessage(uint32_t address, const VXByteList& data)
{
    const VXByteSpan d(data);
    const auto readInt = [&d](size_t at, int n) { return CoverCharListToInt(d.subspan(at), n); };
    switch (address) {
    case Addr::VX_CMD_CODE_ADDR_PRESET_TRANSFER: {
        if (d.size() < 4)
            return;
        const int64_t index = readInt(0, 4);
        qDebug().noquote() << "export presetIndex: " << index;
        // Checked against the fixed count, not the loaded rows, so an export also gets through
        // while the list is empty.
        if (index < 0 || index >= kPresetCount)
            return;
        Q_EMIT presetExported(int(index), VXByteList(data.begin() + 4, data.end()));
        return;
    }
    case Addr::VX_CMD_CODE_ADDR_PRESET_NAME: {
        if (d.size() < 4)
            return;
        const int64_t index = readInt(0, 4);
        // Here the loaded list is the limit: while it is empty a name message is dropped, for the
        // current patch too.
        if (index < 0 || index >= presetList().size())
            return;
        const QString name = getDataString(d.subspan(4));
        renameListRow(int(index), name);
        if (index == _current.curretIndex())
            _current.renameCurrentPreset(name);
        return;
    }
    case Addr::VX_CMD_CODE_ADDR_PRESET_LIST:
        if (readPresetList(data))
            createAllModelListType();
        return;
    case Addr::VX_CMD_CODE_ADDR_PRESET_SWAP:
        // No method here sends a swap, so there is no report of its own to filter out.
        if (d.size() >= 8)
            presetSwapReport(int(readInt(0, 4)), int(readInt(4, 4)));
        return;
    case Addr::VX_CMD_CODE_ADDR_PRESET_COPY:
        // The order is destination, then source, as in awaitReport. confirmsOwn comes after the
        // length check because it reads both numbers and a match consumes the waiting entry.
        if (d.size() >= 8 && !confirmsOwn(address, int(readInt(0, 4)), int(readInt(4, 4))))
            presetCopyReport(int(readInt(0, 4)), int(readInt(4, 4)));
        return;
    case Addr::VX_CMD_CODE_ADDR_PRESET_MOVE:
        if (d.size() >= 8 && !confirmsOwn(address, int(readInt(0, 4)), int(readInt(4, 4))))
            presetMoveReport(int(readInt(0, 4)), int(readInt(4, 4)));
        return;
    case Addr::VX_CMD_CODE_ADDR_PRESET_DELETE:
        // A clear the processor reports (its acknowledgement of ours is 0x6000000): which patch
        // it is on now may have changed.
        Q_EMIT clearReported();
        return;
    case Addr::VX_CMD_CODE_ADDR_PRESET_LIST_CHANGED:
        Q_EMIT listChangeReported();
        return;
    default:
        // A save has no report of its own: its acknowledgement is 0x6000000.
        return;
    }
}

void VXPresetLibrary::createAllModelListType()
{
    if (!_styleList.isEmpty())
        return;
    // Ten characters, the width of a style field in the list answer; a style made up of 0xFF alone
    // counts as none.
    const QString unset(10, QChar(0xFF));
    for (const auto& row : presetList()) {
        if (row.style.isEmpty() || row.style == unset || _styleList.contains(row.style))
            continue;
        _styleList.append(row.style);
    }
    if (!_styleList.isEmpty())
        Q_EMIT styleListChanged();
}

void VXPresetLibrary::startLoadPresetList() { _outbox.request(Addr::VX_CMD_CODE_ADDR_PRESET_LIST); }

void VXPresetLibrary::requestPresetExportWithIndex(int index)
{
    _outbox.request(Addr::VX_CMD_CODE_ADDR_PRESET_TRANSFER, Payload::presetIndex(index));
}

// True means the arguments were accepted, not that the message left. For an index other than the
// current one no row changes here; a name message from the processor renames it in onMessage.
bool VXPresetLibrary::presetRename(int index, const QString& name)
{
    if (!_current.curretPreset() || index < 0 || index >= kPresetCount)
        return false;
    // The row first: whoever hears of the current patch's new name finds its row renamed too.
    if (index == _current.curretIndex()) {
        renameListRow(index, name);
        _current.renameCurrentPreset(name);
    }
    _outbox.write(Addr::VX_CMD_CODE_ADDR_PRESET_NAME, Payload::presetName(index, name));
    return true;
}

void VXPresetLibrary::savePreset(int index, const QString& name)
{
    if (!_current.curretPreset() || index < 0 || index >= kPresetCount)
        return;
    _outbox.write(Addr::VX_CMD_CODE_ADDR_PRESET_SAVE, Payload::presetName(index, name));
    // The saved patch is stored under that name: its list row shows it at once.
    renameListRow(index, name);
    if (index == _current.curretIndex())
        _current.renameCurrentPreset(name);
}

void VXPresetLibrary::renameListRow(int index, const QString& name)
{
    // row() gives a const pointer into the model, so the change is made on a copy and put back
    // with setRow, which notifies the views. An equal name returns early to spare them an update.
    const VXPresetListModel* old = _rows->row(index);
    if (!old || old->name == name)
        return;
    VXPresetListModel row = *old;
    row.name = name;
    _rows->setRow(index, row);
}

bool VXPresetLibrary::setRowTexts(int index, const QString& name, const QString& style, const QString& author,
                                  const QString& info)
{
    const VXPresetListModel* old = _rows->row(index);
    if (!old)
        return false;
    VXPresetListModel row = *old;
    row.name = name;
    row.style = style;
    row.author = author;
    row.info = info;
    if (!(row == *old))
        _rows->setRow(index, row);
    return true;
}

void VXPresetLibrary::copyPreset(int destination, int source)
{
    const VXPresetListModel* to = _rows->row(destination);
    const VXPresetListModel* from = _rows->row(source);
    if (!to || !from)
        return;
    VXPresetListModel row = *from;
    // The destination keeps its own presetId, so a copy does not duplicate an id: copying row 7
    // onto row 3 gives row 3 the texts of row 7 but not its id.
    row.presetId = to->presetId;
    _rows->setRow(destination, row);
    // Wait only for what was accepted for sending; an entry with no report to come would block the
    // matching of later copies until its time ran out.
    if (_outbox.write(Addr::VX_CMD_CODE_ADDR_PRESET_COPY, Payload::presetCopy(destination, source)))
        awaitReport(Addr::VX_CMD_CODE_ADDR_PRESET_COPY, destination, source);
}

void VXPresetLibrary::movePreset(int newIndex, int oldIndex)
{
    if (!_rows->row(newIndex) || !_rows->row(oldIndex))
        return;
    // The report routine does the local move, so the current index follows just as for a move made
    // on the processor.
    presetMoveReport(newIndex, oldIndex);
    if (_outbox.write(Addr::VX_CMD_CODE_ADDR_PRESET_MOVE, Payload::presetMove(newIndex, oldIndex)))
        awaitReport(Addr::VX_CMD_CODE_ADDR_PRESET_MOVE, newIndex, oldIndex);
}

void VXPresetLibrary::awaitReport(uint32_t address, int first, int second)
{
    _awaitedReports.push_back({address, first, second, QDeadlineTimer(_reportWaitMs)});
}

// After sending moves (5, 2) and (8, 1), a report (5, 2) matches the oldest and is taken off. If
// (8, 1) arrives first it does not match, so the result is false, the caller applies it and both
// entries stay.
bool VXPresetLibrary::confirmsOwn(uint32_t address, int first, int second)
{
    // Entries are added at the back, so with an unchanged wait time the front ones expire first.
    while (!_awaitedReports.empty() && _awaitedReports.front().until.hasExpired())
        _awaitedReports.pop_front();
    // Reports come in the order the operations were sent: only the oldest one waiting can match.
    for (auto it = _awaitedReports.begin(); it != _awaitedReports.end(); ++it) {
        // Copies and moves are matched apart, each against the oldest of its own kind.
        if (it->address != address)
            continue;
        if (it->first != first || it->second != second)
            return false;
        _awaitedReports.erase(it);
        return true;
    }
    return false;
}

void VXPresetLibrary::deletePreset(int index)
{
    if (index < 0 || index >= kPresetCount)
        return;
    _outbox.write(Addr::VX_CMD_CODE_ADDR_PRESET_DELETE, Payload::presetIndex(index));
}

void VXPresetLibrary::patchBindStyle(const QString& style, int index)
{
    const VXPresetListModel* old = _rows->row(index);
    if (!old)
        return;
    VXPresetListModel row = *old;
    row.style = style;
    _rows->setRow(index, row);
    _outbox.write(Addr::VX_COMD_CODE_ADDR_PRESET_INFO_TYPE, Payload::presetStyle(index, style));
}

bool VXPresetLibrary::readPresetList(const VXByteList& bytes)
{
    // Each size is 300 rows times a field width: 2, 17, 20, 50 and 10 bytes.
    constexpr size_t kNumbers = 600, kNames = 5100, kAuthors = 6000, kInfos = 15000, kStyles = 3000;
    const size_t len = bytes.size();
    size_t end = kNumbers + kNames; // 5700
    if (len < end)
        return false;
    // A part is read when the answer holds all of it: an answer of exactly 11700 bytes is
    // numbers, names and authors, not names and styles with the authors' bytes as styles.
    const bool authors = len >= end + kAuthors;
    if (authors)
        end += kAuthors; // 11700
    const bool infos = authors && len >= end + kInfos;
    if (infos)
        end += kInfos; // 26700
    // Whatever follows the last complete part must be styles, at least 3000 bytes of them. An
    // answer of 8700 bytes is too short for authors, so its styles start at 5700; one of 12000
    // leaves 300 bytes after the authors and is refused.
    const bool styles = len > end;
    if (styles && len - end < kStyles)
        return false;
    const size_t stylesAt = end;

    const VXByteSpan all(bytes);
    QList<VXPresetListModel> rows;
    rows.reserve(kPresetCount);
    for (int i = 0; i < kPresetCount; ++i) {
        VXPresetListModel row;
        row.presetId = int(CoverCharListToInt(all.subspan(2 * i, 2), 2));
        row.name = getDataString(all.subspan(kNumbers + 17 * i, 17));
        if (authors)
            row.author = getDataString(all.subspan(5700 + 20 * i, 20));
        if (infos)
            row.info = getDataString(all.subspan(11700 + 50 * i, 50));
        if (styles)
            row.style = getDataString(all.subspan(stylesAt + 10 * i, 10));
        rows.append(std::move(row));
    }
    _rows->setRows(std::move(rows));
    return true;
}

int VXPresetLibrary::currentPresetId() const
{
    const VXPresetListModel* current = _rows->row(_current.curretIndex());
    return current ? current->presetId : -1;
}

void VXPresetLibrary::followPresetId(int presetId)
{
    // -1 is what currentPresetId gives without a current row, so it is not followed even if some
    // row had that id.
    if (const int at = _rows->positionOfPresetId(presetId); presetId != -1 && at >= 0)
        _current.setCurretIndex(at);
}

void VXPresetLibrary::presetSwapReport(int a, int b)
{
    if (!_rows->row(a) || !_rows->row(b))
        return;
    // The id is read before the rows change, as the index would point at the other row afterwards.
    // With row 2 current, swapping 2 and 5 sets the index to 5.
    const int r = currentPresetId();
    _rows->swapRows(a, b);
    followPresetId(r);
}

void VXPresetLibrary::presetCopyReport(int destination, int source)
{
    const VXPresetListModel* to = _rows->row(destination);
    const VXPresetListModel* from = _rows->row(source);
    if (!to || !from)
        return;
    VXPresetListModel row;
    row.setpresetModel(*from);
    row.presetId = to->presetId;
    // Unlike copyPreset, a copy reported by the processor leaves the row without a style. No row
    // moves, so the current index stays.
    row.style = QString();
    _rows->setRow(destination, row);
}

void VXPresetLibrary::presetMoveReport(int newIndex, int oldIndex)
{
    if (!_rows->row(newIndex) || !_rows->row(oldIndex))
        return;
    const int r = currentPresetId();
    _rows->moveRow(oldIndex, newIndex);
    // Covers a current row whose id is -1, which followPresetId skips. Other rows rely on the id:
    // moving row 2 to 5 with row 4 current slides that row up to 3, and the index follows.
    if (oldIndex == _current.curretIndex())
        _current.setCurretIndex(newIndex);
    followPresetId(r);
}

// Steps of the community tab: the side menu's rows, a card's download, a Downloads folder opened,
// the pointer over a file row, its audition button and its import; and the import page's ticks and
// "Next".
// They click with real input events, as a user would, so a control that does nothing fails here.
#include "steps.h"

#include "Views/Cloud/cloud_card_view.h"
#include "Views/Cloud/cloud_import_view.h"
#include "Views/Cloud/cloud_list_view.h"
#include "Views/Cloud/community_page.h"
#include "Views/Cloud/downloads_view.h"
#include "model/VXAppModel.h"
#include "model/cloud/vx_file_manager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEnterEvent>

namespace {

// Puts the reason where the step's caller reads it and returns failed, to be used directly in a
// return statement.
EmuStepStatus fail(EmuStepCall& call, const QString& why)
{
    *call.error = why;
    return EmuStepStatus::failed;
}

// Finds the first visible widget of type T below the window, or null. All widgets of the type are
// searched because a hidden one may come before the one on screen, where a plain findChild would
// stop.
template <typename T>
T* shown(const EmuAppContext& ctx)
{
    for (T* w : ctx.window->findChildren<T*>())
        if (w->isVisible())
            return w;
    return nullptr;
}

} // namespace

VX_EMU_STEP("community-row", "community-row <0..5>   (clicks a row of the community tab's side menu)")
{
    auto* page = shown<CommunityPage>(ctx);
    if (!page)
        return call.elapsedMs < 5000 ? EmuStepStatus::pending : fail(call, QStringLiteral("community-row: no community tab"));
    // A missing argument asks for row -1, and a null row is a failure at once: the page is already
    // shown, so waiting would not add rows.
    QAbstractButton* row = page->row(intArg(call, 0, -1));
    if (!row)
        return fail(call, QStringLiteral("community-row: no row %1").arg(call.args.value(0)));
    clickAt(row, row->rect().center());
    return EmuStepStatus::done;
}

VX_EMU_STEP("cloud-download", "cloud-download <card>   (clicks the download button of a card of the shown list)")
{
    auto* list = shown<CloudListView>(ctx);
    const int index = intArg(call, 0, -1);
    // Too few cards is treated like no list at all, because a list can be shown before it is
    // filled. Card 2 needs at least three cards, as the index counts from 0.
    if (!list || list->cards().size() <= index)
        return call.elapsedMs < 5000 ? EmuStepStatus::pending : fail(call, QStringLiteral("cloud-download: no such card"));
    CloudCardView* card = list->cards().at(index);
    // The download button is an area of the card, not a widget, so the click goes to the card at
    // the centre of that area.
    clickAt(card, card->spotRect(CloudCardView::Spot::download).center().toPoint());
    return EmuStepStatus::done;
}

VX_EMU_STEP("wait-downloads", "wait-downloads <n>   (waits until the downloads store holds n downloaded folders; fails after 20 s)")
{
    // The step looks at the disk, not at a page, so it works whatever tab is shown.
    const QString presets = VXAppModel::current().downloadsStore().getPresetsDirctory();
    const int n = intArg(call, 0, 1);
    // Without NoDotAndDotDot the entries "." and ".." would add two to the count. A folder that
    // does not exist yet lists nothing and counts as 0. More than n folders also passes.
    if (QDir(presets).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() >= n)
        return EmuStepStatus::done;
    return call.elapsedMs < 20000 ? EmuStepStatus::pending
                                  : fail(call, QStringLiteral("wait-downloads: fewer than %1 downloads").arg(n));
}

VX_EMU_STEP("downloads-folder", "downloads-folder <n>   (opens or closes the n-th folder of the Downloads page)")
{
    auto* page = shown<DownloadsView>(ctx);
    if (!page)
        return call.elapsedMs < 5000 ? EmuStepStatus::pending : fail(call, QStringLiteral("downloads-folder: no Downloads page"));
    // n is counted down to find the folder, and this starts from 0: for n = 1 the first folder row
    // lowers it to 0 and the second one matches. The -1 of a missing argument never reaches 0.
    int n = intArg(call, 0, -1);
    for (QWidget* w : page->rows()) {
        auto* row = qobject_cast<DownloadsRow*>(w);
        // The order of the tests matters: n-- runs only for folder rows, so file rows and other
        // widgets in between do not use up the count.
        if (!row || row->objectName() != QLatin1String("downloadsFolderRow") || n-- != 0)
            continue;
        // Half the row's height is used for x as well, which puts the click near the left end and
        // not in the middle of the row.
        clickAt(row, QPoint(row->height() / 2, row->height() / 2));
        return EmuStepStatus::done;
    }
    return fail(call, QStringLiteral("downloads-folder: no folder %1").arg(call.args.value(0)));
}

namespace {

// Finds a file row by the name the page displays, which fileDisplayName derives from the path.
// Folder rows are left out, so a folder of the same name is not returned. Null also covers a
// Downloads page that is not shown.
DownloadsRow* fileRow(const EmuAppContext& ctx, const QString& name)
{
    auto* page = shown<DownloadsView>(ctx);
    if (!page)
        return nullptr;
    for (QWidget* w : page->rows())
        if (auto* row = qobject_cast<DownloadsRow*>(w);
            row && !row->entry().folder && DownloadsController::fileDisplayName(row->entry().path) == name)
            return row;
    return nullptr;
}

} // namespace

VX_EMU_STEP("downloads-hover", "downloads-hover <file name>   (the pointer over a file row of the Downloads page)")
{
    // The arguments are joined with spaces again, so a file name that contains spaces can be given
    // without quoting.
    DownloadsRow* row = fileRow(ctx, call.args.join(QLatin1Char(' ')));
    if (!row)
        return call.elapsedMs < 5000 ? EmuStepStatus::pending : fail(call, QStringLiteral("downloads-hover: no such file"));
    const QPointF at(row->rect().center());
    // The enter event is sent straight to the row, so the real mouse pointer does not move.
    QEnterEvent enter(at, at, row->mapToGlobal(at));
    QApplication::sendEvent(row, &enter);
    return EmuStepStatus::done;
}

VX_EMU_STEP("downloads-listen", "downloads-listen <file name>   (taps the audition button of a patch file row)")
{
    DownloadsRow* row = fileRow(ctx, call.args.join(QLatin1Char(' ')));
    // The button may be absent or hidden although the row exists, so all three conditions are
    // waited for together and share one message.
    if (!row || !row->listenButton() || !row->listenButton()->isVisible())
        return call.elapsedMs < 5000 ? EmuStepStatus::pending
                                     : fail(call, QStringLiteral("downloads-listen: no audition button shown"));
    clickAt(row->listenButton(), row->listenButton()->rect().center());
    return EmuStepStatus::done;
}

VX_EMU_STEP("downloads-import", "downloads-import <file name>   (clicks the import icon of a file row of the Downloads page)")
{
    DownloadsRow* row = fileRow(ctx, call.args.join(QLatin1Char(' ')));
    if (!row)
        return call.elapsedMs < 5000 ? EmuStepStatus::pending : fail(call, QStringLiteral("downloads-import: no such file"));
    // Its icons show under the pointer.
    if (row->importRect().isEmpty()) {
        // An empty rectangle means the icon is not shown yet, so the row first gets the enter
        // event that a pointer would cause. A row that is already hovered is left as it is.
        const QPointF at(row->rect().center());
        QEnterEvent enter(at, at, row->mapToGlobal(at));
        QApplication::sendEvent(row, &enter);
    }
    // importRect is asked again here, since the value tested above was empty before the enter
    // event.
    clickAt(row, row->importRect().center().toPoint());
    return EmuStepStatus::done;
}

VX_EMU_STEP("import-tick", "import-tick <file name>   (ticks or unticks that file's row on the import page)")
{
    auto* page = shown<CloudImportView>(ctx);
    if (!page)
        return call.elapsedMs < 5000 ? EmuStepStatus::pending : fail(call, QStringLiteral("import-tick: no import page"));
    const QString name = call.args.join(QLatin1Char(' '));
    // The controller supplies the files and the page supplies their rows, so a file can be known
    // here without having a row to click.
    const CloudImportController& c = page->controller();
    for (const auto& e : c.topLevel()) {
        // A folder is replaced by its children and a single file by a list of itself, so the loop
        // below handles both alike.
        const QList<CloudImportController::Entry> files =
            e.folder ? CloudImportController::children(e.path, c.kind()) : QList<CloudImportController::Entry>{e};
        // A file without a row is skipped. The slash makes the whole file name match: "Lead" does
        // not match a path ending in "/My Lead". If two folders hold the same name, the first row
        // found is clicked.
        for (const auto& f : files)
            if (QWidget* row = page->rowFor(f.path); row && f.path.endsWith(QLatin1Char('/') + name)) {
                clickAt(row, row->rect().center());
                return EmuStepStatus::done;
            }
    }
    return fail(call, QStringLiteral("import-tick: no file row %1 (is its folder open?)").arg(name));
}

VX_EMU_STEP("import-next", "import-next   (clicks \"Next\" of the import page)")
{
    auto* page = shown<CloudImportView>(ctx);
    if (!page)
        return call.elapsedMs < 5000 ? EmuStepStatus::pending : fail(call, QStringLiteral("import-next: no import page"));
    // The step ends with the click and does not check that the page moved on; a later step has to
    // do that.
    clickAt(page->nextButton(), page->nextButton()->rect().center());
    return EmuStepStatus::done;
}

/*
 * Shows one store listing as editable fields beside live advice and keyword counts, and saves it
 * or reads it afresh through its controller. The controller's shared values drive the page:
 * another listing rebuilds the editors, a change to the same one is merged with what was typed,
 * and a variant on trial restarts them. Edits pass through typedTexts() into refreshNumbers(),
 * which rebuilds tips and pills only when they differ. m_startTexts, m_startedOver and m_viewKey
 * record what the editors began from and must move together with their texts. While no listing is
 * shown, the widgets made by buildEditors() are null.
 */
#include "app/ui/listing/listing_page.h"

#include "app/core/services/service_container.h"
#include "app/keywords/listings/listing_issue_text.h"
#include "app/keywords/listings/listing_limits.h"
#include "app/keywords/listings/listing_page_controller.h"
#include "app/keywords/workspace/workspace_controller.h"
#include "app/sources/markets/listing_locales.h"
#include "app/sources/markets/market_names.h"
#include "app/sources/markets/market_tables.h"
#include "app/sources/routing/listing_field_labels.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/desktop_opener.h"
#include "app/ui/core/text_colour.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/market_label.h"
#include "app/ui/listing/listing_field_editor.h"
#include "app/ui/listing/steady_label.h"
#include "app/ui/marks/busy_spinner.h"
#include "app/ui/marks/placeholders.h"
#include "app/keywords/drafts/draft_labels.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace quorvel {

namespace {

const texts::ListingTexts &listingTexts()
{
    return texts::currentTranslations().listing();
}

// Zero for pixels or weight leaves that part of the label's font alone. Fractions of a pixel are
// dropped, so 12.5 becomes 12.
QLabel *plainLabel(const QString &text, QWidget *parent, double pixels = 0, int weight = 0)
{
    auto *label = new SteadyLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    if (pixels > 0 || weight > 0) {
        QFont font = label->font();
        if (pixels > 0)
            font.setPixelSize(int(pixels));
        if (weight > 0)
            font.setWeight(QFont::Weight(weight));
        label->setFont(font);
    }
    return label;
}

// The dynamic property under which tint() leaves a role's number and changeEvent() finds it again;
// a widget without it is not coloured anew.
const char *const tintProperty = "listingTint";

// Draws the widget's text in a colour of the theme in force; remembered, so that the page
// colours it again when it comes under another theme (it is made before the window takes it).
void tint(QWidget *widget, PaletteRole role)
{
    widget->setProperty(tintProperty, int(role));
    setTextColour(widget, paletteOf(widget).colour(role));
}

// Empties a layout and destroys what it held, nested layouts included. A nested layout is itself
// the item taken, so deleting the item frees it; for a widget the item is only a wrapper. The
// caller must clear its own pointers to the widgets.
void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Out of the page at once; gone once its events are through.
            widget->hide();
            // Without a parent the widget is no longer found by findChildren() in changeEvent(),
            // though it exists until the event loop deletes it.
            widget->setParent(nullptr);
            widget->deleteLater();
        } else if (QLayout *inner = item->layout())
            clearLayout(inner);
        delete item;
    }
}

// A tile of the numbers column: a caption, a big value and a note.
QWidget *numberTile(const QString &caption, QLabel *&value, QLabel *&note, QWidget *parent)
{
    auto *tile = new QFrame(parent);
    tile->setFrameShape(QFrame::StyledPanel);
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(4);
    QLabel *title = plainLabel(caption, tile, 12, 600);
    tint(title, PaletteRole::textSecondary);
    column->addWidget(title);
    // value and note hand the labels back to the caller, which fills them later; the tile owns
    // them as its children.
    value = plainLabel(QStringLiteral("0"), tile, 26, 700);
    value->setObjectName(QStringLiteral("listingTileValue"));
    column->addWidget(value);
    note = plainLabel({}, tile, 12);
    note->setWordWrap(true);
    tint(note, PaletteRole::muted);
    column->addWidget(note);
    return tile;
}

// The parameters live in the coroutine while it waits, so the controller stays alive even if the
// page is closed meanwhile. The page is held weakly and tested after the wait, since whenSaved
// touches its editors. A save that fails leaves the editors as typed.
QCoro::Task<void> runSave(QPointer<ListingPage> page, std::shared_ptr<ListingPageController> controller,
                          TypedListingTexts typed, TypedListingTexts startedOver, std::function<void()> whenSaved)
{
    auto saving = controller->saveEditedListing(std::move(typed), std::move(startedOver));
    const bool saved = co_await saving;
    if (saved && page)
        whenSaved();
}

// Copies the listing before the wait, as a reference would follow the controller's value and could
// not show a difference. whenRead runs only if the listing changed, so a read that brings nothing
// new leaves typed text alone.
QCoro::Task<void> runRead(QPointer<ListingPage> page, std::shared_ptr<ListingPageController> controller,
                          std::function<void()> whenRead)
{
    const std::optional<StoreListing> before = controller->listing.value();
    co_await controller->readListingFromStore(false);
    if (page && controller->listing.value() != before)
        whenRead();
}

} // namespace

// Builds the frame that lasts as long as the page: header, banner, three columns and the number
// tiles. What depends on the listing is left to rebuildForListing(), which comes last because it
// uses all of these widgets. The controller must not be null, as it is used at once.
ListingPage::ListingPage(WorkspaceController &workspace, std::shared_ptr<ListingPageController> controller,
                         QWidget *parent)
    : QWidget(parent)
    , m_workspace(workspace)
    , m_controller(std::move(controller))
{
    setObjectName(QStringLiteral("listingPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *content = new QWidget(scroll);
    scroll->setWidget(content);
    auto *page = new QVBoxLayout(content);
    page->setContentsMargins(24, 20, 24, 24);
    page->setSpacing(14);

    // Header: title and its line on the left, the read and save buttons on the right.
    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_title = plainLabel(texts::currentTranslations().workspace().tabs().listing(), content, 22, 700);
    titles->addWidget(m_title);
    m_subtitleLine = plainLabel({}, content, 13);
    m_subtitleLine->setObjectName(QStringLiteral("listingReadState"));
    // A listing shared by many countries makes a long line: it wraps rather than widen the page.
    m_subtitleLine->setWordWrap(true);
    tint(m_subtitleLine, PaletteRole::textSecondary);
    titles->addWidget(m_subtitleLine);
    header->addLayout(titles, 1);
    m_spinner = new BusySpinner(16, content);
    m_spinner->hide();
    header->addWidget(m_spinner);
    m_readButton = new PillButton(
        listingTexts().readButton(), [this] { readFromStore(); }, {}, content);
    m_readButton->setObjectName(QStringLiteral("listingReadButton"));
    header->addWidget(m_readButton);
    PillButtonOptions filled;
    filled.filled = true;
    m_saveButton = new PillButton(
        texts::currentTranslations().common().save(), [this] { save(); }, filled, content);
    m_saveButton->setObjectName(QStringLiteral("listingSaveButton"));
    header->addWidget(m_saveButton);
    page->addLayout(header);

    // The banner of a variant shown, not saved.
    m_banner = new QFrame(content);
    m_banner->setObjectName(QStringLiteral("listingVariantBanner"));
    static_cast<QFrame *>(m_banner)->setFrameShape(QFrame::StyledPanel);
    m_banner->setAutoFillBackground(true);
    auto *bannerRow = new QHBoxLayout(m_banner);
    bannerRow->setContentsMargins(12, 8, 12, 8);
    m_bannerText = plainLabel({}, m_banner, 13);
    m_bannerText->setWordWrap(true);
    bannerRow->addWidget(m_bannerText, 1);
    // Dropping the trial only clears the shared value; its changed signal then runs
    // restartEditors(), which fills the editors without a variant and refreshes the banner.
    bannerRow->addWidget(new PillButton(
        listingTexts().trial().drop(), [this] { m_controller->variantForListing.set(std::nullopt); }, {}, m_banner));
    m_banner->hide();
    page->addWidget(m_banner);

    m_body = new QWidget(content);
    m_columns = new QHBoxLayout(m_body);
    m_columns->setContentsMargins(0, 0, 0, 0);
    m_columns->setSpacing(20);
    page->addWidget(m_body, 1);

    m_fieldsColumn = new QWidget(m_body);
    m_fieldsColumn->setObjectName(QStringLiteral("listingFieldsColumn"));
    m_fieldsLayout = new QVBoxLayout(m_fieldsColumn);
    m_fieldsLayout->setContentsMargins(0, 0, 0, 0);
    m_fieldsLayout->setSpacing(14);
    m_descriptionColumn = new QWidget(m_body);
    m_descriptionColumn->setObjectName(QStringLiteral("listingDescriptionColumn"));
    m_descriptionLayout = new QVBoxLayout(m_descriptionColumn);
    m_descriptionLayout->setContentsMargins(0, 0, 0, 0);
    m_numbersColumn = new QWidget(m_body);
    m_numbersColumn->setObjectName(QStringLiteral("listingNumbersColumn"));
    auto *numbers = new QVBoxLayout(m_numbersColumn);
    numbers->setContentsMargins(0, 0, 0, 0);
    numbers->setSpacing(12);
    QLabel *unusedNote = nullptr;
    numbers->addWidget(numberTile(listingTexts().heldTitle(), m_heldValue, m_heldNote, m_numbersColumn));
    m_heldValue->setObjectName(QStringLiteral("listingHeldValue"));
    QLabel *wholeNote = nullptr;
    numbers->addWidget(numberTile(listingTexts().wholeTitle(), m_wholeValue, wholeNote, m_numbersColumn));
    m_wholeValue->setObjectName(QStringLiteral("listingWholeValue"));
    // No member keeps this label: refreshNumbers() finds it by this name, so the two must stay the
    // same.
    wholeNote->setObjectName(QStringLiteral("listingWholeNote"));
    m_notHeld = new QWidget(m_numbersColumn);
    m_notHeld->setObjectName(QStringLiteral("listingNotHeld"));
    // The layout installs itself on m_notHeld; refreshNumbers() fetches it through layout() and
    // fills it with the pills.
    new QVBoxLayout(m_notHeld);
    numbers->addWidget(m_notHeld);
    numbers->addStretch(1);
    (void)unusedNote;

    // The page is the context of these connections, so Qt drops them with it. A changed listing
    // may come from elsewhere and so keeps typed text, while a changed variant replaces the
    // editors' texts outright.
    connect(&m_controller->listing, &SharedValueBase::changed, this, [this] { followListingChange(); });
    connect(&m_controller->variantForListing, &SharedValueBase::changed, this, [this] { restartEditors(); });
    connect(&m_controller->fetching, &SharedValueBase::changed, this, [this] { refreshHeader(); });
    // The cached rows must go before the numbers are worked out, or visibleRows() would return
    // those of the old value.
    connect(&m_workspace.marketRows, &SharedValueBase::changed, this, [this] {
        m_visibleRows.reset();
        refreshNumbers();
    });
    rebuildForListing();
}

ListingPage::~ListingPage()
{
    *m_alive = false;
    // A runSave() or runRead() still waiting holds its own reference, so the controller may
    // outlive the page; dispose() is therefore called here and not left to the last reference.
    m_controller->dispose();
}

// Starts from m_startTexts so that a field without an editor keeps its starting text. An App Store
// description thus comes back unchanged: comparing the result with m_startTexts finds only what
// the editors changed.
TypedListingTexts ListingPage::typedTexts() const
{
    TypedListingTexts typed = m_startTexts;
    if (m_name)
        typed.name = m_name->text();
    if (m_subtitle)
        typed.subtitle = m_subtitle->text();
    if (m_keywords)
        typed.keywords = m_keywords->text();
    if (m_description)
        typed.description = m_description->text();
    return typed;
}

// Filters the market's rows once and keeps the result, as refreshNumbers() asks for it on every
// edit. Rows not there yet give an empty list, which is kept too until marketRows changes. The
// returned reference holds only until that reset.
const std::vector<KeywordRow> &ListingPage::visibleRows()
{
    if (!m_visibleRows) {
        const auto &rows = m_workspace.marketRows.value();
        m_visibleRows = rows ? visibleListingRows(*rows) : std::vector<KeywordRow>{};
    }
    return *m_visibleRows;
}

// Hands over the typed texts together with m_startedOver, the listing's texts the edits were made
// over. The editors restart only after a successful save, from the listing the controller then
// holds.
void ListingPage::save()
{
    QPointer<ListingPage> self = this;
    runSave(self, m_controller, typedTexts(), m_startedOver, [self] {
        if (self)
            self->restartEditors();
    });
}

// After a read that changed the listing the editors restart from it, typed text included, unlike a
// change that arrives through followListingChange() alone.
void ListingPage::readFromStore()
{
    QPointer<ListingPage> self = this;
    runRead(self, m_controller, [self] {
        if (self)
            self->restartEditors();
    });
}

// Picks the mildest answer to a changed listing: a rebuild for another listing or none, a restart
// when nothing was typed, a merge when something was, and plain refreshes when the view key is the
// same.
void ListingPage::followListingChange()
{
    const std::optional<StoreListing> &listing = m_controller->listing.value();
    // The market code is part of the key, so a switch between markets rebuilds the page even where
    // both have the same listing key. No listing gives an empty key.
    const QString key =
        listing ? listingKeyOfMarket(listing->marketCode) + QLatin1Char('|') + listing->marketCode : QString();
    if (key != m_builtKey || !m_shown || !m_name) {
        rebuildForListing();
        return;
    }
    m_shown = *listing;
    const ListingViewKey viewKey = listingViewKey(*listing, m_controller->variantForListing.value());
    // A change the user did not start here (a quiet read ending, a save elsewhere) keeps
    // what was typed; the editors not touched take the new listing.
    if (viewKey != m_viewKey) {
        // Must be read while m_startTexts still holds the old start, or untouched editors would
        // look edited against the new listing.
        const TypedListingTexts typed = typedTexts();
        if (typed == m_startTexts) {
            restartEditors();
            return;
        }
        const TypedListingTexts fresh = editorStartTexts(*listing, m_controller->variantForListing.value());
        // Each side brings three sets of texts: those in the editors, those they started from and
        // the listing's own. The start texts that come back replace the old ones, so the next
        // change is compared with the new start and save() passes on the matching base.
        const ListingEditorTexts editors =
            followOutsideChange({typed, m_startTexts, m_startedOver}, {fresh, fresh, textsOfListing(*listing)});
        m_startTexts = editors.started;
        m_startedOver = editors.startedOver;
        // Writes only texts that differ, so an editor whose text stays the same is not disturbed
        // at its caret or selection. Editors this store lacks are null and passed over.
        for (auto [editor, field] :
             {std::pair{m_name, &TypedListingTexts::name}, std::pair{m_subtitle, &TypedListingTexts::subtitle},
              std::pair{m_keywords, &TypedListingTexts::keywords},
              std::pair{m_description, &TypedListingTexts::description}})
            if (editor && editor->text() != editors.shown.*field)
                editor->setText(editors.shown.*field);
    }
    m_viewKey = viewKey;
    refreshHeader();
    refreshDescriptionBox();
    refreshNumbers();
}

// Discards what the editors hold and begins again from the current listing and variant, keeping
// the widgets. Without a listing, or without editors to fill, it goes through a rebuild.
// buildEditors() makes m_name and m_subtitle together, so testing the first covers both.
void ListingPage::restartEditors()
{
    const std::optional<StoreListing> &listing = m_controller->listing.value();
    if (!listing || !m_name) {
        rebuildForListing();
        return;
    }
    m_shown = *listing;
    m_viewKey = listingViewKey(*listing, m_controller->variantForListing.value());
    m_startTexts = editorStartTexts(*listing, m_controller->variantForListing.value());
    m_startedOver = textsOfListing(*listing);
    m_name->setText(m_startTexts.name);
    m_subtitle->setText(m_startTexts.subtitle);
    if (m_keywords)
        m_keywords->setText(m_startTexts.keywords);
    if (m_description)
        m_description->setText(m_startTexts.description);
    refreshHeader();
    refreshBanner();
    refreshDescriptionBox();
    refreshNumbers();
}

// Tears down what belongs to the listing and builds it again for the current one. With no listing
// the body and both buttons are hidden, and the refreshes at the end clear the header line and
// hide the banner.
void ListingPage::rebuildForListing()
{
    const std::optional<StoreListing> &listing = m_controller->listing.value();
    m_shown = listing;
    m_builtKey = listing ? listingKeyOfMarket(listing->marketCode) + QLatin1Char('|') + listing->marketCode : QString();
    clearLayout(m_fieldsLayout);
    clearLayout(m_descriptionLayout);
    // clearLayout() has marked these widgets for deletion, so the pointers are cleared before a
    // refresh can use them.
    m_name = m_subtitle = m_keywords = m_description = nullptr;
    m_tipsBlock = m_tips = m_descriptionBox = nullptr;
    // The next tips widget starts empty; without this reset, tips equal to the last ones would
    // count as shown and be left out. The pills keep their record, since m_notHeld survives a
    // rebuild.
    m_shownTips.reset();
    m_descriptionCount = nullptr;
    m_copyButton = m_foldButton = nullptr;
    m_descriptionText = nullptr;
    m_body->setVisible(bool(listing));
    m_readButton->setVisible(bool(listing));
    m_saveButton->setVisible(bool(listing));
    if (listing)
        buildEditors(*listing);
    refreshHeader();
    refreshBanner();
    refreshNumbers();
}

// Expects empty columns and null editor pointers, as rebuildForListing() leaves them. The name,
// subtitle and keyword editors enter the layout here; the description and the tips are only
// created, and placeColumns() puts them where the width calls for, so it must run after both
// exist.
void ListingPage::buildEditors(const StoreListing &listing)
{
    const EStore store = storeOfMarketCode(listing.marketCode);
    const StoreFieldLimits limits = fieldLimitsOfStore(store);
    const auto &fields = texts::currentTranslations().fields();
    m_viewKey = listingViewKey(listing, m_controller->variantForListing.value());
    m_startTexts = editorStartTexts(listing, m_controller->variantForListing.value());
    m_startedOver = textsOfListing(listing);
    m_name = new ListingFieldEditor(nameFieldLabel(store), limits.name, 1, {}, m_fieldsColumn);
    m_name->setObjectName(QStringLiteral("listingNameEditor"));
    m_name->setText(m_startTexts.name);
    m_fieldsLayout->addWidget(m_name);
    m_subtitle = new ListingFieldEditor(subtitleFieldLabel(store), limits.subtitle, store == EStore::appStore ? 2 : 4,
                                        {}, m_fieldsColumn);
    m_subtitle->setObjectName(QStringLiteral("listingSubtitleEditor"));
    m_subtitle->setText(m_startTexts.subtitle);
    m_fieldsLayout->addWidget(m_subtitle);
    // A keyword limit of zero means there is no keyword field, and m_keywords stays null.
    if (limits.keywords > 0) {
        m_keywords = new ListingFieldEditor(fields.keywords(), limits.keywords, 2, listingTexts().keywordsHint(),
                                            m_fieldsColumn);
        m_keywords->setObjectName(QStringLiteral("listingKeywordEditor"));
        m_keywords->setText(m_startTexts.keywords);
        m_fieldsLayout->addWidget(m_keywords);
    }
    if (store != EStore::appStore) {
        m_description =
            new ListingFieldEditor(listingTexts().descriptionTitle(), limits.description, 24,
                                   listingTexts().descriptionHint({.store = storeDisplayName(store)}), m_fieldsColumn);
        m_description->setObjectName(QStringLiteral("listingDescriptionEditor"));
        m_description->setText(m_startTexts.description);
    } else {
        // The App Store does not search the description: shown, counted and copied, not edited.
        m_descriptionBox = new QFrame(m_fieldsColumn);
        m_descriptionBox->setObjectName(QStringLiteral("listingDescriptionBox"));
        static_cast<QFrame *>(m_descriptionBox)->setFrameShape(QFrame::StyledPanel);
        auto *box = new QVBoxLayout(m_descriptionBox);
        box->setContentsMargins(12, 8, 12, 8);
        auto *top = new QHBoxLayout;
        top->addWidget(plainLabel(fields.description(), m_descriptionBox, 13, 600));
        QLabel *note = plainLabel(listingTexts().descriptionNote(), m_descriptionBox, 12);
        // Wraps in a narrow column rather than widen the page.
        note->setWordWrap(true);
        tint(note, PaletteRole::muted);
        top->addWidget(note, 1);
        m_descriptionCount = plainLabel({}, m_descriptionBox, 12);
        m_descriptionCount->setObjectName(QStringLiteral("listingDescriptionCount"));
        top->addWidget(m_descriptionCount);
        PillButtonOptions small;
        small.padding = QMarginsF(8, 3, 8, 3);
        // Reads m_shown at the click, so it copies the current description even after the listing
        // has changed under the button.
        m_copyButton = new PillButton(
            texts::currentTranslations().common().copy(),
            [this] {
                if (m_shown)
                    copyToClipboard(m_shown->description);
            },
            small, m_descriptionBox);
        m_copyButton->setObjectName(QStringLiteral("listingCopyButton"));
        top->addWidget(m_copyButton);
        m_foldButton = new PillButton(
            QStringLiteral("\u25BE"),
            [this] {
                m_descriptionOpen = !m_descriptionOpen;
                // Once the user has folded or unfolded the box, resizeEvent() no longer chooses
                // for them.
                m_descriptionToggled = true;
                refreshDescriptionBox();
            },
            small, m_descriptionBox);
        top->addWidget(m_foldButton);
        box->addLayout(top);
        m_descriptionText = new QPlainTextEdit(m_descriptionBox);
        m_descriptionText->setReadOnly(true);
        m_descriptionText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        box->addWidget(m_descriptionText);
        // A new box starts open only in the wide arrangement, and a choice made on the previous
        // box is forgotten.
        m_descriptionOpen = m_wide;
        m_descriptionToggled = false;
    }

    m_tipsBlock = new QWidget(m_fieldsColumn);
    auto *tipsColumn = new QVBoxLayout(m_tipsBlock);
    tipsColumn->setContentsMargins(0, 0, 0, 0);
    auto *tipsTop = new QHBoxLayout;
    tipsTop->addWidget(plainLabel(listingTexts().tipsTitle(), m_tipsBlock, 15, 600));
    auto *beta = new TagBadge(QStringLiteral("beta"), std::nullopt, m_tipsBlock);
    beta->setToolTip(listingTexts().tipsBeta());
    tipsTop->addWidget(beta);
    tipsTop->addStretch(1);
    tipsColumn->addLayout(tipsTop);
    m_tips = new QWidget(m_tipsBlock);
    m_tips->setObjectName(QStringLiteral("listingTips"));
    auto *tipLines = new QVBoxLayout(m_tips);
    tipLines->setContentsMargins(0, 0, 0, 0);
    tipLines->setSpacing(6);
    tipsColumn->addWidget(m_tips);

    // Connected once the editors exist; the null ones are those this store lacks. Typing thus
    // reaches the tips and counts without a save.
    for (ListingFieldEditor *editor : {m_name, m_subtitle, m_keywords, m_description})
        if (editor)
            connect(editor, &ListingFieldEditor::textEdited, this, [this] { refreshNumbers(); });
    placeColumns();
    refreshDescriptionBox();
}

// Takes the movable parts out of the layouts and puts them back for the current m_wide, so it can
// run again at any time. Wide, the description has its own column and the tips stand under the
// fields. Narrow, an editable description comes before the tips, the App Store's read-only box
// after them.
void ListingPage::placeColumns()
{
    if (!m_name)
        return;
    // The description stands in a column of its own when wide; else under the fields.
    QWidget *description = m_description ? static_cast<QWidget *>(m_description) : m_descriptionBox;
    // removeWidget() does nothing for a widget the layout does not hold, so the earlier place need
    // not be known.
    m_fieldsLayout->removeWidget(m_tipsBlock);
    m_fieldsLayout->removeWidget(description);
    m_descriptionLayout->removeWidget(description);
    while (QLayoutItem *item = m_descriptionLayout->takeAt(0))
        delete item;
    // Removes the stretch of the earlier placing, or one more would pile up each time. Going from
    // the end keeps the indexes still to visit valid after an item is taken.
    for (int i = m_fieldsLayout->count() - 1; i >= 0; --i)
        if (!m_fieldsLayout->itemAt(i)->widget())
            delete m_fieldsLayout->takeAt(i);
    if (m_description)
        m_description->setLines(m_wide ? 48 : 24);
    if (m_wide) {
        description->setParent(m_descriptionColumn);
        m_descriptionLayout->addWidget(description);
        m_descriptionLayout->addStretch(1);
        m_fieldsLayout->addWidget(m_tipsBlock);
    } else if (m_description) {
        description->setParent(m_fieldsColumn);
        m_fieldsLayout->addWidget(description);
        m_fieldsLayout->addWidget(m_tipsBlock);
    } else {
        m_fieldsLayout->addWidget(m_tipsBlock);
        description->setParent(m_fieldsColumn);
        m_fieldsLayout->addWidget(description);
    }
    // Qt hides a widget when setParent() gives it a new parent, so it has to be shown again.
    description->show();
    m_fieldsLayout->addStretch(1);
    m_columns->removeWidget(m_fieldsColumn);
    m_columns->removeWidget(m_descriptionColumn);
    m_columns->removeWidget(m_numbersColumn);
    // Adding the columns afresh sets their order and shares. Wide they stand 4 to 4 to 3: 1100
    // pixels left after the gaps divide into 400, 400 and 300, as far as the contents' minimum
    // widths allow. Narrow they stand 3 to 2, so 1000 pixels give 600 and 400.
    m_columns->addWidget(m_fieldsColumn, m_wide ? 4 : 3);
    if (m_wide)
        m_columns->addWidget(m_descriptionColumn, 4);
    m_columns->addWidget(m_numbersColumn, m_wide ? 3 : 2);
    // When narrow, this column is in no layout but still a child of the body, so it must be hidden
    // or it would stay where it last stood.
    m_descriptionColumn->setVisible(m_wide);
}

// Rearranges only when the width crosses wideWidth, and a width equal to it counts as wide. m_wide
// has to be set before placeColumns(), which reads it.
void ListingPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool wide = event->size().width() >= wideWidth;
    if (wide == m_wide)
        return;
    m_wide = wide;
    if (!m_descriptionToggled)
        m_descriptionOpen = wide;
    placeColumns();
    refreshDescriptionBox();
}

// tint() sets a colour worked out from the theme at that moment, so a new palette or parent means
// working it out again from the role each widget carries. Colouring the children sends change
// events to them, not to the page, so this does not call itself.
void ListingPage::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::PaletteChange && event->type() != QEvent::ParentChange)
        return;
    for (QWidget *widget : findChildren<QWidget *>()) {
        const QVariant role = widget->property(tintProperty);
        if (role.isValid())
            setTextColour(widget, paletteOf(widget).colour(PaletteRole(role.toInt())));
    }
    // The banner's background is not set through tint() and carries no role, so it is renewed
    // apart.
    refreshBanner();
}

// A listing that serves one of the app's markets gives a line of three parts: market, store and
// read state. One shared by several gives five: language, store, the countries sharing it, the
// country the advice is for, and the read state. While a read runs, the read button is off and the
// spinner shows.
void ListingPage::refreshHeader()
{
    const bool busy = m_controller->fetching.value();
    m_spinner->setVisible(busy);
    m_readButton->setEnabled(!busy);
    if (!m_shown) {
        m_subtitleLine->clear();
        return;
    }
    const StoreListing &listing = *m_shown;
    const EStore store = storeOfMarketCode(listing.marketCode);
    const QString readState = !listing.readAt
        ? listingTexts().notRead()
        : (store == EStore::appStore ? listingTexts().readPublic() : listingTexts().read());
    const std::optional<TrackedApp> &app = m_workspace.openApp.value();
    // With no app open, the listing's own market stands in for the app's list of markets.
    const QStringList appMarkets = app ? app->markets : QStringList{listing.marketCode};
    const QStringList sharing = marketsOfSameListingLanguage(appMarkets, listing.marketCode);
    QStringList parts;
    if (sharing.size() <= 1) {
        parts << marketFlagAndName(listing.marketCode) << storeDisplayName(store) << readState;
    } else {
        QStringList countries;
        for (const QString &code : sharing)
            countries << countryDisplayName(countryOfMarketCode(code));
        parts << marketLanguageLabel(listing.marketCode) << storeDisplayName(store)
              << listingTexts().sharedBy({.countries = countries.join(QStringLiteral(", "))})
              << listingTexts().adviceFor({.country = countryDisplayName(countryOfMarketCode(listing.marketCode))})
              << readState;
    }
    m_subtitleLine->setText(parts.join(QStringLiteral(" \u00B7 ")));
}

// The banner shows only while a variant counts for the listing on show; with no listing none is
// looked for.
void ListingPage::refreshBanner()
{
    const std::optional<ShownListingVariant> counting =
        m_shown ? variantCountingFor(*m_shown, m_controller->variantForListing.value()) : std::nullopt;
    m_banner->setVisible(counting.has_value());
    if (!counting)
        return;
    // Starts from the banner's own palette and changes only Window, the colour its automatic
    // background is filled with. At 0.12 opacity the violet is a faint wash that leaves the text
    // readable.
    QPalette colours = m_banner->palette();
    QColor tint = paletteViolet(m_banner);
    tint.setAlphaF(0.12);
    colours.setColor(QPalette::Window, tint);
    m_banner->setPalette(colours);
    const std::optional<TrackedApp> &app = m_workspace.openApp.value();
    const bool idea = app && app->kind == EAppKind::idea;
    m_bannerText->setText(QStringLiteral("\u2728 ") +
                          listingTexts().trial().note({.variant = draftGoalLabel(counting->variant.goal, idea)}));
}

// Does nothing where the description is edited, as m_descriptionBox is then null. An empty
// description hides the counter and both buttons and shows its notice even when folded, since no
// button would be there to open it.
void ListingPage::refreshDescriptionBox()
{
    if (!m_descriptionBox || !m_shown)
        return;
    const QString &description = m_shown->description;
    // Counts code points, not the UTF-16 units of QString::size(): an emoji that takes two units
    // counts as one.
    const int length = codePointLength(description);
    const int limit = fieldLimitsOfStore(EStore::appStore).description;
    const bool empty = description.isEmpty();
    m_descriptionCount->setVisible(!empty);
    m_copyButton->setVisible(!empty);
    m_foldButton->setVisible(!empty);
    m_descriptionCount->setText(QString::number(length) + QStringLiteral(" / ") + QString::number(limit));
    // A length equal to the limit is still within it; one more changes the colour.
    tint(m_descriptionCount, length > limit ? PaletteRole::scoreLow : PaletteRole::muted);
    m_descriptionText->setPlainText(empty ? listingTexts().descriptionEmpty() : description);
    m_descriptionText->setVisible(empty || m_descriptionOpen);
    m_foldButton->setText(m_descriptionOpen ? QStringLiteral("\u25B4") : QStringLiteral("\u25BE"));
}

// Runs on every edit, so tips and pills are compared with what was last shown before they are
// built. Both the shown listing and the typed texts go into the numbers, which is why typing moves
// the counts before a save. Returns early while there is no listing or no tips widget to fill.
void ListingPage::refreshNumbers()
{
    if (!m_shown || !m_tips)
        return;
    const std::vector<KeywordRow> &rows = visibleRows();
    const ListingPageNumbers numbers = listingPageNumbers(*m_shown, typedTexts(), rows, m_matchCache);
    const EStore store = storeOfMarketCode(m_shown->marketCode);
    const QString country = countryDisplayName(countryOfMarketCode(m_shown->marketCode));

    // Only the tips, tiles and pills are rebuilt: the editors keep caret, selection and undo.
    QStringList tipLines;
    QString emptyLine;
    // The reason for having no findings picks the wording: no keyword rows at all, some measured
    // and nothing to advise, or rows of which none is measured.
    if (numbers.findings.isEmpty())
        emptyLine = rows.empty()          ? listingTexts().tipsNoKeywords({.country = country})
            : !numbers.measured.isEmpty() ? listingTexts().tipsNone({.country = country})
                                          : listingTexts().tipsUnmeasured({.country = country});
    // The severity leads each compared line because it also sets the sign and colour: the same
    // wording turned from warning to violation must count as a change.
    for (const ListingFinding &finding : numbers.findings)
        tipLines << QString::number(int(finding.severity)) + listingIssueText(finding, store);
    // The empty line is always the last entry, so two findings are kept as three strings, the last
    // one empty. An unset m_shownTips forces a build.
    if (!m_shownTips || *m_shownTips != tipLines + QStringList{emptyLine}) {
        m_shownTips = tipLines + QStringList{emptyLine};
        QLayout *lines = m_tips->layout();
        clearLayout(lines);
        if (!emptyLine.isEmpty()) {
            QLabel *line = plainLabel(emptyLine, m_tips, 13);
            line->setWordWrap(true);
            line->setObjectName(QStringLiteral("listingTipsEmpty"));
            tint(line, PaletteRole::muted);
            lines->addWidget(line);
        }
        for (const ListingFinding &finding : numbers.findings) {
            const bool violation = finding.severity == EListingSeverity::violation;
            QLabel *line = plainLabel((violation ? QStringLiteral("\u26D4 ") : QStringLiteral("\u26A0 ")) +
                                          listingIssueText(finding, store),
                                      m_tips, 13);
            line->setObjectName(violation ? QStringLiteral("listingTipViolation")
                                          : QStringLiteral("listingTipWarning"));
            line->setWordWrap(true);
            tint(line, violation ? PaletteRole::scoreLow : PaletteRole::scoreMid);
            lines->addWidget(line);
        }
    }

    const TrackedKeywordCoverage &coverage = numbers.coverage;
    m_heldValue->setText(QString::number(coverage.held));
    // The high-score colour is kept for full coverage; anything less shows the count in the plain
    // text colour.
    tint(m_heldValue, coverage.allHeld() ? PaletteRole::scoreHigh : PaletteRole::text);
    m_heldNote->setText(coverage.visible > 0 ? listingTexts().heldOutOf({.total = coverage.visible})
                                             : listingTexts().heldNoRows());
    m_wholeValue->setText(QString::number(coverage.whole));
    if (auto *note = m_numbersColumn->findChild<QLabel *>(QStringLiteral("listingWholeNote")))
        note->setText(listingTexts().wholeNote({.field = nameFieldLabel(store)}));

    // A favourite phrase chess with a demand of 42 becomes a star, chess, a middle dot and 42;
    // without a demand the dot is left out too. These texts both label the pills and serve as the
    // record to compare with next time.
    QStringList pillTexts;
    for (const KeywordRow &row : coverage.notHeld) {
        QString text = row.keyword.phrase;
        if (row.keyword.favorite)
            text = QStringLiteral("\u2605 ") + text;
        if (const std::optional<int> demand = rowDemand(row))
            text += QStringLiteral("  \u00B7  ") + QString::number(*demand);
        pillTexts << text;
    }
    m_notHeld->setVisible(!pillTexts.isEmpty());
    // The same texts in the same order leave the pills alone. The new record is stored before the
    // empty case returns, so pills that come back later are seen as a change and built.
    if (m_shownPills && *m_shownPills == pillTexts)
        return;
    m_shownPills = pillTexts;
    QLayout *pills = m_notHeld->layout();
    clearLayout(pills);
    if (pillTexts.isEmpty())
        return;
    pills->addWidget(plainLabel(listingTexts().notHeldTitle(), m_notHeld, 14, 600));
    QLabel *note = plainLabel(listingTexts().notHeldNote(), m_notHeld, 12);
    note->setWordWrap(true);
    tint(note, PaletteRole::muted);
    pills->addWidget(note);
    // A long phrase is cut in a narrow column rather than widen the page.
    PillButtonOptions cut;
    cut.shrinks = true;
    for (const QString &text : pillTexts) {
        auto *pill = new PillButton(
            text, [] {}, cut, m_notHeld);
        pill->setObjectName(QStringLiteral("listingNotHeldPill"));
        pills->addWidget(pill);
    }
}

// The shared pointer made here has an empty owner: it points to the workspace but neither counts
// references nor deletes it, so the workspace must outlive the page's controller. The page is made
// without a parent, and the caller has to give it one or delete it.
QWidget *makeListingPage(ServiceContainer &services, WorkspaceController &workspace)
{
    // The page lives inside the workspace's page, which the workspace outlives.
    std::shared_ptr<WorkspaceController> over(std::shared_ptr<WorkspaceController>(), &workspace);
    return new ListingPage(workspace, services.makeWith<ListingPageController>(over));
}

} // namespace quorvel

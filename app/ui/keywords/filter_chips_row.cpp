/*
 * Shows the active keyword filters as a wrapping row, either as dropdown pills for changing them
 * or as chips for removing them, depending on the shared filtersOpen value. The row holds no
 * filter state of its own: a click edits the workspace's filters, and the workspace's signals
 * bring the row back to rebuild, which replaces the pieces. Menu choices pass through choose by
 * filter name and value text, and those that need a typed number go on to askBound. m_builtFilters
 * remembers what the pieces were built from, so that a mere change of rows does not replace them.
 */
#include "app/ui/keywords/filter_chips_row.h"

#include "app/keywords/numbers/verdict_look.h"
#include "app/keywords/table/keyword_workspace.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/keywords/keyword_filter_actions.h"
#include "app/ui/keywords/page_pill.h"
#include "app/ui/keywords/whole_number_dialog.h"
#include "app/ui/keywords/wrap_layout.h"

#include <QPointer>
#include <QTimer>

namespace quorvel {

namespace {
constexpr int pieceGap = 6;
constexpr int gapAbove = 8;
// The preset bounds offered in the menus; a bound outside these lists gets an entry of its own
// there.
const int volumeSteps[] = {10, 25, 40, 60};
const int difficultySteps[] = {30, 45, 60, 75};

// Looks the translations up at each call, so a menu built later uses the language current at that
// time.
const auto &filterTexts()
{
    return texts::currentTranslations().keywords().filters();
}

// The value is what choose receives when the entry is picked, so its text must be one that choose
// knows for that filter.
MenuEntry item(const QString &text, const QString &value, bool ticked)
{
    MenuEntry entry;
    entry.text = text;
    entry.value = value;
    entry.tick = ticked;
    return entry;
}

MenuEntry caption(const QString &text)
{
    MenuEntry entry;
    entry.text = text;
    entry.note = MenuEntry::Note::caption;
    return entry;
}

// A verdict without an entry in the map counts as zero.
int countOf(const std::map<EStance, int> &counts, EStance verdict)
{
    const auto found = counts.find(verdict);
    return found == counts.end() ? 0 : found->second;
}

QString verdictsTitle(const std::vector<EStance> &chosen)
{
    if (chosen.empty())
        return texts::currentTranslations().keywords().columns().verdict();
    QStringList labels;
    // Walks the enum and not the chosen list, so the title has the same order whichever verdict
    // was ticked first.
    for (EStance verdict : enumMembers<EStance>())
        if (std::find(chosen.begin(), chosen.end(), verdict) != chosen.end())
            labels << verdictIconAndLabel(verdict).label;
    return labels.join(QStringLiteral(", "));
}
} // namespace

QString rankFilterLabel(ERankFilter filter, int upToRank)
{
    switch (filter) {
    case ERankFilter::any:
        return filterTexts().rankAny();
    case ERankFilter::top:
        return filterTexts().rankTop();
    case ERankFilter::outside:
        return filterTexts().rankOutside();
    case ERankFilter::unranked:
        return filterTexts().rankUnranked();
    case ERankFilter::upTo:
        return filterTexts().rankUpTo({qint64(upToRank)});
    }
    // Reached only with a value outside the enum. The switch has no default, so a compiler that
    // warns about unhandled members can point out a new one.
    return QString();
}

QString changeFilterLabel(EChangeFilter filter)
{
    const auto &moved = texts::currentTranslations().keywords().toolbar().moved();
    switch (filter) {
    case EChangeFilter::any:
        // Empty because both forms of the row add a change piece only when the filter is not any.
        return QString();
    case EChangeFilter::up:
        return moved.up();
    case EChangeFilter::down:
        return moved.down();
    case EChangeFilter::enteredTop:
        return moved.enteredTop();
    case EChangeFilter::leftTop:
        return moved.leftTop();
    }
    return QString();
}

QString brandFilterLabel(EBrandFilter filter)
{
    switch (filter) {
    case EBrandFilter::any:
        return filterTexts().brandAny();
    case EBrandFilter::without:
        return filterTexts().brandWithout();
    case EBrandFilter::only:
        return filterTexts().brandOnly();
    }
    return QString();
}

QString favoriteFilterLabel(EFavoriteFilter filter)
{
    switch (filter) {
    case EFavoriteFilter::any:
        return filterTexts().favoritesAny();
    case EFavoriteFilter::only:
        return filterTexts().favoritesOnly();
    case EFavoriteFilter::without:
        return filterTexts().favoritesWithout();
    }
    return QString();
}

QString proofFilterLabel(EProofFilter filter)
{
    switch (filter) {
    case EProofFilter::any:
        return filterTexts().proofAny();
    case EProofFilter::confirmed:
        return filterTexts().proofConfirmed();
    case EProofFilter::unconfirmed:
        return filterTexts().proofUnconfirmed();
    case EProofFilter::unchecked:
        return filterTexts().proofUnchecked();
    }
    return QString();
}

FilterChipsRow::FilterChipsRow(KeywordWorkspace &workspace, ReactiveValue<bool> &filtersOpen, KeywordPageFacts facts,
                               QWidget *parent)
    : QWidget(parent)
    , m_workspace(workspace)
    , m_filtersOpen(filtersOpen)
    , m_facts(std::move(facts))
    , m_layout(new WrapLayout(pieceGap, pieceGap, this))
{
    // The height follows the width (the pieces wrap); a fixed policy would hold it to one
    // line and centre the wrapped pieces in the room the column gives.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The gap above is part of the row itself, so it goes away when the row is hidden.
    m_layout->setContentsMargins(0, gapAbove, 0, 0);
    // A change of rows rebuilds only if the filters differ, while new counts rebuild each time,
    // because the pieces show them or depend on them.
    connect(&workspace, &KeywordWorkspace::shownRowsChanged, this, &FilterChipsRow::followShownRows);
    connect(&workspace, &KeywordWorkspace::countsChanged, this, &FilterChipsRow::rebuild);
    // The new value is ignored, as rebuild reads the shared value itself.
    m_watch = watchSharedValue(filtersOpen, this, [this](bool) { rebuild(); });
    rebuild();
}

// Layout items without a widget are passed over, so the list holds real pieces only, in the order
// they were added.
QList<QWidget *> FilterChipsRow::pieces() const
{
    QList<QWidget *> widgets;
    for (int i = 0; i < m_layout->count(); ++i)
        if (QWidget *widget = m_layout->itemAt(i)->widget())
            widgets.append(widget);
    return widgets;
}

// Searches by the object name given in add; null when the current form of the row has no such
// piece.
QWidget *FilterChipsRow::piece(const QString &name) const
{
    for (QWidget *widget : pieces())
        if (widget->objectName() == name)
            return widget;
    return nullptr;
}

// Answers from the layout, which knows how the pieces wrap, so the parent's layout can give a
// narrow row more height.
int FilterChipsRow::heightForWidth(int width) const
{
    return m_layout->heightForWidth(width);
}

QSize FilterChipsRow::sizeHint() const
{
    return m_layout->sizeHint();
}

void FilterChipsRow::add(QWidget *piece, const QString &name)
{
    // The piece belongs to the row from here on; its name is what piece() looks for.
    piece->setParent(this);
    piece->setObjectName(name);
    m_layout->addWidget(piece);
}

void FilterChipsRow::followShownRows()
{
    // The rows can change while the filters stay the same, and then the pieces are still right.
    if (m_builtFilters != m_workspace.filters())
        rebuild();
}

void FilterChipsRow::rebuild()
{
    // Noted before building, so a later change of rows is compared with the filters these pieces
    // show.
    m_builtFilters = m_workspace.filters();
    m_layout->clear();
    if (m_filtersOpen.value())
        buildOpenRow();
    else
        buildChips();
    // Nothing to show takes no room, not even the column's gap.
    setVisible(m_layout->count() > 0);
    // The number of lines may have changed, so the parent layout has to ask for the height again.
    updateGeometry();
    // Ticking a verdict replaces the pill whose menu was used, so the new pill is clicked to open
    // the menu again and several verdicts can be ticked in a row. The flag is dropped first, so
    // that the next rebuild does not open it once more.
    if (m_reopenVerdicts) {
        m_reopenVerdicts = false;
        // The chips form has no piece with exactly this name, as its verdict pieces carry a
        // suffix; the cast then gives null and nothing opens.
        if (auto *pill = qobject_cast<PagePill *>(piece(QStringLiteral("verdict")))) {
            QPointer<PagePill> guarded = pill;
            // Places the pieces now, so the new pill has its final position before its menu opens.
            m_layout->activate();
            // The click waits for the event loop, after the handler that led here has returned.
            // With the pill as context the timer does nothing once the pill is destroyed.
            QTimer::singleShot(0, pill, [guarded] {
                if (guarded)
                    guarded->click();
            });
        }
    }
}

void FilterChipsRow::addFocusChip()
{
    const std::optional<KeywordFocus> &focus = m_workspace.filters().focus;
    if (!focus)
        return;
    // A direction has its label set inside a sentence and gets the route icon; other kinds show
    // the label as it is, with the bell.
    const bool direction = focus->kind == EKeywordFocus::direction;
    // The callbacks copy this pointer, because they run long after this method and its locals are
    // gone.
    KeywordWorkspace *workspace = &m_workspace;
    add(new RemovableFilterChip(
            direction ? filterTexts().focus({focus->label}) : focus->label,
            [workspace] { editKeywordFilters(*workspace, [](KeywordFilters &f) { f.focus.reset(); }); },
            direction ? AppIcon::route : AppIcon::bell,
            direction ? filterTexts().focusHint() : filterTexts().noticeHint()),
        QStringLiteral("focus"));
}

void FilterChipsRow::addResetButton()
{
    KeywordWorkspace *workspace = &m_workspace;
    PagePillLook look;
    // A click acts at once and opens no menu, so the pill has no expand mark.
    look.expandMark = false;
    look.bare = true;
    add(new PagePill(filterTexts().reset(), look, [workspace] { resetKeywordFilters(*workspace); }),
        QStringLiteral("reset"));
}

void FilterChipsRow::buildOpenRow()
{
    const KeywordFilters &filters = m_workspace.filters();
    const RowCounts &counts = m_workspace.counts();
    const auto &texts = filterTexts();
    KeywordWorkspace *workspace = &m_workspace;
    // The entries come as a function and not as a finished list, so ticks and counts are read from
    // the workspace when it is called. The name serves both as the piece's object name and as the
    // filter that choose acts on, so the two must stay equal.
    const auto dropdown = [this](const QString &name, const QString &title, bool active,
                                 std::function<QList<MenuEntry>()> entries) {
        PagePillLook look;
        look.selected = active;
        add(new PagePill(
                title, look, std::move(entries), [this, name](const QVariant &value) { choose(name, value); },
                MenuOptions{}),
            name);
    };
    // Captures the locals by reference, which is fine only because it is called within this
    // method; the click callback inside it copies just the workspace pointer.
    const auto hiddenPill = [&] {
        PagePillLook look;
        look.icon = AppIcon::hidden;
        look.expandMark = false;
        look.selected = filters.showHidden;
        look.hint = texts.hiddenHint();
        add(new PagePill(texts.hidden({qint64(counts.hidden)}), look,
                         [workspace] {
                             editKeywordFilters(*workspace, [](KeywordFilters &f) { f.showHidden = !f.showHidden; });
                         }),
            QStringLiteral("hidden"));
    };
    // While hidden keywords are shown this pill stands alone, without the other filters or the
    // reset button, and a click on it switches back.
    if (filters.showHidden) {
        hiddenPill();
        return;
    }
    addFocusChip();
    // This filter has no dropdown here: it appears as a removable chip while it is set.
    if (filters.change != EChangeFilter::any)
        add(new RemovableFilterChip(changeFilterLabel(filters.change),
                                    [workspace] {
                                        editKeywordFilters(*workspace,
                                                           [](KeywordFilters &f) { f.change = EChangeFilter::any; });
                                    }),
            QStringLiteral("change"));
    // An idea gets no rank pill, and buildChips leaves its rank chip out by the same test.
    if (!m_facts.isIdea)
        dropdown(QStringLiteral("rank"), rankFilterLabel(filters.rank, filters.upToRank),
                 filters.rank != ERankFilter::any, [workspace] {
                     const KeywordFilters &f = workspace->filters();
                     QList<MenuEntry> entries;
                     // The upTo member is missing from this list because it needs a number: it is
                     // added below with the value "bound", which opens the number dialog.
                     for (ERankFilter member :
                          {ERankFilter::any, ERankFilter::top, ERankFilter::outside, ERankFilter::unranked})
                         entries << item(rankFilterLabel(member, f.upToRank), enumName(member), f.rank == member);
                     const bool upTo = f.rank == ERankFilter::upTo;
                     // With a bound of 20 in force the entry names that bound and is ticked;
                     // otherwise it has the general text for choosing one.
                     entries << item(upTo ? rankFilterLabel(ERankFilter::upTo, f.upToRank)
                                          : filterTexts().rankUpToOwn(),
                                     QStringLiteral("bound"), upTo);
                     return entries;
                 });
    dropdown(QStringLiteral("volume"),
             filters.minVolume ? texts.volumeFrom({qint64(*filters.minVolume)}) : texts.volumeAny(),
             filters.minVolume.has_value(), [workspace] {
                 // Read again from the workspace and not taken from the method's locals, which no
                 // longer exist when the menu opens.
                 const std::optional<int> current = workspace->filters().minVolume;
                 QList<MenuEntry> entries{item(filterTexts().volumeAny(), QStringLiteral("none"), !current)};
                 bool preset = false;
                 for (int step : volumeSteps) {
                     // An empty optional equals no step, so without a bound only the first entry
                     // is ticked.
                     entries << item(filterTexts().volumeStep({qint64(step)}), QString::number(step), current == step);
                     preset = preset || current == step;
                 }
                 // A typed bound such as 30 is none of 10, 25, 40 and 60, so it gets its own
                 // ticked entry. Picking it changes nothing, as it is in force already.
                 if (current && !preset)
                     entries << item(filterTexts().volumeStep({qint64(*current)}), QStringLiteral("extra"), true);
                 entries << item(filterTexts().own(), QStringLiteral("own"), false);
                 return entries;
             });
    dropdown(QStringLiteral("difficulty"),
             filters.maxDifficulty ? texts.difficultyUpTo({qint64(*filters.maxDifficulty)}) : texts.difficultyAny(),
             filters.maxDifficulty.has_value(), [workspace] {
                 // Built like the volume menu, but for an upper bound: 50 lies between the presets
                 // 45 and 60 and so becomes the extra entry.
                 const std::optional<int> current = workspace->filters().maxDifficulty;
                 QList<MenuEntry> entries{item(filterTexts().difficultyAny(), QStringLiteral("none"), !current)};
                 bool preset = false;
                 for (int step : difficultySteps) {
                     entries << item(filterTexts().difficultyStep({qint64(step)}), QString::number(step),
                                     current == step);
                     preset = preset || current == step;
                 }
                 if (current && !preset)
                     entries << item(filterTexts().difficultyStep({qint64(*current)}), QStringLiteral("extra"), true);
                 entries << item(filterTexts().own(), QStringLiteral("own"), false);
                 return entries;
             });
    dropdown(QStringLiteral("verdict"), verdictsTitle(filters.verdicts), !filters.verdicts.empty(), [workspace] {
        const KeywordFilters &f = workspace->filters();
        QList<MenuEntry> entries;
        for (EStance verdict : enumMembers<EStance>()) {
            const bool chosen = std::find(f.verdicts.begin(), f.verdicts.end(), verdict) != f.verdicts.end();
            const int count = countOf(workspace->counts().verdicts, verdict);
            // Verdicts without keywords are left out unless they are chosen, since a chosen one
            // must stay in the menu to be unticked.
            if (count < 1 && !chosen)
                continue;
            entries << item(verdictIconAndLabel(verdict).label + QStringLiteral(" · ") + QString::number(count),
                            enumName(verdict), chosen);
        }
        return entries;
    });
    // An active filter keeps its pill even when no brand keyword is left, so that it can be taken
    // back from here.
    if (counts.brand > 0 || filters.brand != EBrandFilter::any)
        dropdown(QStringLiteral("brand"), brandFilterLabel(filters.brand), filters.brand != EBrandFilter::any,
                 [workspace] {
                     const KeywordFilters &f = workspace->filters();
                     const RowCounts &c = workspace->counts();
                     const QString dot = QStringLiteral(" · ");
                     // The number for keywords without a brand is the rest of the visible ones: 40
                     // visible with 7 brand keywords give 33 and 7. The caption on top has no
                     // value and only explains the menu.
                     return QList<MenuEntry>{
                         caption(filterTexts().brandHint()),
                         item(brandFilterLabel(EBrandFilter::any), enumName(EBrandFilter::any),
                              f.brand == EBrandFilter::any),
                         item(brandFilterLabel(EBrandFilter::without) + dot + QString::number(c.visible - c.brand),
                              enumName(EBrandFilter::without), f.brand == EBrandFilter::without),
                         item(brandFilterLabel(EBrandFilter::only) + dot + QString::number(c.brand),
                              enumName(EBrandFilter::only), f.brand == EBrandFilter::only)};
                 });
    // The same rule as for brands: shown while there is a favourite or the filter is set.
    if (counts.favorites > 0 || filters.favorite != EFavoriteFilter::any)
        dropdown(
            QStringLiteral("favorite"), favoriteFilterLabel(filters.favorite), filters.favorite != EFavoriteFilter::any,
            [workspace] {
                const KeywordFilters &f = workspace->filters();
                const RowCounts &c = workspace->counts();
                const QString dot = QStringLiteral(" · ");
                return QList<MenuEntry>{
                    item(favoriteFilterLabel(EFavoriteFilter::any), enumName(EFavoriteFilter::any),
                         f.favorite == EFavoriteFilter::any),
                    item(favoriteFilterLabel(EFavoriteFilter::only) + dot + QString::number(c.favorites),
                         enumName(EFavoriteFilter::only), f.favorite == EFavoriteFilter::only),
                    item(favoriteFilterLabel(EFavoriteFilter::without) + dot + QString::number(c.visible - c.favorites),
                         enumName(EFavoriteFilter::without), f.favorite == EFavoriteFilter::without)};
            });
    dropdown(QStringLiteral("proof"), proofFilterLabel(filters.proof), filters.proof != EProofFilter::any, [workspace] {
        const KeywordFilters &f = workspace->filters();
        QList<MenuEntry> entries{caption(filterTexts().proofHint())};
        for (EProofFilter member : enumMembers<EProofFilter>())
            entries << item(proofFilterLabel(member), enumName(member), f.proof == member);
        return entries;
    });
    // Added near the end when there is something hidden; the case in which hidden keywords are
    // being shown returned above.
    if (counts.hidden > 0)
        hiddenPill();
    if (hasKeywordFilters(filters))
        addResetButton();
}

void FilterChipsRow::buildChips()
{
    const KeywordFilters &filters = m_workspace.filters();
    const auto &texts = filterTexts();
    KeywordWorkspace *workspace = &m_workspace;
    // The edit is copied into the callback, so each caller passes just the change that clears its
    // own filter.
    const auto chip = [this](const QString &name, const QString &label, auto edit) {
        KeywordWorkspace *ws = &m_workspace;
        add(new RemovableFilterChip(label, [ws, edit] { editKeywordFilters(*ws, edit); }), name);
    };
    // Comes before the test for hidden keywords, so in this form a focus chip stays beside the
    // hidden chip.
    addFocusChip();
    if (filters.showHidden) {
        add(new RemovableFilterChip(
                texts.hidden({qint64(m_workspace.counts().hidden)}),
                [workspace] { editKeywordFilters(*workspace, [](KeywordFilters &f) { f.showHidden = false; }); },
                AppIcon::hidden, texts.hiddenHint()),
            QStringLiteral("hidden"));
        // The other filters get no chip in this state, and neither does the reset button.
        return;
    }
    if (!m_facts.isIdea && filters.rank != ERankFilter::any)
        chip(QStringLiteral("rank"), rankFilterLabel(filters.rank, filters.upToRank),
             [](KeywordFilters &f) { f.rank = ERankFilter::any; });
    if (filters.minVolume)
        chip(QStringLiteral("volume"), texts.volumeFrom({qint64(*filters.minVolume)}),
             [](KeywordFilters &f) { f.minVolume.reset(); });
    if (filters.maxDifficulty)
        chip(QStringLiteral("difficulty"), texts.difficultyUpTo({qint64(*filters.maxDifficulty)}),
             [](KeywordFilters &f) { f.maxDifficulty.reset(); });
    // One chip for each chosen verdict, so they can be removed singly. The verdict in the name
    // keeps the names apart.
    for (EStance verdict : filters.verdicts)
        add(new RemovableFilterChip(verdictIconAndLabel(verdict).label,
                                    [workspace, verdict] { toggleVerdictInFilter(*workspace, verdict); }),
            QStringLiteral("verdict:") + enumName(verdict));
    if (filters.brand != EBrandFilter::any)
        chip(QStringLiteral("brand"), brandFilterLabel(filters.brand),
             [](KeywordFilters &f) { f.brand = EBrandFilter::any; });
    if (filters.favorite != EFavoriteFilter::any)
        chip(QStringLiteral("favorite"), favoriteFilterLabel(filters.favorite),
             [](KeywordFilters &f) { f.favorite = EFavoriteFilter::any; });
    if (filters.proof != EProofFilter::any)
        chip(QStringLiteral("proof"), proofFilterLabel(filters.proof),
             [](KeywordFilters &f) { f.proof = EProofFilter::any; });
    if (filters.change != EChangeFilter::any)
        chip(QStringLiteral("change"), changeFilterLabel(filters.change),
             [](KeywordFilters &f) { f.change = EChangeFilter::any; });
    // An idea can have a rank filter set that gets no chip. If that is the only one, the reset
    // button would stand alone, so the row stays empty and hides.
    if (!pieces().isEmpty() && hasKeywordFilters(filters))
        addResetButton();
}

void FilterChipsRow::choose(const QString &filter, const QVariant &value)
{
    // The text is an enum member's name, a number, or one of the words "bound", "none", "extra"
    // and "own".
    const QString text = value.toString();
    if (filter == QLatin1String("rank")) {
        if (text == QLatin1String("bound")) {
            askBound(filter);
            return;
        }
        // A name that is no member gives none and leaves the filters as they are; the brand,
        // favourite, proof and verdict branches do the same.
        if (const auto member = tryEnumFromName<ERankFilter>(text))
            editKeywordFilters(m_workspace, [&](KeywordFilters &f) { f.rank = *member; });
    } else if (filter == QLatin1String("volume") || filter == QLatin1String("difficulty")) {
        // Both bounds take the same menu values, so this flag only picks the field to write.
        const bool volume = filter == QLatin1String("volume");
        if (text == QLatin1String("own")) {
            askBound(filter);
        } else if (text == QLatin1String("none")) {
            editKeywordFilters(m_workspace,
                               [&](KeywordFilters &f) { (volume ? f.minVolume : f.maxDifficulty).reset(); });
        } else if (text != QLatin1String("extra")) {
            const int number = text.toInt();
            editKeywordFilters(m_workspace,
                               [&](KeywordFilters &f) { (volume ? f.minVolume : f.maxDifficulty) = number; });
        }
    } else if (filter == QLatin1String("verdict")) {
        if (const auto verdict = tryEnumFromName<EStance>(text)) {
            // Raised before the edit, because a rebuild may run while the edit is still being made
            // and looks for the flag.
            m_reopenVerdicts = true;
            toggleVerdictInFilter(m_workspace, *verdict);
        }
    } else if (filter == QLatin1String("brand")) {
        if (const auto member = tryEnumFromName<EBrandFilter>(text))
            editKeywordFilters(m_workspace, [&](KeywordFilters &f) { f.brand = *member; });
    } else if (filter == QLatin1String("favorite")) {
        if (const auto member = tryEnumFromName<EFavoriteFilter>(text))
            editKeywordFilters(m_workspace, [&](KeywordFilters &f) { f.favorite = *member; });
    } else if (filter == QLatin1String("proof")) {
        if (const auto member = tryEnumFromName<EProofFilter>(text))
            editKeywordFilters(m_workspace, [&](KeywordFilters &f) { f.proof = *member; });
    }
}

void FilterChipsRow::askBound(const QString &filter)
{
    const auto &texts = filterTexts();
    const KeywordFilters &filters = m_workspace.filters();
    // A rank bound is limited to 1 to 250; the other two requests name no limits and keep the
    // defaults of WholeNumberRequest.
    WholeNumberRequest request;
    if (filter == QLatin1String("rank"))
        request = {.title = texts.rankUpToTitle(),
                   .text = texts.rankUpToNote(),
                   .current = filters.upToRank,
                   .least = 1,
                   .most = 250};
    else if (filter == QLatin1String("volume"))
        request = {.title = texts.volumeOwnTitle(), .text = texts.volumeOwnNote(), .current = filters.minVolume};
    else
        request = {
            .title = texts.difficultyOwnTitle(), .text = texts.difficultyOwnNote(), .current = filters.maxDifficulty};
    QPointer<FilterChipsRow> self = this;
    // The lambda captures nothing and takes all it needs as parameters. The closure is destroyed
    // at the end of this statement while the coroutine may still be waiting, so captures would be
    // gone by then, whereas parameters live in the coroutine's frame.
    [](QPointer<FilterChipsRow> row, QString which, WholeNumberRequest asked) -> QCoro::Task<void> {
        const std::optional<int> number = co_await askWholeNumber(row, std::move(asked));
        // The row may be destroyed while the dialog is open, so the guarded pointer is tested
        // before the workspace is reached through it; no number means the dialog was cancelled.
        if (!row || !number)
            co_return;
        const int value = *number;
        editKeywordFilters(row->m_workspace, [&](KeywordFilters &f) {
            if (which == QLatin1String("rank")) {
                // Bound and mode are set in one edit, so the filter does not pass through a state
                // with the new mode and the old number.
                f.upToRank = value;
                f.rank = ERankFilter::upTo;
            } else if (which == QLatin1String("volume")) {
                // A least volume of 0 is stored as no filter, so the pill goes back to its resting
                // title; 35 is stored as 35.
                f.minVolume = value == 0 ? std::nullopt : std::optional<int>(value);
            } else {
                // The same at the other end: 100 as the highest difficulty clears the filter,
                // while 70 is stored.
                f.maxDifficulty = value == 100 ? std::nullopt : std::optional<int>(value);
            }
        });
    }(self, filter, std::move(request));
}

} // namespace quorvel

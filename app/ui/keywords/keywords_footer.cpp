/*
 * Keeps the line under the table in step with the workspace and the settings: a count with pills
 * beside it, or the picked bar in their place. Workspace and settings signals lead to rebuild(),
 * except that new shown rows first go through followShownRows(), which often needs to change only
 * the count. The numbers menu writes each choice as a text value that chooseNumbers() takes apart
 * again. A changed setting goes through save(), and the pills follow when the store signals the
 * change.
 */
#include "app/ui/keywords/keywords_footer.h"

#include "app/core/settings/notice_service.h"
#include "app/core/settings/settings_store.h"
#include "app/keywords/numbers/extra_number_columns.h"
#include "app/keywords/numbers/number_results.h"
#include "app/keywords/numbers/number_source_names.h"
#include "app/keywords/table/keyword_workspace.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/keyword_sort_menu.h"
#include "app/ui/keywords/line_label.h"
#include "app/ui/keywords/page_pill.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>

namespace quorvel {

namespace {
// Marks a source id as a formula; what follows the prefix is the id that NumberLead::formula()
// gets.
const QString formulaPrefix = QStringLiteral("formula:");

QString kindName(NumberKind kind)
{
    const auto &columns = texts::currentTranslations().keywords().columns();
    return kind == NumberKind::volume ? columns.volume() : columns.difficulty();
}

MenuEntry note(const QString &text)
{
    MenuEntry entry;
    entry.text = text;
    entry.note = MenuEntry::Note::sectionTitle;
    return entry;
}

NumberLead leadOf(const NumberLeadPair &pair, NumberKind kind)
{
    return kind == NumberKind::volume ? pair.volume : pair.difficulty;
}
} // namespace

std::vector<NumberLeadChoice> storeNumberSourceChoices(const std::vector<NumberSourceChoice> &sources, EStore store,
                                                       NumberKind kind)
{
    // The built-in numbers are put in unasked, so the list is never empty and a size above 1 means
    // there is something to choose.
    std::vector<NumberLeadChoice> choices{{NumberLead::ours(), numberSourceLabel(NumberLead::ours(), sources, kind)}};
    for (const NumberSourceChoice &source : sources) {
        // The built-in entry is already in the list, and formulas wait for the second loop so that
        // they come last.
        if (source.id == QLatin1String("ours") || source.id.startsWith(formulaPrefix))
            continue;
        // A file source serves whatever the store and kind; another source needs known coverage
        // that has the store, and the kind among its own.
        const bool serves =
            source.file || (source.coverage && source.coverage->stores.count(store) && source.kinds.count(kind));
        if (!serves)
            continue;
        // Two choices for a source, first alone and then with the fallback. One serving source and
        // one fitting formula thus make 1 + 2 + 1 = 4 choices.
        for (const bool fallback : {false, true}) {
            const NumberLead lead = NumberLead::source(source.id, fallback);
            choices.push_back({lead, numberSourceLabel(lead, sources, kind)});
        }
    }
    for (const NumberSourceChoice &source : sources)
        if (source.id.startsWith(formulaPrefix) && source.kinds.count(kind)) {
            const NumberLead lead = NumberLead::formula(source.id.mid(formulaPrefix.size()));
            choices.push_back({lead, numberSourceLabel(lead, sources, kind)});
        }
    return choices;
}

QString keywordCountText(const KeywordWorkspace &workspace, bool groupingShown)
{
    const auto &texts = texts::currentTranslations();
    const auto &filters = texts.keywords().filters();
    const RowCounts &counts = workspace.counts();
    // The total must come from the same view as the rows. With 40 visible keywords, 12 shown rows
    // read as 12 of 40, while 40 shown rows give the plain count.
    const bool hiddenView = workspace.filters().showHidden;
    const qint64 total = hiddenView ? counts.hidden : counts.visible;
    const qint64 shown = qint64(workspace.shownRows().size());
    QString text;
    if (hiddenView)
        text = shown == total ? filters.hiddenCount({total}) : filters.hiddenShownOf({shown, total});
    else
        text = shown == total ? texts.common().keywordsCount({total}) : filters.shownOf({shown, total});
    if (groupingShown)
        text += QLatin1Char(' ') + filters.inPhrases({qint64(workspace.groups().size())});
    return text;
}

KeywordsFooter::KeywordsFooter(KeywordWorkspace &workspace, KeywordsFooterInputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_workspace(workspace)
    , m_inputs(std::move(inputs))
{
    setFixedHeight(lineHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *stack = new QHBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    m_line = new QWidget(this);
    m_line->setObjectName(QStringLiteral("countLine"));
    auto *row = new QHBoxLayout(m_line);
    row->setContentsMargins(4, 0, 0, 0);
    row->setSpacing(0);
    m_count = new LineLabel(
        QString(), 13, 600, [](const QWidget *w) { return paletteTextSecondary(w); }, m_line);
    m_count->setTabular(true);
    m_count->setObjectName(QStringLiteral("count"));
    // The count asks for no width of its own and takes what the pills leave, so a long text is cut
    // by LineLabel instead of widening the footer.
    m_count->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    row->addWidget(m_count, 1);
    stack->addWidget(m_line);
    m_picked = new PickedKeywordsBar(workspace, m_inputs.picked, this);
    // The bar and the line share one layout; rebuild() shows just one of them at a time.
    stack->addWidget(m_picked);
    // Only this signal takes the shorter way, which leaves the pills alone when nothing they
    // depend on has changed.
    connect(&workspace, &KeywordWorkspace::shownRowsChanged, this, &KeywordsFooter::followShownRows);
    connect(&workspace, &KeywordWorkspace::countsChanged, this, &KeywordsFooter::rebuild);
    connect(&workspace, &KeywordWorkspace::pickedRowsChanged, this, &KeywordsFooter::rebuild);
    connect(&workspace, &KeywordWorkspace::numberColumnsChanged, this, &KeywordsFooter::rebuild);
    if (m_inputs.settings)
        connect(m_inputs.settings, &SettingsStore::settingsChanged, this, &KeywordsFooter::rebuild);
    // The first call fills the count, makes the pills and chooses between line and bar, none of
    // which is done above.
    rebuild();
}

bool KeywordsFooter::showsPickedBar() const
{
    return !m_workspace.pickedRows().isEmpty();
}

QString KeywordsFooter::countText() const
{
    return m_count->text();
}

bool KeywordsFooter::groupingAvailable() const
{
    // Without a view callback the footer acts as if under the list.
    const FooterView view = m_inputs.view ? m_inputs.view() : FooterView::list;
    // Grouping is offered only while no single market is chosen.
    return !m_workspace.filters().showHidden && !m_workspace.market() &&
        (view == FooterView::list || view == FooterView::map);
}

bool KeywordsFooter::columnsAvailable() const
{
    // Number columns belong to the list and the top apps view, whereas grouping belongs to the
    // list and the map.
    const FooterView view = m_inputs.view ? m_inputs.view() : FooterView::list;
    return !m_workspace.filters().showHidden && (view == FooterView::list || view == FooterView::topApps) &&
        !m_workspace.numberColumnPicks().empty();
}

std::vector<NumberKind> KeywordsFooter::kindsWithChoice() const
{
    std::vector<NumberKind> kinds;
    if (m_workspace.filters().showHidden || !m_inputs.settings)
        return kinds;
    const EStore store = m_workspace.table().app.store;
    const NumberLeadPair leads = m_inputs.settings->current().leads.of(store);
    // A lead other than the built-in one counts as a choice even when the list has just one entry.
    // If the saved lead's source is no longer among the choices, the menu can still lead back to
    // the built-in numbers.
    for (const NumberKind kind : {NumberKind::volume, NumberKind::difficulty})
        if (storeNumberSourceChoices(m_inputs.sourceChoices, store, kind).size() > 1 ||
            leadOf(leads, kind).kind != NumberLead::Kind::ours)
            kinds.push_back(kind);
    return kinds;
}

// Builds the menu from the present state on each call: for each kind its leads and columns, then
// the modules, then the settings item. An entry's value starts with its action, and the fields
// after it are split by bars in the order chooseNumbers() reads them, so both must change
// together.
QList<MenuEntry> KeywordsFooter::numbersMenuEntries() const
{
    const auto &texts = texts::currentTranslations();
    const EStore store = m_workspace.table().app.store;
    const bool columns = columnsAvailable();
    const std::vector<NumberKind> choosing = kindsWithChoice();
    const bool columnSettings = columns || !choosing.empty();
    const std::vector<NumberModuleEntry> modules =
        m_workspace.filters().showHidden ? std::vector<NumberModuleEntry>() : m_inputs.numberModules;
    QList<MenuEntry> entries;
    if (columnSettings)
        entries << note(texts.keywords().numbers().leadsFor({storeDisplayName(store)}));
    const NumberLeadPair leads = m_inputs.settings ? m_inputs.settings->current().leads.of(store) : NumberLeadPair{};
    for (const NumberKind kind : {NumberKind::volume, NumberKind::difficulty}) {
        const bool choice = std::find(choosing.begin(), choosing.end(), kind) != choosing.end();
        std::vector<NumberColumnPick> picks;
        if (columns)
            for (const NumberColumnPick &pick : m_workspace.numberColumnPicks())
                if (pick.column.kind == kind)
                    picks.push_back(pick);
        // A kind with neither leads nor columns to offer gets no heading.
        if (!choice && picks.empty())
            continue;
        entries << note(kindName(kind));
        if (choice) {
            // The menu has no submenus: the chooser's label heads the kind's choices.
            const NumberLead current = leadOf(leads, kind);
            const QString currentLabel = numberSourceLabel(current, m_inputs.sourceChoices, kind);
            entries << note(kind == NumberKind::volume ? texts.keywords().numbers().mainVolume({currentLabel})
                                                       : texts.keywords().numbers().mainDifficulty({currentLabel}));
            for (const NumberLeadChoice &option : storeNumberSourceChoices(m_inputs.sourceChoices, store, kind)) {
                MenuEntry entry;
                entry.text = option.label;
                // The lead's text stands last because chooseNumbers() joins everything after the
                // kind, so a bar inside it does no harm.
                entry.value = QStringLiteral("lead|%1|%2").arg(enumName(kind), numberLeadText(option.lead));
                entry.tick = option.lead == current;
                entries << entry;
            }
        }
        for (const NumberColumnPick &pick : picks) {
            MenuEntry entry;
            entry.text = pick.column.sourceId == QLatin1String("ours")
                ? (kind == NumberKind::volume ? texts.numbers().builtInVolume() : texts.numbers().builtInDifficulty())
                : pick.column.sourceName;
            // The third field is the state to set, not the present one: a shown column carries 0,
            // so choosing it hides it. The source id comes last, again because it may hold bars.
            entry.value =
                QStringLiteral("column|%1|%2|%3")
                    .arg(enumName(kind), pick.shown ? QStringLiteral("0") : QStringLiteral("1"), pick.column.sourceId);
            entry.tick = pick.shown;
            entries << entry;
        }
    }
    if (!modules.empty()) {
        MenuEntry title = note(texts.keywords().filters().modules());
        // The divider parts the modules from the number settings and is left out when the modules
        // open the menu.
        title.dividerBefore = columnSettings;
        entries << title;
        // Gathers the source ids that have a number in the rows shown now. One such row is enough
        // to change a formula's redo text, and rows filtered out don't count.
        QSet<QString> asked;
        for (const KeywordRow &row : m_workspace.shownRows())
            for (const auto &[id, number] : row.numbersBySource)
                asked.insert(id);
        // Asking a module queues a numbers task; without the queue the items say so.
        const bool canAsk = bool(m_inputs.askModule);
        const QString missing = canAsk ? QString() : texts.keywords().numbers().tasksLater();
        for (const NumberModuleEntry &module : modules) {
            MenuEntry ask;
            ask.text = module.formula ? texts.keywords().filters().workOutModule({module.name})
                                      : texts.keywords().filters().askModule({module.name});
            ask.value = QStringLiteral("module|") + module.id;
            ask.enabled = canAsk;
            ask.hint = missing;
            entries << ask;
            // Only a formula gets a second entry, whose redo action asks for the work to be done
            // again.
            if (module.formula) {
                MenuEntry redo;
                redo.text = asked.contains(module.id)
                    ? texts.keywords().filters().recountNew({module.name, module.version})
                    : texts.keywords().filters().recount({module.name});
                redo.value = QStringLiteral("redo|") + module.id;
                redo.enabled = canAsk;
                redo.hint = missing;
                entries << redo;
            }
        }
    }
    // This entry is added whatever the state, so the menu is never empty.
    MenuEntry settings;
    settings.text = texts.keywords().numbers().settings();
    settings.value = QStringLiteral("settings");
    settings.icon = AppIcon::adjustments;
    settings.dividerBefore = true;
    entries << settings;
    return entries;
}

// Takes a snapshot of what rebuild() bases the pills on. A new condition there needs its field
// here too, or followShownRows() would see no change and leave old pills standing.
KeywordsFooter::Pieces KeywordsFooter::piecesNow() const
{
    Pieces pieces;
    pieces.picked = showsPickedBar();
    pieces.grouping = groupingAvailable();
    pieces.merged = m_workspace.mapMergeMarkets();
    pieces.columnSettings = columnsAvailable() || !kindsWithChoice().empty();
    pieces.modules = !m_workspace.filters().showHidden && !m_inputs.numberModules.empty();
    pieces.showHidden = m_workspace.filters().showHidden;
    pieces.view = m_inputs.view ? m_inputs.view() : FooterView::list;
    return pieces;
}

void KeywordsFooter::followShownRows()
{
    const Pieces pieces = piecesNow();
    // Differs also while nothing has been built, since an empty optional equals no snapshot.
    if (m_built != pieces) {
        rebuild();
        return;
    }
    // The snapshot is still true here, so its fields give the same grouping answer that rebuild()
    // would work out.
    m_count->setText(keywordCountText(m_workspace, pieces.grouping && pieces.merged));
}

void KeywordsFooter::rebuild()
{
    // Recorded before the pills are made, so that the next change of rows is compared with this
    // build.
    m_built = piecesNow();
    const bool picked = showsPickedBar();
    m_picked->setVisible(picked);
    m_line->setVisible(!picked);
    const bool grouping = groupingAvailable();
    m_count->setText(keywordCountText(m_workspace, grouping && m_workspace.mapMergeMarkets()));
    auto *row = static_cast<QHBoxLayout *>(m_line->layout());
    // These two are made anew each time. They are hidden at once but deleted later, because a
    // rebuild may come from a pill's own click and the pill must outlive that call.
    for (QWidget *old : {static_cast<QWidget *>(m_grouping), static_cast<QWidget *>(m_sort)})
        if (old) {
            row->removeWidget(old);
            old->hide();
            old->deleteLater();
        }
    m_grouping = nullptr;
    m_sort = nullptr;
    // The numbers pill stays (a menu open over it keeps its owner); it is put back in place.
    if (m_numbers)
        row->removeWidget(m_numbers);
    // Item 0 is the count and stays. With the pills taken out, the rest are spacings, which would
    // otherwise pile up with each rebuild.
    while (row->count() > 1)
        delete row->takeAt(1);
    const auto &texts = texts::currentTranslations().keywords().toolbar();
    if (grouping) {
        PagePillLook look;
        look.icon = AppIcon::fold;
        look.expandMark = false;
        look.selected = m_workspace.mapMergeMarkets();
        look.hint = look.selected ? texts.foldedOnHint() : texts.foldedOffHint();
        // The toggle reads the merge state when clicked, not when built, so it turns round
        // whatever holds then.
        KeywordWorkspace *workspace = &m_workspace;
        m_grouping = new PagePill(
            texts.folded(), look, [workspace] { workspace->setMapMergeMarkets(!workspace->mapMergeMarkets()); },
            m_line);
        m_grouping->setObjectName(QStringLiteral("grouping"));
        row->addWidget(m_grouping);
        row->addSpacing(6);
    }
    const bool columnSettings = columnsAvailable() || !kindsWithChoice().empty();
    const bool modules = !m_workspace.filters().showHidden && !m_inputs.numberModules.empty();
    if (columnSettings || modules) {
        PagePillLook look;
        // With modules alone, the same pill turns into a modules button with its own icon and
        // label.
        look.icon = columnSettings ? AppIcon::columns : AppIcon::puzzle;
        look.hint = texts.numbersHint();
        const QString label =
            columnSettings ? texts.numbers() : texts::currentTranslations().keywords().filters().modules();
        if (m_numbers) {
            m_numbers->setLabelAndLook(label, look);
        } else {
            // The entries come from a callback rather than a fixed list, so the pill can be kept
            // while the menu's content changes.
            m_numbers = new PagePill(
                label, look, [this] { return numbersMenuEntries(); },
                [this](const QVariant &value) { chooseNumbers(value); }, {}, m_line);
            m_numbers->setObjectName(QStringLiteral("numbers"));
        }
        // Taken out of the row above, the kept pill goes back in here, after the grouping toggle
        // and before the sort button.
        row->addWidget(m_numbers);
        m_numbers->show();
        row->addSpacing(6);
    } else if (m_numbers) {
        m_numbers->hide();
        m_numbers->deleteLater();
        m_numbers = nullptr;
    }
    const FooterView view = m_inputs.view ? m_inputs.view() : FooterView::list;
    // The map has no sort button, and neither has the view of hidden keywords.
    if (!m_workspace.filters().showHidden && view != FooterView::map) {
        m_sort = new KeywordSortMenu(m_workspace, m_inputs.facts, m_line);
        m_sort->setObjectName(QStringLiteral("sort"));
        row->addWidget(m_sort);
    }
    // Last step of a column toggle: chooseNumbers() sets the flag, the saved settings bring a
    // rebuild, and the menu opens again here. The flag is cleared first, so one toggle opens it
    // once.
    if (m_reopenNumbers && m_numbers) {
        m_reopenNumbers = false;
        QPointer<PagePill> pill = m_numbers;
        // The layout is settled now so that the pill has its final place when clicked. The click
        // itself waits for the event loop, and the timer is dropped if the pill is deleted before
        // that.
        row->activate();
        QTimer::singleShot(0, pill, [pill] {
            if (pill)
                pill->click();
        });
    }
}

void KeywordsFooter::chooseNumbers(const QVariant &value)
{
    const QStringList parts = value.toString().split(QLatin1Char('|'));
    if (parts.value(0) == QLatin1String("settings")) {
        if (m_inputs.openNumberSettings)
            m_inputs.openNumberSettings();
        return;
    }
    // A module id may itself hold bars, so all parts after the action are joined again: module|a|b
    // gives the id a|b.
    if ((parts.value(0) == QLatin1String("module") || parts.value(0) == QLatin1String("redo")) && parts.size() >= 2) {
        if (m_inputs.askModule)
            m_inputs.askModule(parts.mid(1).join(QLatin1Char('|')), parts.value(0) == QLatin1String("redo"));
        return;
    }
    // What remains are changes of settings, which need a store and at least an action, a kind and
    // one more field.
    if (!m_inputs.settings || parts.size() < 3)
        return;
    const std::optional<NumberKind> kind = tryEnumFromName<NumberKind>(parts.value(1));
    if (!kind)
        return;
    // A copy is changed and saved whole; the current settings stay as they are until the store has
    // taken it.
    AppSettings next = m_inputs.settings->current();
    if (parts.value(0) == QLatin1String("lead")) {
        const std::optional<NumberLead> lead = numberLeadFromText(parts.mid(2).join(QLatin1Char('|')));
        if (!lead)
            return;
        const EStore store = m_workspace.table().app.store;
        // Starts from the store's present pair, so choosing a lead for volume keeps the one for
        // difficulty, and the other way round.
        NumberLeadPair pair = next.leads.of(store);
        (*kind == NumberKind::volume ? pair.volume : pair.difficulty) = *lead;
        next.leads.byStore[store] = pair;
    } else if (parts.value(0) == QLatin1String("column") && parts.size() >= 4) {
        // For column|kind|0|a|b the source id is a|b, and the 0 before it hides the column.
        const QString sourceId = parts.mid(3).join(QLatin1Char('|'));
        next.numbersShown = withNumberColumnShown(next.numbersShown, sourceId, *kind, parts.value(2) == "1");
        // Set before saving, because the rebuild that uses it comes from the store's change
        // signal. Choosing a lead doesn't set it, so the menu stays closed then.
        m_reopenNumbers = true;
    } else {
        return;
    }
    save(std::move(next));
}

// The caller doesn't await the returned task, so a failed save has to be caught and told here.
QCoro::Task<void> KeywordsFooter::save(AppSettings next)
{
    // The footer may be deleted while the save is awaited. The guarded pointer shows that, and the
    // two services are copied to locals so that no member is read afterwards.
    QPointer<KeywordsFooter> self = this;
    NoticeService *notices = m_inputs.facts.notices;
    SettingsStore *settings = m_inputs.settings;
    try {
        co_await settings->saveSettings(std::move(next));
    } catch (const std::exception &error) {
        if (notices)
            notices->showErrorNotice(QString::fromUtf8(error.what()));
        // After a failed save, a flag left standing would open the menu at some later, unrelated
        // rebuild.
        if (self)
            self->m_reopenNumbers = false;
    }
}

} // namespace quorvel

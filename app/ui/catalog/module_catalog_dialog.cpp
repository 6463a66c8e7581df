/*
 * Runs the catalog dialog: a search fills the list, a chosen row reads its card, and the card's
 * action leads through download, review, confirmation and install. The work runs in coroutines on
 * the widget, which check m_alive after a wait and, where newer work may have replaced them, their
 * request number or installer. Search pages and cards share m_requestNumber, so one displaces the
 * other; identity reads and downloads have their own numbers. showEntries, showCard and
 * showInstall rebuild the view from members, so a change sets the members first and then calls
 * them.
 */
#include "app/ui/catalog/module_catalog_dialog.h"

#include "app/ai/actions/module_lookups.h"
#include "app/core/controllers/settings_controller.h"
#include "app/core/settings/notice_service.h"
#include "app/core/util/operation_error.h"
#include "app/sources/catalog/catalog_errors.h"
#include "app/sources/catalog/module_entry.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/catalog/module_catalog_actions.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/dropdown_pill.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/core/value_builder.h"
#include "app/ui/glass/text_field.h"
#include "app/ui/core/wrapped_label.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// File lines the card lists before the rest is given as a count.
constexpr int shownFiles = 8;

QString storeWord(EStore store)
{
    return storeDisplayName(store);
}

QString kindWord(CatalogKindFilter kind, const texts::Translations &texts)
{
    const auto &kinds = texts.catalog().kinds();
    switch (kind) {
    case CatalogKindFilter::results:
        return kinds.results();
    case CatalogKindFilter::numbers:
        return kinds.numbers();
    case CatalogKindFilter::formula:
        return kinds.formula();
    case CatalogKindFilter::ideas:
        return kinds.ideas();
    }
    return {};
}

// Translates the kind of a review finding. A kind that is not in the table gets the general word,
// so a finding with an unexpected kind is still shown.
QString findingWord(const QString &kind, const texts::Translations &texts)
{
    const auto &findings = texts.catalog().findings();
    const std::map<QString, QString> words{
        {QStringLiteral("network"), findings.network()},   {QStringLiteral("files"), findings.files()},
        {QStringLiteral("programs"), findings.programs()}, {QStringLiteral("keys"), findings.keys()},
        {QStringLiteral("download"), findings.download()}, {QStringLiteral("obfuscated"), findings.obfuscated()},
        {QStringLiteral("binary"), findings.binary()},     {QStringLiteral("install"), findings.install()},
    };
    const auto found = words.find(kind);
    return found == words.end() ? findings.other() : found->second;
}

QString sizeWord(qint64 bytes, const texts::Translations &texts)
{
    const auto &catalog = texts.catalog();
    if (bytes < 1024)
        return catalog.bytes({.size = QString::number(bytes)});
    // Kilobytes are rounded to the nearest whole: 1536 bytes give (1536 + 512) / 1024 = 2.
    // Megabytes keep one decimal, so 1572864 bytes give 1.5.
    if (bytes < 1024 * 1024)
        return catalog.kilobytes({.size = QString::number((bytes + 512) / 1024)});
    return catalog.megabytes({.size = QString::number(double(bytes) / (1024 * 1024), 'f', 1)});
}

// An invalid moment gives an empty string. The time is made local before the date is taken, since
// near midnight the two can fall on different days.
QString dateWord(const QDateTime &moment)
{
    return moment.isValid() ? QLocale().toString(moment.toLocalTime().date(), QLocale::ShortFormat) : QString();
}

// A release is named by its tag alone. Anything else gets the first seven characters of its commit
// too, since a tag text alone would not tell two such versions apart.
QString versionWord(const CatalogVersion &version)
{
    return version.release ? version.tag : version.tag + QStringLiteral(" @ ") + version.commit.left(7);
}

} // namespace

// Builds the widgets and takes a first copy of the settings, but starts no request; the first
// search waits for showEvent. The filters' callbacks change a copy of m_filters and pass it to
// setFilters, so labels and list are updated in one place.
ModuleCatalogBody::ModuleCatalogBody(std::shared_ptr<ModuleCatalogActions> actions, ModuleCatalogHooks hooks,
                                     const texts::Translations &texts, QWidget *parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
    , m_hooks(std::move(hooks))
    , m_texts(texts)
    , m_settings(m_actions->settings.settings().value())
{
    const auto &catalog = texts.catalog();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    auto *searchRow = new QHBoxLayout;
    searchRow->setSpacing(8);
    m_field = new TextField(this);
    m_field->setObjectName(QStringLiteral("catalogSearch"));
    m_field->setPlaceholderText(catalog.searchHint());
    connect(m_field, &QLineEdit::returnPressed, this, &ModuleCatalogBody::search);
    m_searchButton = new PillButton(
        catalog.search(), [this] { search(); },
        PillButtonOptions{.selected = false, .filled = true, .padding = {12, 6, 12, 6}, .hint = {}});
    m_searchButton->setObjectName(QStringLiteral("catalogSearchButton"));
    searchRow->addWidget(m_field, 1);
    searchRow->addWidget(m_searchButton);
    layout->addLayout(searchRow);

    auto *filterRow = m_filterRow = new QHBoxLayout;
    filterRow->setSpacing(8);
    QList<MenuEntry> stores{MenuEntry{.text = catalog.anyStore(), .value = QString()}};
    for (EStore store : {EStore::appStore, EStore::googlePlay, EStore::ruStore})
        stores.append(MenuEntry{.text = storeWord(store), .value = enumName(store)});
    m_storeFilter = new DropdownPill(catalog.anyStore(), QString(), stores, [this](const QVariant &value) {
        CatalogFilters next = m_filters;
        // The empty string is the menu value for any store and becomes an unset filter.
        next.store =
            value.toString().isEmpty() ? std::nullopt : std::optional<EStore>(enumFromName<EStore>(value.toString()));
        setFilters(next);
    });
    m_storeFilter->setObjectName(QStringLiteral("catalogStoreFilter"));
    // Any kind is -1 because 0 is already the value of CatalogKindFilter::results.
    QList<MenuEntry> kinds{MenuEntry{.text = catalog.anyKind(), .value = -1}};
    for (CatalogKindFilter kind :
         {CatalogKindFilter::results, CatalogKindFilter::numbers, CatalogKindFilter::formula, CatalogKindFilter::ideas})
        kinds.append(MenuEntry{.text = kindWord(kind, texts), .value = int(kind)});
    m_kindFilter = new DropdownPill(catalog.anyKind(), -1, kinds, [this](const QVariant &value) {
        CatalogFilters next = m_filters;
        next.kind =
            value.toInt() < 0 ? std::nullopt : std::optional<CatalogKindFilter>(CatalogKindFilter(value.toInt()));
        setFilters(next);
    });
    m_kindFilter->setObjectName(QStringLiteral("catalogKindFilter"));
    m_languageFilter = nullptr;
    filterRow->addWidget(m_storeFilter);
    filterRow->addWidget(m_kindFilter);
    filterRow->addStretch(1);
    layout->addLayout(filterRow);
    // Called after both other pills and the stretch are in the row, because it inserts the
    // language pill at index 2, between them and the stretch.
    fillLanguageFilter();

    auto *note = new WrappedLabel(11, 400, PaletteRole::textSecondary, 1.35, this);
    note->setRichText(catalog.listNote().toHtmlEscaped());
    note->setObjectName(QStringLiteral("catalogListNote"));
    layout->addWidget(note);
    m_status = new WrappedLabel(12, 500, PaletteRole::scoreLow, 1.35, this);
    m_status->setObjectName(QStringLiteral("catalogStatus"));
    m_status->hide();
    layout->addWidget(m_status);

    auto *split = new QHBoxLayout;
    split->setSpacing(0);
    m_list = new CatalogList({catalog.trustedMark(), catalog.installedMark(), catalog.updateMark()}, this);
    m_list->setObjectName(QStringLiteral("catalogList"));
    m_list->setFixedWidth(340);
    connect(m_list, &CatalogList::currentChanged, this, &ModuleCatalogBody::chooseRow);
    // Loads the next page when the bar reaches its end. A value of 0 is left out because a list
    // that fits has 0 as its maximum as well. m_busy keeps a second page from starting while one
    // is on its way, and a failed page clears m_more, so scrolling does not repeat it.
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // The end of the list reached: the next page, when there is one.
        if (m_more && !m_busy && value == m_list->verticalScrollBar()->maximum() && value > 0) {
            setBusy(true);
            if (m_requestNumber)
                m_actions->client.abortRequests(m_requestNumber);
            m_requestNumber = int(m_actions->client.newRequestNumber());
            // Uses the text of the last search, not the field's: the user may have typed something
            // else since, and page 2 has to continue the same query.
            runSearch(m_searchedText, m_page + 1, m_requestNumber);
        }
    });
    split->addWidget(m_list);
    auto *right = new QVBoxLayout;
    right->setSpacing(10);
    m_card = new CatalogCardView({catalog.onGitHub(), catalog.picture()}, m_hooks.openUrl, this);
    m_card->setObjectName(QStringLiteral("catalogCard"));
    m_card->hide();
    connect(m_card, &CatalogCardView::actionAsked, this, &ModuleCatalogBody::actOnCard);
    m_panel = new CatalogInstallPanel(
        {catalog.trust(), catalog.aiSettings(), catalog.retry(), catalog.toSettings(), catalog.dontInstall()}, this);
    m_panel->setObjectName(QStringLiteral("catalogInstall"));
    connect(m_panel, &CatalogInstallPanel::confirmAsked, this, [this] { confirmInstall(); });
    connect(m_panel, &CatalogInstallPanel::trustAsked, this, [this] { trustAndInstall(); });
    // A retry does not carry the user's trust: if the review passes, the panel asks for the
    // confirmation again.
    connect(m_panel, &CatalogInstallPanel::retryAsked, this, [this] { startInstall(false); });
    connect(m_panel, &CatalogInstallPanel::declineAsked, this, &ModuleCatalogBody::declineInstall);
    connect(m_panel, &CatalogInstallPanel::settingsAsked, this, [this] {
        // The hook closes the dialog, and this body with it: what it needs is copied first.
        const auto open = m_hooks.openModuleSettings;
        const QString id = installedModuleId();
        if (open && !id.isEmpty())
            open(id);
    });
    connect(m_panel, &CatalogInstallPanel::aiSettingsAsked, this, [this] {
        if (m_hooks.openAiSettings)
            m_hooks.openAiSettings();
    });
    auto *cardMargin = new QVBoxLayout;
    cardMargin->setContentsMargins(16, 0, 0, 0);
    cardMargin->addWidget(m_panel);
    right->addWidget(m_card, 1);
    right->addLayout(cardMargin);
    right->addStretch(0); // the room the card leaves while an install shows its steps
    m_rightColumn = right;
    split->addLayout(right, 1);
    layout->addLayout(split, 1);
    setMinimumHeight(520);
}

// Waiting coroutines share m_alive and find it false when they resume, so they return before
// touching the destroyed widget. The flag is lowered before abort(), which may itself wake some of
// them.
ModuleCatalogBody::~ModuleCatalogBody()
{
    *m_alive = false;
    abort();
}

// A widget can be shown many times, so m_started limits the automatic search to the first. With an
// empty field this searches for the empty text.
void ModuleCatalogBody::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Opened without a chosen repository: the candidates for the field's text.
    if (!m_started) {
        m_started = true;
        search();
    }
}

// Stops the list, card and download requests, then the installer. An installer in the middle of
// unpack, review or install cannot be deleted under its own running step, so it is released from
// this body and deletes itself later.
void ModuleCatalogBody::abort()
{
    if (m_requestNumber)
        m_actions->client.abortRequests(m_requestNumber);
    if (m_installNumber)
        m_actions->client.abortRequests(m_installNumber);
    if (!m_installer)
        return;
    m_installer->cancel();
    // Read after cancel(), because the cancel may already have moved the phase on, and then the
    // installer can stay where it is.
    const InstallPhase phase = m_installer->phase();
    if (phase == InstallPhase::unpack || phase == InstallPhase::review || phase == InstallPhase::install) {
        // A step still runs on the installer: it goes once the step has seen the stop.
        ModuleInstaller *running = m_installer.release();
        // Without this the installer would still be a child of the body and be deleted with it.
        running->setParent(nullptr);
        // The installer is also the context of the connection, so it works after the body is gone.
        // The first phase outside the three running ones triggers the deletion, through
        // deleteLater because the installer is still emitting at that moment.
        connect(running, &ModuleInstaller::phaseChanged, running, [running](InstallPhase next) {
            if (next != InstallPhase::unpack && next != InstallPhase::review && next != InstallPhase::install)
                running->deleteLater();
        });
    }
}

std::optional<InstallPhase> ModuleCatalogBody::installPhase() const
{
    if (!m_installer)
        return std::nullopt;
    return m_installer->phase();
}

// Called on each build of the settings watcher, so equal settings return early. Otherwise the
// stored entries are made again from their repositories, since what they say can depend on the
// settings, and then the list and the card follow. This is also how a finished install gets from
// its waiting line to the done step: showCard asks knowsInstalledModule again.
void ModuleCatalogBody::applySettings(const AppSettings &settings)
{
    if (settings == m_settings)
        return;
    m_settings = settings;
    for (const QString &key : m_keys)
        if (std::optional<ModuleEntry> entry = m_actions->store.entry(key))
            m_actions->store.putEntry(entryOfRepo(entry->repo, settings, entry));
    showEntries();
    showCard();
}

// Narrows what has already been found and sends no request. The pills' labels are set here rather
// than in their callbacks, so a filter set from code shows as well.
void ModuleCatalogBody::setFilters(const CatalogFilters &filters)
{
    m_filters = filters;
    const auto &catalog = m_texts.catalog();
    m_storeFilter->setLabel(filters.store ? storeWord(*filters.store) : catalog.anyStore());
    m_kindFilter->setLabel(filters.kind ? kindWord(*filters.kind, m_texts) : catalog.anyKind());
    if (m_languageFilter)
        m_languageFilter->setLabel(filters.language.isEmpty() ? catalog.anyLanguage() : filters.language);
    showEntries();
}

// Replaces the whole pill, because its menu is given at construction. The languages come from all
// found entries, not just the shown ones; otherwise choosing one language would remove the others
// from the menu. The chosen language stays as the label even when the new results do not contain
// it.
void ModuleCatalogBody::fillLanguageFilter()
{
    const auto &catalog = m_texts.catalog();
    std::vector<ModuleEntry> entries;
    for (const QString &key : m_keys)
        if (std::optional<ModuleEntry> entry = m_actions->store.entry(key))
            entries.push_back(*entry);
    QList<MenuEntry> languages{MenuEntry{.text = catalog.anyLanguage(), .value = QString()}};
    for (const QString &language : languagesOf(entries))
        languages.append(MenuEntry{.text = language, .value = language});
    auto *fresh = new DropdownPill(m_filters.language.isEmpty() ? catalog.anyLanguage() : m_filters.language,
                                   m_filters.language, languages, [this](const QVariant &value) {
                                       CatalogFilters next = m_filters;
                                       next.language = value.toString();
                                       setFilters(next);
                                   });
    fresh->setObjectName(QStringLiteral("catalogLanguageFilter"));
    if (m_languageFilter) {
        // The row hands back the old pill's item, which is ours to free.
        delete m_filterRow->replaceWidget(m_languageFilter, fresh);
        m_languageFilter->deleteLater();
    } else {
        m_filterRow->insertWidget(2, fresh);
    }
    m_languageFilter = fresh;
}

// Takes a new request number and drops whatever list or card request was running. Enter in the
// field leads here even while the button is disabled, so a second search replaces the first.
void ModuleCatalogBody::search()
{
    if (m_requestNumber)
        m_actions->client.abortRequests(m_requestNumber);
    m_requestNumber = int(m_actions->client.newRequestNumber());
    m_searchedText = m_field->text().trimmed();
    ++m_searches;
    setBusy(true);
    runSearch(m_searchedText, 1, m_requestNumber);
}

// Fetches one page and merges it into m_keys. The coroutine keeps its own hold on m_alive and
// m_actions, since the body may be destroyed during the wait.
QCoro::Task<void> ModuleCatalogBody::runSearch(QString text, int page, int number)
{
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<ModuleCatalogActions> actions = m_actions;
    QString failure;
    std::optional<CatalogSearchUseCase::Result> result;
    try {
        result = co_await actions->search(text, page, CatalogRequestNumber(number));
    } catch (const CatalogAborted &) {
        // Leaves m_busy as it is: whoever aborted the request has taken over that state. search()
        // and the scroll handler set it for their own request, and chooseRow clears it.
        co_return;
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    // A reply that was already on its way can arrive after a newer request took the number; it
    // must not mix into the newer result.
    if (!*alive || number != m_requestNumber)
        co_return;
    if (result) {
        // Page 1 replaces the list and later pages add to it.
        if (page == 1) {
            m_keys.clear();
            m_trustedFailures = result->trustedFailures;
        }
        for (const QString &key : result->keys)
            if (std::find(m_keys.begin(), m_keys.end(), key) == m_keys.end())
                m_keys.push_back(key);
        m_page = result->page;
        m_more = result->more;
        m_searchError.clear();
    } else {
        // A failed first page empties the list, so old rows do not pass for results of the new
        // text. When a later page fails the rows stay, and the error appears above them.
        if (page == 1)
            m_keys.clear();
        m_more = false;
        m_searchError = m_texts.catalog().searchFailed({.error = failure});
    }
    // Has to come before showEntries, which says that nothing was found only when no search is
    // running.
    setBusy(false);
    fillLanguageFilter();
    showEntries();
    emit searched();
    // Starts without being awaited: the list is usable at once, and each entry's marks and kinds
    // follow as they are read.
    if (result)
        readIdentities(result->keys);
}

// Reads the entries of one found page so that the store and kind filters can judge them. Each page
// that arrives starts this anew and ends the reading of the page before it.
QCoro::Task<void> ModuleCatalogBody::readIdentities(std::vector<QString> keys)
{
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<ModuleCatalogActions> actions = m_actions;
    // A number of their own: opening a card does not stop them, a new search does.
    if (m_identityNumber)
        actions->client.abortRequests(m_identityNumber);
    const int number = int(actions->client.newRequestNumber());
    m_identityNumber = number;
    // The page's entries, one after the other: a few requests each, and GitHub's hourly
    // allowance is small without a token, so the reads leave a reserve of it for the
    // cards and the install. An entry not read stays in the list whatever the filters.
    if (keys.size() > maxIdentityReads)
        keys.resize(maxIdentityReads);
    for (const QString &key : keys) {
        // The allowance may be unknown, and then reading goes on. It is looked up before each
        // entry because other requests use it up too. Stopping here, like an abort, skips
        // identitiesRead, which tells of a loop that ran to its end.
        const std::optional<int> remaining = actions->client.transport().rateLimit().remaining;
        if (remaining && *remaining < identityReserve)
            co_return;
        try {
            co_await actions->identity(key, CatalogRequestNumber(number));
        } catch (const CatalogAborted &) {
            co_return;
        } catch (const std::exception &) {
            // This entry stays unread; the others may still read.
        }
        if (!*alive || number != m_identityNumber)
            co_return;
        // Shown after each entry rather than at the end, so with a filter set the list shrinks
        // step by step as entries turn out not to match.
        showEntries();
    }
    emit identitiesRead();
}

// Besides the button, m_busy holds back the next page in the scroll handler and the "nothing
// found" text in showEntries.
void ModuleCatalogBody::setBusy(bool busy)
{
    m_busy = busy;
    m_searchButton->setEnabled(!busy);
}

// Rebuilds the rows from the store under the current filters, settings and commits. m_shown and
// the list's rows are filled together, so a row number is an index into both; chooseRow and
// chosenEntry depend on that. Keys the store no longer has are passed over.
void ModuleCatalogBody::showEntries()
{
    const auto &catalog = m_texts.catalog();
    std::vector<ModuleEntry> all;
    for (const QString &key : m_keys)
        if (std::optional<ModuleEntry> entry = m_actions->store.entry(key))
            all.push_back(*entry);
    m_shown.clear();
    std::vector<CatalogListRow> rows;
    for (const ModuleEntry &entry : all)
        if (entryPasses(entry, m_filters)) {
            m_shown.push_back(entry);
            rows.push_back(catalogRowOf(entry, m_settings, m_latestCommits));
        }
    // The scroll position is put back after the refill, within the new range, because this runs
    // after every identity read while the user may be scrolling.
    const int scroll = m_list->verticalScrollBar()->value();
    QSignalBlocker quiet(m_list);
    m_list->setRows(std::move(rows));
    m_list->verticalScrollBar()->setValue(scroll);
    QStringList status;
    if (!m_searchError.isEmpty())
        status.append(m_searchError);
    status.append(m_trustedFailures);
    // Tells an empty search from one whose results are all filtered out. Before the first search,
    // during one and after a failed one neither text is shown.
    if (m_searchError.isEmpty() && !m_busy && m_searches > 0) {
        if (all.empty())
            status.append(catalog.nothingFound());
        else if (m_shown.empty())
            status.append(catalog.nothingFiltered());
    }
    // Escaped first and given its line breaks afterwards: the errors may contain markup
    // characters, and in the other order the breaks would be escaped as well.
    m_status->setRichText(status.join(QLatin1Char('\n')).toHtmlEscaped().replace(QLatin1Char('\n'), "<br>"));
    m_status->setVisible(!status.isEmpty());
}

std::optional<ModuleEntry> ModuleCatalogBody::chosenEntry() const
{
    const int row = m_list->current();
    if (row < 0 || row >= int(m_shown.size()))
        return std::nullopt;
    return m_shown[row];
}

// Opens the card of a row: the name and repository show at once, the rest when readCard is done.
// It takes over m_requestNumber, so a search page still loading is dropped.
void ModuleCatalogBody::chooseRow(int row)
{
    if (row < 0 || row >= int(m_shown.size()))
        return;
    // A copy, because m_shown is rebuilt by showEntries and a reference into it would not last.
    const ModuleEntry entry = m_shown[row];
    // Compared by repository number, so choosing the repository whose card is already open does
    // not read it again.
    if (m_cardRead && m_cardRead->repo.id == entry.repo.id)
        return;
    if (m_requestNumber)
        m_actions->client.abortRequests(m_requestNumber);
    m_requestNumber = int(m_actions->client.newRequestNumber());
    m_cardRead.reset();
    m_cardError.clear();
    m_cardLoading = true;
    m_card->show();
    CatalogCardShown loading;
    loading.name = moduleEntryName(entry);
    loading.repository = entry.repo.fullName;
    loading.loading = true;
    m_card->setCard(loading, entry.repo.page);
    // The aborted runSearch returns without clearing the flag. Left set, it would keep the search
    // button disabled and the next page blocked.
    if (m_busy)
        setBusy(false); // the search's next page gave way to the card
    readCard(entry, m_requestNumber);
}

// Takes the entry by value, since the list it came from can be rebuilt during the wait.
QCoro::Task<void> ModuleCatalogBody::readCard(ModuleEntry entry, int number)
{
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<ModuleCatalogActions> actions = m_actions;
    std::optional<CatalogCard> card;
    QString failure;
    try {
        card = co_await actions->card(entry.repo, CatalogRequestNumber(number));
    } catch (const CatalogAborted &) {
        co_return;
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    // Another row or a new search may have taken the number meanwhile, and then this card is no
    // longer the one to show.
    if (!*alive || number != m_requestNumber)
        co_return;
    m_cardLoading = false;
    if (card) {
        m_cardRead = std::move(card);
        if (m_cardRead->version)
            m_latestCommits[m_cardRead->repo.id] = m_cardRead->version->commit;
        showEntries();
    } else {
        // A failed read still makes a card, from the repository and kind already known, so
        // cardShownOf can show the error under the right name. It has no version, and startInstall
        // does nothing for it.
        CatalogCard failed;
        failed.repo = entry.repo;
        failed.kind = entry.kind;
        m_cardRead = failed;
        m_cardError = failure;
    }
    showCard();
    emit cardShown();
}

// Turns the card that was read into texts. What the card read goes over the stored entry, as it is
// the later reading.
CatalogCardShown ModuleCatalogBody::cardShownOf(const CatalogCard &card) const
{
    const auto &catalog = m_texts.catalog();
    std::optional<ModuleEntry> stored = m_actions->store.entry(catalogEntryKey(card.repo));
    ModuleEntry entry = entryOfRepo(card.repo, m_settings, stored);
    entry.kind = card.kind;
    entry.manifest = card.manifest;
    entry.formula = card.formula;
    CatalogCardShown shown;
    shown.name = moduleEntryName(entry);
    shown.repository = card.repo.fullName;
    QStringList facts;
    if (card.version)
        facts.append(catalog.version({.version = versionWord(*card.version)}));
    facts.append(card.repo.license.isEmpty() ? catalog.noLicense() : card.repo.license);
    if (card.repo.pushedAt.isValid())
        facts.append(catalog.pushed({.date = dateWord(card.repo.pushedAt)}));
    if (entry.manifest && entry.manifest->spends)
        facts.append(catalog.paid());
    shown.facts = facts.join(QStringLiteral(" \u00b7 "));
    if (!card.files.empty()) {
        shown.filesHeading =
            catalog.filesTitle() + QStringLiteral(" \u00b7 ") + catalog.filesCount({.count = int(card.files.size())});
        for (int i = 0; i < int(card.files.size()) && i < shownFiles; ++i) {
            const CatalogFile &file = card.files[i];
            shown.files.append(file.folder ? file.path + QLatin1Char('/')
                                           : file.path + QStringLiteral("  ") + sizeWord(file.size, m_texts));
        }
        // With 11 files, eight are listed and the line below counts the other three.
        if (int(card.files.size()) > shownFiles)
            shown.moreFiles = catalog.moreFiles({.count = int(card.files.size()) - shownFiles});
    }
    // The first case that applies gives the note, so the order matters: a read error comes first,
    // since a failed card also has no version and would otherwise be called not installable. Only
    // the formula case and the last one offer an action.
    if (!m_cardError.isEmpty()) {
        shown.note = m_cardError;
        shown.noteIsProblem = true;
    } else if (card.manifestError) {
        shown.note = *card.manifestError;
        shown.noteIsProblem = true;
    } else if (card.kind == CatalogEntryKind::notModule) {
        shown.note = catalog.notModule();
        shown.noteIsProblem = true;
    } else if (card.kind == CatalogEntryKind::formula) {
        shown.note = catalog.formulaNote();
        shown.action = m_formulaAdded ? QString() : catalog.addFormula();
    } else if (!card.version) {
        shown.note = catalog.notInstallable();
        shown.noteIsProblem = true;
    } else {
        const std::optional<InstalledModule> installed = installedModuleOfRepo(m_settings, card.repo.id);
        // The same commit as the installed copy means there is nothing to do, so the action stays
        // empty.
        if (installed && installed->origin && installed->origin->commit == card.version->commit) {
            shown.note = catalog.upToDate({.version = versionWord(*card.version)});
        } else {
            // The note names what guards the module, which depends on how it runs: its own case
            // for dava, the address for an mcp module reached by one, and the program note for the
            // rest. Without a manifest no note is given.
            if (card.manifest) {
                if (card.manifest->run.kind == EModuleKind::dava)
                    shown.note = catalog.guardDava();
                else if (card.manifest->run.kind == EModuleKind::mcp && !card.manifest->run.address.isEmpty())
                    shown.note = catalog.guardUrl({.address = card.manifest->run.address});
                else
                    shown.note = catalog.guardProgram();
            }
            shown.action = installed ? catalog.updateAsk() : catalog.installAsk();
        }
    }
    if (card.readmeError)
        shown.readmeProblem = catalog.readmeFailed({.error = *card.readmeError});
    else if (!card.readme && m_cardError.isEmpty())
        shown.readmeProblem = catalog.noReadme();
    else
        shown.readme = card.readme.value_or(QString());
    shown.loading = m_cardLoading;
    return shown;
}

// Shows the card and then the install panel, as both depend on the same state. While a card is
// still loading only the panel is refreshed, and the loading card set by chooseRow stays.
void ModuleCatalogBody::showCard()
{
    if (!m_cardRead) {
        showInstall();
        return;
    }
    CatalogCardShown shown = cardShownOf(*m_cardRead);
    // While an install of this very repository runs, has ended or has failed, the panel holds the
    // next step and the card's own button is taken away. Another repository's install does not
    // count, and neither does a cancelled one.
    const bool installing = m_installRepo == m_cardRead->repo.fullName &&
        ((m_installer && m_installer->phase() != InstallPhase::idle &&
          m_installer->phase() != InstallPhase::cancelled) ||
         m_installFailed);
    if (installing)
        shown.action.clear();
    m_card->setCard(shown, m_cardRead->repo.page);
    showInstall();
}

void ModuleCatalogBody::actOnCard()
{
    if (!m_cardRead)
        return;
    if (m_cardRead->kind == CatalogEntryKind::formula)
        addFormula();
    else
        startInstall(false);
}

// Saves a formula repository without the installer's phases. The outcome is kept in m_installLine
// and m_installFailed, which installShownOf reads when there is no installer.
QCoro::Task<void> ModuleCatalogBody::addFormula()
{
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<ModuleCatalogActions> actions = m_actions;
    ModuleEntry entry =
        entryOfRepo(m_cardRead->repo, m_settings, m_actions->store.entry(catalogEntryKey(m_cardRead->repo)));
    entry.kind = m_cardRead->kind;
    entry.formula = m_cardRead->formula;
    // Must be gone, because installShownOf prefers an installer's state and would show an earlier
    // module's step instead of this result.
    m_installer.reset();
    m_installRepo = entry.repo.fullName;
    m_installFailed = false;
    try {
        const Formula formula = co_await actions->install.addFormula(entry);
        if (!*alive)
            co_return;
        m_formulaAdded = true;
        m_installLine = m_texts.catalog().formulaAdded({.name = formula.name});
        actions->notices.showSuccessNotice(m_installLine);
    } catch (const std::exception &error) {
        if (!*alive)
            co_return;
        m_installFailed = true;
        m_installLine = errorText(error);
    }
    showCard();
    emit installChanged();
}

// Downloads and prepares a module up to the question, a refusal or an error. With trustedByUser
// the question is skipped, as the trust was just given. The entry and version are copied out of
// m_cardRead first, since another card may be opened during the waits.
QCoro::Task<void> ModuleCatalogBody::startInstall(bool trustedByUser)
{
    if (!m_cardRead || !m_cardRead->version)
        co_return;
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<ModuleCatalogActions> actions = m_actions;
    ModuleEntry entry =
        entryOfRepo(m_cardRead->repo, m_settings, m_actions->store.entry(catalogEntryKey(m_cardRead->repo)));
    entry.kind = m_cardRead->kind;
    entry.manifest = m_cardRead->manifest;
    if (trustedByUser)
        entry.trusted = true;
    const CatalogVersion version = *m_cardRead->version;
    // A retry, or the new start after trusting, uses the bytes it already has. m_zipball is filled
    // only by a finished download, so a failed one is fetched again. The test has to come before
    // m_installRepo is overwritten below.
    const bool sameDownload = m_installRepo == entry.repo.fullName && !m_zipball.isEmpty();
    // The old installer is told to stop before the assignment replaces it. A coroutine still
    // waiting on it sees that its pointer differs from m_installer and returns.
    if (m_installer)
        m_installer->cancel();
    m_installer = actions->install.installer(this);
    // Each phase change redraws the card and the panel, so the steps show while the awaits below
    // are pending.
    connect(m_installer.get(), &ModuleInstaller::phaseChanged, this, [this] {
        showCard();
        emit installChanged();
    });
    m_installRepo = entry.repo.fullName;
    m_installFailed = false;
    m_formulaAdded = false;
    m_installLine.clear();
    ModuleInstaller *installer = m_installer.get();
    installer->markDownloading(entry, version);
    showCard();
    emit installChanged();
    if (!sameDownload) {
        m_zipball.clear();
        if (m_installNumber)
            actions->client.abortRequests(m_installNumber);
        m_installNumber = int(actions->client.newRequestNumber());
        const int number = m_installNumber;
        QString failure;
        bool aborted = false;
        QByteArray zipball;
        try {
            zipball = co_await actions->client.downloadZipball(version, CatalogRequestNumber(number));
        } catch (const CatalogAborted &) {
            aborted = true;
        } catch (const std::exception &error) {
            failure = errorText(error);
        }
        // An abort leaves nothing to report. After either of the other two conditions the members
        // belong to a newer install or are gone.
        if (!*alive || aborted || installer != m_installer.get())
            co_return;
        if (!failure.isEmpty()) {
            // The cancelled phase alone would show an empty panel; m_installFailed, which
            // installShownOf tests before the phase, puts the error there with a retry.
            installer->cancel();
            m_installFailed = true;
            m_installLine = failure;
            showCard();
            emit installChanged();
            co_return;
        }
        m_zipball = zipball;
    }
    co_await installer->prepare(entry, version, m_zipball);
    if (!*alive || installer != m_installer.get())
        co_return;
    // Applies only when the installer reached the question. If it refused even with the trust, the
    // refusal stays on screen.
    if (trustedByUser && installer->phase() == InstallPhase::confirm)
        co_await installer->confirm(); // the question before the trust was the confirmation
    if (!*alive || installer != m_installer.get())
        co_return;
    showCard();
    emit installChanged();
}

// Acts only while the question is open. Emptying m_installRepo lets showCard offer the action
// again, and also means that a later install downloads anew instead of using the kept bytes.
void ModuleCatalogBody::declineInstall()
{
    if (!m_installer || m_installer->phase() != InstallPhase::confirm)
        return;
    // Nothing is kept of it: the ".part" folder goes, and the card offers its install again.
    m_installer->cancel();
    m_installer.reset();
    m_installRepo.clear();
    m_installLine.clear();
    showCard();
    emit installChanged();
}

// The phase test makes a second click harmless: after the first one the installer has left the
// confirm phase. The notice appears only for a finished install, while a failure is shown by the
// panel from the installer's state.
QCoro::Task<void> ModuleCatalogBody::confirmInstall()
{
    if (!m_installer || m_installer->phase() != InstallPhase::confirm)
        co_return;
    const std::shared_ptr<bool> alive = m_alive;
    ModuleInstaller *installer = m_installer.get();
    co_await installer->confirm();
    if (!*alive || installer != m_installer.get())
        co_return;
    if (installer->phase() == InstallPhase::done) {
        const QString name =
            installer->state().manifest ? installer->state().manifest->name : installer->state().entry.repo.name;
        m_actions->notices.showSuccessNotice(installer->state().isUpdate()
                                                 ? m_texts.catalog().updated({.name = name})
                                                 : m_texts.catalog().installed({.name = name}));
    }
    showCard();
    emit installChanged();
}

// Asks, stores the trust, then starts the install again with it. Without a confirmTrust hook the
// answer is no, so trust is never given unasked.
QCoro::Task<void> ModuleCatalogBody::trustAndInstall()
{
    if (!m_cardRead)
        co_return;
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<ModuleCatalogActions> actions = m_actions;
    const bool yes = m_hooks.confirmTrust ? co_await m_hooks.confirmTrust(this) : false;
    // The card is tested a second time because chooseRow can reset it while the question is open.
    if (!*alive || !yes || !m_cardRead)
        co_return;
    const CatalogRepo repo = m_cardRead->repo;
    try {
        co_await actions->trust.trust(repo);
    } catch (const std::exception &error) {
        if (!*alive)
            co_return;
        m_installFailed = true;
        m_installLine = errorText(error);
        showCard();
        emit installChanged();
        co_return;
    }
    if (!*alive)
        co_return;
    // Taken straight from the store, because the watcher may not have passed the change on yet and
    // startInstall builds its entry from m_settings.
    m_settings = actions->settingsStore.current();
    co_await startInstall(true);
}

// Maps the install's state to what the panel shows. The state belongs to one repository: with
// another card open the result is the idle step, and going back to the first shows its install
// again.
CatalogInstallShown ModuleCatalogBody::installShownOf() const
{
    const auto &catalog = m_texts.catalog();
    CatalogInstallShown shown;
    if (!m_cardRead || m_installRepo != m_cardRead->repo.fullName)
        return shown;
    // Without an installer the line comes from addFormula. No retry is offered, as that button
    // starts a module install and not the save of a formula.
    if (!m_installer) {
        if (!m_installLine.isEmpty()) {
            shown.step = m_installFailed ? CatalogInstallStep::failed : CatalogInstallStep::done;
            shown.line = m_installLine;
            shown.offerRetry = false;
        }
        return shown;
    }
    const ModuleInstallState &state = m_installer->state();
    const QString name = state.manifest ? state.manifest->name : moduleEntryName(state.entry);
    // Tested before the phase, since a failed download leaves the installer cancelled and the
    // switch below would show nothing.
    if (m_installFailed) {
        shown.step = CatalogInstallStep::failed;
        shown.line = m_installLine;
        shown.offerRetry = true;
        return shown;
    }
    // Shared by the confirm and refused steps. Files the same as before need a single note, so
    // that case returns before the findings and the list of changes.
    const auto addReview = [&] {
        const ModuleReview &review = state.review;
        if (review.outcome == ModuleReviewOutcome::sameFiles) {
            shown.notes.append(catalog.sameFiles());
            return;
        }
        if (review.isChecked()) {
            shown.highRisk = review.risk == ECodeRisk::high;
            shown.headline = shown.highRisk ? catalog.riskHigh() : catalog.riskNormal();
            for (const ModuleFinding &finding : review.findings)
                shown.findings.push_back({findingWord(finding.kind, m_texts), finding.text, finding.file});
            if (review.findings.empty())
                shown.findingsFoot = catalog.noFindings();
            else if (review.checkedAt)
                shown.findingsFoot =
                    catalog.checkedNote({.version = versionWord(state.version), .date = dateWord(*review.checkedAt)});
        } else {
            // Not checked: the box only for what was seen without the AI (binary files).
            if (!review.findings.empty()) {
                shown.headline = catalog.checkTitle();
                shown.highRisk = true;
            }
            for (const ModuleFinding &finding : review.findings)
                shown.findings.push_back({findingWord(finding.kind, m_texts), finding.text, finding.file});
            if (!review.note.isEmpty())
                shown.problemNotes.append(review.note);
        }
        // The changes are told against the previous install's commit, cut to seven characters, or
        // an empty text when its origin is not known.
        if (state.changes)
            shown.notes.append(moduleChangesText(
                *state.changes,
                state.previous && state.previous->origin ? state.previous->origin->commit.left(7) : QString()));
    };
    switch (state.phase) {
    case InstallPhase::idle:
    case InstallPhase::cancelled:
        return shown;
    case InstallPhase::download:
        shown.step = CatalogInstallStep::working;
        shown.line = catalog.downloading({.name = name});
        return shown;
    case InstallPhase::unpack:
    case InstallPhase::review:
        shown.step = CatalogInstallStep::working;
        shown.line = catalog.checking();
        return shown;
    case InstallPhase::confirm:
        shown.step = CatalogInstallStep::findings;
        addReview();
        // The verdict's text is added when the install is allowed only because of the trust, so
        // the user reads why before confirming.
        if (state.verdict == InstallVerdict::trustedHigh || state.verdict == InstallVerdict::trustedUnchecked)
            shown.notes.append(state.verdictText);
        shown.notes.append(catalog.confirmNote());
        shown.confirm = state.isUpdate() ? catalog.update() : catalog.install();
        shown.offerDecline = true;
        return shown;
    case InstallPhase::install:
        shown.step = CatalogInstallStep::working;
        shown.line = catalog.installing();
        return shown;
    case InstallPhase::done: {
        // The done step waits for the settings it reads its lead to the module's settings from.
        if (!knowsInstalledModule()) {
            shown.step = CatalogInstallStep::working;
            shown.line = catalog.installing();
            return shown;
        }
        shown.step = CatalogInstallStep::done;
        shown.line = state.isUpdate() ? catalog.updated({.name = name}) : catalog.installed({.name = name});
        const QStringList missing = missingSettingTitles();
        if (!missing.isEmpty()) {
            shown.notes.append(catalog.needsSettings({.name = name, .settings = missing.join(QStringLiteral(", "))}));
            // Offered only when there is a hook to open them; otherwise the button would do
            // nothing.
            shown.offerSettings = static_cast<bool>(m_hooks.openModuleSettings);
        }
        return shown;
    }
    case InstallPhase::refused:
        shown.step = CatalogInstallStep::refused;
        addReview();
        // Put in front, because addReview may already have added the review's note and the reason
        // for the refusal should be read first.
        if (!state.verdictText.isEmpty())
            shown.problemNotes.prepend(state.verdictText);
        if (!state.hint.isEmpty())
            shown.notes.append(state.hint);
        // Trust is offered for these two verdicts only; a refusal for another reason shows no such
        // button.
        shown.offerTrust =
            state.verdict == InstallVerdict::refusedHigh || state.verdict == InstallVerdict::refusedUnchecked;
        shown.offerAiSettings = state.review.outcome == ModuleReviewOutcome::noAi;
        return shown;
    case InstallPhase::failed:
        shown.step = CatalogInstallStep::failed;
        shown.line = state.error;
        shown.offerRetry = state.retryable;
        return shown;
    }
    return shown;
}

// While the panel shows a step, the card turns compact and gives up its stretch, so the freed
// height goes to the findings. Back at idle the card fills the column again.
void ModuleCatalogBody::showInstall()
{
    const CatalogInstallShown shown = installShownOf();
    m_panel->setShown(shown);
    const bool compact = shown.step != CatalogInstallStep::idle;
    m_card->setCompact(compact);
    m_rightColumn->setStretchFactor(m_card, compact ? 0 : 1);
}

// Empty until the install is done with a manifest. Callers take a non-empty id as proof that the
// installer and its manifest exist, as missingSettingTitles does.
QString ModuleCatalogBody::installedModuleId() const
{
    if (!m_installer || m_installer->phase() != InstallPhase::done || !m_installer->state().manifest)
        return {};
    return m_installer->state().manifest->id;
}

// The origin is compared along with the id: an update keeps the id, so the id alone would match
// the copy from before it. When the installer recorded no installed module there is nothing to
// wait for, and the answer is true.
bool ModuleCatalogBody::knowsInstalledModule() const
{
    if (!m_installer || !m_installer->state().installed)
        return true;
    const InstalledModule &saved = *m_installer->state().installed;
    return std::any_of(m_settings.modules.begin(), m_settings.modules.end(), [&](const InstalledModule &module) {
        return module.id == saved.id && module.origin == saved.origin;
    });
}

QStringList ModuleCatalogBody::missingSettingTitles() const
{
    const QString id = installedModuleId();
    if (id.isEmpty())
        return {};
    // The settings as they are now: a value filled in since the install takes its line away.
    const auto installed = std::find_if(m_settings.modules.begin(), m_settings.modules.end(),
                                        [&](const InstalledModule &module) { return module.id == id; });
    if (installed == m_settings.modules.end())
        return {};
    QStringList titles;
    for (const ManifestSetting &setting : missingModuleSettings(*m_installer->state().manifest, *installed, m_settings))
        titles.append(setting.title);
    return titles;
}

// Catalog errors carry their own wording and are tried first; anything else gets the general
// operation text.
QString ModuleCatalogBody::errorText(const std::exception &error) const
{
    if (const auto *catalog = dynamic_cast<const CatalogError *>(&error))
        return catalogErrorText(*catalog);
    return toOperationError(error).message();
}

namespace {

// The dialog's build over the watched settings: the body is made once and kept, so
// the search, the caret, the scroll and the install stay through every rebuild.
ValueBuilder *catalogSettingsWatcher(std::shared_ptr<ModuleCatalogActions> actions, ModuleCatalogHooks hooks,
                                     const texts::Translations &texts, ModuleCatalogBody **made)
{
    // The build holds the texts by reference and writes to made each time it runs, so both must
    // outlive the builder. A null made is allowed.
    auto *builder = new SharedValueBuilder<ReactiveValue<AppSettings>>(
        actions->settings.settings(), [actions, hooks, &texts, made](BuildScope &scope, const AppSettings &settings) {
            ModuleCatalogBody *body = scope.child<ModuleCatalogBody>(
                QStringLiteral("catalogBody"), [&] { return new ModuleCatalogBody(actions, hooks, texts); });
            body->applySettings(settings);
            if (made)
                *made = body;
        });
    builder->setObjectName(QStringLiteral("catalogWatcher"));
    return builder;
}

} // namespace

// Returns null when there are no actions, as in a container without the catalog. Otherwise the
// dialog is already shown, and the returned layer can be used to close it.
DialogLayer *showModuleCatalogDialog(QWidget *context, std::shared_ptr<ModuleCatalogActions> actions,
                                     ModuleCatalogHooks hooks)
{
    if (!actions)
        return nullptr;
    const texts::Translations &texts = texts::currentTranslations();
    // The settings the install leads to lie under the dialog: it closes before they show.
    auto closing = std::make_shared<QPointer<DialogLayer>>();
    // The hook is wrapped only if it is set, so installShownOf can still tell from an empty one
    // that no settings button is due. The original goes into the capture before the assignment, so
    // the wrapper does not call itself. closing is shared because the hooks are copied into the
    // watcher before the layer exists, and it is filled in later.
    if (hooks.openModuleSettings)
        hooks.openModuleSettings = [closing, open = hooks.openModuleSettings](const QString &moduleId) {
            if (*closing)
                (*closing)->finish(std::nullopt);
            open(moduleId);
        };
    // A temporary parent that carries the theme of the context while the contents are built. Qt
    // deletes children with their parent, so the holder has to belong to the dialog by the time
    // this local goes out of scope.
    QWidget themed;
    ThemeScope::install(&themed, themeOf(context));
    auto *holder = new QWidget(&themed);
    auto *holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    holderLayout->addWidget(catalogSettingsWatcher(actions, hooks, texts, nullptr));
    auto *dialog = new AppDialog(texts.catalog().title(), holder, 900, 720);
    auto *layer = new DialogLayer(context, dialog);
    *closing = layer;
    auto *close = new PillButton(texts.common().close(), [layer] { layer->finish(std::nullopt); });
    close->setObjectName(QStringLiteral("catalogClose"));
    dialog->addAction(close);
    layer->show();
    layer->relayout();
    return layer;
}

} // namespace quorvel

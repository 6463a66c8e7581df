#pragma once

// "From GitHub…": the search of the catalog's repositories, narrowed by store, kind and
// language; the list with its marks; the card of the chosen one; and its install, step
// by step, up to the user's confirmation. The dialog follows the settings (a trust, an
// install elsewhere) without losing the search, the caret, the scroll or the install in
// progress; closing it aborts its requests and leaves nothing downloaded behind.

#include "app/sources/catalog/install/module_install.h"
#include "app/sources/catalog/module_catalog.h"
#include "app/ui/catalog/catalog_card_view.h"
#include "app/ui/catalog/catalog_install_panel.h"
#include "app/ui/catalog/catalog_list.h"
#include "app/ui/catalog/catalog_rows.h"

#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace quorvel {

namespace texts {
class Translations;
}

class DialogLayer;
class DropdownPill;
class ModuleInstaller;
class PillButton;
class TextField;
class WrappedLabel;
struct ModuleCatalogActions;

// What the dialog reaches outside itself: links go to the desktop's opener, "Settings
// → AI" and an installed module's settings to the settings page, and a question before
// trusting to a confirm dialog.
struct ModuleCatalogHooks
{
    std::function<void(const QUrl &)> openUrl;
    std::function<void()> openAiSettings;
    // "Fill in its settings" after an install: the dialog is closed first.
    std::function<void(const QString &moduleId)> openModuleSettings;
    std::function<QCoro::Task<bool>(QWidget *context)> confirmTrust;
};

class ModuleCatalogBody : public QWidget
{
    Q_OBJECT
public:
    ModuleCatalogBody(std::shared_ptr<ModuleCatalogActions> actions, ModuleCatalogHooks hooks,
                      const texts::Translations &texts, QWidget *parent = nullptr);
    ~ModuleCatalogBody() override;

    // The settings changed: the marks, the card's action and the install's trust follow.
    void applySettings(const AppSettings &settings);
    // Runs the search for the field's text, from its first page.
    void search();
    // Stops every request and the install before the swap; the dialog is closing.
    void abort();

    TextField *searchField() const { return m_field; }
    PillButton *searchButton() const { return m_searchButton; }
    DropdownPill *storeFilter() const { return m_storeFilter; }
    DropdownPill *kindFilter() const { return m_kindFilter; }
    DropdownPill *languageFilter() const { return m_languageFilter; }
    CatalogList *list() const { return m_list; }
    CatalogCardView *card() const { return m_card; }
    CatalogInstallPanel *installPanel() const { return m_panel; }
    WrappedLabel *statusLine() const { return m_status; }
    const CatalogFilters &filters() const { return m_filters; }
    void setFilters(const CatalogFilters &filters);
    // How many searches and card reads went out; each new one stops the one before.
    int searchCount() const { return m_searches; }
    bool isBusy() const { return m_busy; }
    std::optional<InstallPhase> installPhase() const;

signals:
    void searched();
    void cardShown();
    void installChanged();
    // The search's entries have been read (kind and manifest), as far as they will be.
    void identitiesRead();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<void> runSearch(QString text, int page, int number);
    QCoro::Task<void> readCard(ModuleEntry entry, int number);
    QCoro::Task<void> readIdentities(std::vector<QString> keys);
    QCoro::Task<void> startInstall(bool trustedByUser);
    QCoro::Task<void> confirmInstall();
    void declineInstall();
    QCoro::Task<void> trustAndInstall();
    QCoro::Task<void> addFormula();
    void showEntries();
    void chooseRow(int row);
    void showCard();
    void showInstall();
    void actOnCard();
    void setBusy(bool busy);
    void fillLanguageFilter();
    std::optional<ModuleEntry> chosenEntry() const;
    CatalogCardShown cardShownOf(const CatalogCard &card) const;
    CatalogInstallShown installShownOf() const;
    QString errorText(const std::exception &error) const;
    // The module the finished install put in place (empty before), and the titles of its
    // required settings that have no value yet.
    QString installedModuleId() const;
    QStringList missingSettingTitles() const;
    // Whether the settings this body holds carry the record the finished install saved:
    // they reach it from the event loop, after the install's end.
    bool knowsInstalledModule() const;

    std::shared_ptr<ModuleCatalogActions> m_actions;
    ModuleCatalogHooks m_hooks;
    const texts::Translations &m_texts;
    AppSettings m_settings;
    TextField *m_field;
    PillButton *m_searchButton;
    DropdownPill *m_storeFilter;
    DropdownPill *m_kindFilter;
    DropdownPill *m_languageFilter;
    QHBoxLayout *m_filterRow;
    QVBoxLayout *m_rightColumn;
    WrappedLabel *m_status;
    CatalogList *m_list;
    CatalogCardView *m_card;
    CatalogInstallPanel *m_panel;
    CatalogFilters m_filters;
    std::vector<QString> m_keys; // the search's entries, in order
    std::vector<ModuleEntry> m_shown; // those that pass the filters
    std::map<qint64, QString> m_latestCommits;
    QStringList m_trustedFailures;
    QString m_searchError;
    QString m_searchedText;
    int m_page = 1;
    bool m_more = false;
    std::optional<CatalogCard> m_cardRead;
    QString m_cardError;
    bool m_cardLoading = false;
    std::unique_ptr<ModuleInstaller> m_installer;
    QString m_installRepo; // full name of the repository the install is of
    QString m_installLine; // a line of the dialog's own: the download, a failure, a formula added
    bool m_installFailed = false;
    bool m_formulaAdded = false;
    QByteArray m_zipball;
    int m_requestNumber = 0; // the client's number of the current search or card
    int m_identityNumber = 0; // the reads of the search's entries
    static constexpr std::size_t maxIdentityReads = 30;
    static constexpr int identityReserve = 20; // GitHub requests left for cards and installs
    int m_installNumber = 0;
    int m_searches = 0;
    bool m_busy = false;
    bool m_started = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Opens "From GitHub…" over the context's window; the layer, or null without a catalog.
DialogLayer *showModuleCatalogDialog(QWidget *context, std::shared_ptr<ModuleCatalogActions> actions,
                                     ModuleCatalogHooks hooks);

} // namespace quorvel

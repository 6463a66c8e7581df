/*
 * Carries out keyword row actions, from the menu or called directly, against the services handed
 * in. An action starts from rows, which are turned into keywords, then goes through a dialog where
 * it needs one, and ends in an edit, a queued scan, the clipboard or another dialog. Edits made
 * here catch their failures and show them as error notices. Many services are optional callbacks
 * tested before use, whereas the notices and the keywords object are used directly. Actions that
 * wait on a note or a confirmation check that the page still exists before they change anything.
 */
#include "app/ui/keywords/keyword_row_runner.h"

#include "app/keywords/ops/keyword_clipboard.h"
#include "app/keywords/ops/keyword_edits.h"
#include "app/keywords/ops/store_search_url.h"
#include "app/sources/markets/market_names.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/keywords/copy_keywords_dialog.h"
#include "app/ui/keywords/keyword_note_dialog.h"
#include "app/ui/keywords/keyword_picks.h"
#include "app/ui/keywords/keyword_row_menu.h"
#include "app/ui/keywords/local_variants_dialog.h"

#include <QLabel>
#include <QPointer>

#include <algorithm>
#include <exception>

namespace quorvel {

namespace {

// Awaits a keyword operation; a failure becomes an error notice and the rows stay.
QCoro::Task<bool> guarded(const KeywordRowServices &services, QCoro::Task<void> operation)
{
    // The wait sits inside the try because a task's exception is rethrown when it is awaited.
    // Exceptions not derived from std::exception pass on to the caller. The services are held by
    // reference, so the caller has to keep them alive until this finishes.
    try {
        co_await std::move(operation);
        co_return true;
    } catch (const std::exception &error) {
        services.notices->showErrorNotice(QString::fromUtf8(error.what()));
    }
    co_return false;
}

void dropSelectionAmong(const KeywordRowServices &services, const std::vector<TrackedKeyword> &keywords)
{
    if (!services.selectedKey || !services.clearSelection)
        return;
    const std::optional<QString> selected = services.selectedKey();
    if (selected && std::any_of(keywords.begin(), keywords.end(), [&](const TrackedKeyword &keyword) {
            return keyword.uid == *selected;
        }))
        services.clearSelection();
}

} // namespace

QCoro::Task<void> setKeywordsStarred(KeywordRowServices services, std::vector<TrackedKeyword> keywords, bool starred)
{
    // Keeps just the keywords whose state differs, so one already starred is not sent again; with
    // none left no operation starts.
    std::vector<TrackedKeyword> changing;
    for (TrackedKeyword &keyword : keywords)
        if (keyword.favorite != starred)
            changing.push_back(std::move(keyword));
    if (changing.empty())
        co_return;
    co_await guarded(services, starKeywords(*services.keywords, std::move(changing), starred));
}

QCoro::Task<void> toggleKeywordsStarred(KeywordRowServices services, std::vector<TrackedKeyword> keywords)
{
    // Read before the list is moved. One unstarred keyword among three makes this true, and that
    // one alone gets starred; with all three starred, all are unstarred.
    const bool starred =
        std::any_of(keywords.begin(), keywords.end(), [](const TrackedKeyword &keyword) { return !keyword.favorite; });
    co_await setKeywordsStarred(std::move(services), std::move(keywords), starred);
}

QCoro::Task<void> hideKeywordRows(KeywordRowServices services, std::vector<TrackedKeyword> keywords, bool hidden,
                                  std::optional<QString> note)
{
    if (keywords.empty())
        co_return;
    // Comes before the edit because it needs the uids and the list is moved away in the next step.
    dropSelectionAmong(services, keywords);
    co_await guarded(services, hideKeywords(*services.keywords, std::move(keywords), hidden, std::move(note)));
}

QCoro::Task<void> deleteKeywordRows(KeywordRowServices services, std::vector<TrackedKeyword> keywords)
{
    if (keywords.empty())
        co_return;
    dropSelectionAmong(services, keywords);
    co_await guarded(services, removeKeywords(*services.keywords, std::move(keywords)));
}

void scanKeywordRows(const KeywordRowServices &services, const std::vector<TrackedKeyword> &keywords)
{
    const std::optional<TrackedApp> app = services.openApp ? services.openApp() : std::nullopt;
    if (!app || keywords.empty() || !services.queueScan)
        return;
    reportActionError(*services.notices, [&] { services.queueScan(*app, keywords); });
}

QCoro::Task<bool> confirmDeleteKeywords(QWidget *context, std::vector<TrackedKeyword> keywords)
{
    // Without a context or keywords the answer is no, so a caller deletes nothing.
    if (!context || keywords.empty())
        co_return false;
    const auto &texts = texts::currentTranslations();
    const auto &remove = texts.keywords().delete_();
    // One keyword is named by phrase and market; for three, the title gets the count 3 and the
    // body is the general text.
    const bool single = keywords.size() == 1;
    auto *body =
        new QLabel(single ? remove.body({countryDisplayName(keywords.front().marketCode)}) : remove.bodyMany());
    body->setObjectName(QStringLiteral("explanation"));
    body->setWordWrap(true);
    // Keeps angle brackets in the text from being read as rich text by the label.
    body->setTextFormat(Qt::PlainText);
    const QString title =
        single ? remove.title({keywords.front().phrase}) : remove.titleMany({qint64(keywords.size())});
    // A named value, not a braced list: GCC 12 mishandles temporaries passed to a coroutine.
    ConfirmRequestLabels labels{title, texts.common().delete_(), texts.common().cancel(), 420};
    co_return co_await askToConfirm(context, body, std::move(labels));
}

QCoro::Task<bool> rephraseKeywordRow(KeywordRowServices services, TrackedKeyword keyword, QString text)
{
    // Copied first, since the keyword is moved into the operation and the notice still needs its
    // market.
    const QString market = keyword.marketCode;
    try {
        const bool done = co_await rephraseKeyword(*services.keywords, std::move(keyword), std::move(text));
        // A refused phrase is no exception: it gives an ordinary notice and false, while a thrown
        // error gives an error notice and false.
        if (!done)
            services.notices->showNotice(
                texts::currentTranslations().keywords().messages().phraseTaken({countryDisplayName(market)}));
        co_return done;
    } catch (const std::exception &error) {
        services.notices->showErrorNotice(QString::fromUtf8(error.what()));
    }
    co_return false;
}

void openKeywordInStore(const KeywordRowServices &services, const TrackedKeyword &keyword)
{
    if (services.openUrl)
        services.openUrl(QUrl(storeSearchUrl(keyword.marketCode, keyword.phrase), QUrl::StrictMode));
}

QCoro::Task<void> runKeywordRowAction(QWidget *context, KeywordRowServices services, KeywordRowAction action,
                                      std::vector<KeywordRow> rows)
{
    // The app is asked for here just to learn that one is open; the scan asks again for itself.
    if (rows.empty() || !services.openApp || !services.openApp())
        co_return;
    std::vector<TrackedKeyword> keywords;
    // A failed conversion stops the action before any dialog opens or edit starts.
    try {
        keywords = keywordsOfRows(rows);
    } catch (const std::exception &error) {
        services.notices->showErrorNotice(QString::fromUtf8(error.what()));
        co_return;
    }
    // Becomes null when the widget is destroyed, which can happen while a dialog waits below.
    const QPointer<QWidget> page = context;
    const auto &messages = texts::currentTranslations().keywords().messages();
    switch (action) {
    case KeywordRowAction::star:
    case KeywordRowAction::unstar:
        co_await setKeywordsStarred(services, std::move(keywords), action == KeywordRowAction::star);
        break;
    case KeywordRowAction::hide: {
        std::vector<DBKeywordItem> items;
        for (const KeywordRow &row : rows)
            items.push_back(row.keyword);
        std::optional<QString> note = co_await showKeywordNoteDialog(context, std::move(items));
        // No note means the dialog was cancelled, unlike an empty one, which goes on; a page that
        // is gone also ends the action.
        if (!note || !page)
            co_return;
        // One note for several: left empty, each keeps its own.
        if (keywords.size() > 1 && note->trimmed().isEmpty())
            note.reset();
        co_await hideKeywordRows(services, std::move(keywords), true, std::move(note));
        break;
    }
    case KeywordRowAction::unhide:
        co_await hideKeywordRows(services, std::move(keywords), false, std::nullopt);
        break;
    case KeywordRowAction::scan:
        scanKeywordRows(services, keywords);
        break;
    case KeywordRowAction::bring:
        co_await showLocalVariantsDialog(context, std::move(keywords), services);
        break;
    case KeywordRowAction::addTo:
        co_await showCopyKeywordsDialog(context, std::move(keywords), services);
        break;
    case KeywordRowAction::copyPhrases: {
        const ECopySeparator separator = services.copySeparator ? services.copySeparator() : ECopySeparator::comma;
        const int count = copyPhrases(rows, separator);
        services.notices->showSuccessNotice(messages.copiedPhrases({qint64(count)}));
        break;
    }
    case KeywordRowAction::copyTable: {
        if (!services.tableContext)
            co_return;
        const int count = copyTable(services.tableContext(), rows);
        services.notices->showSuccessNotice(messages.copiedRows({qint64(count)}));
        break;
    }
    case KeywordRowAction::export_:
        if (services.exportRows)
            co_await services.exportRows(context, std::move(rows));
        break;
    case KeywordRowAction::delete_: {
        // Passed as a copy because the list is needed again for the deletion.
        const bool confirmed = co_await confirmDeleteKeywords(context, keywords);
        if (confirmed && page)
            co_await deleteKeywordRows(services, std::move(keywords));
        break;
    }
    }
}

QCoro::Task<void> runKeywordRowMenu(QWidget *context, KeywordRowServices services, QPoint windowPosition,
                                    std::vector<KeywordRow> rows, const KeywordPicks &picks,
                                    QList<TaskRecord> scanTasks, bool canBring)
{
    // Taken when the menu opens, so a row added while it is open does not join the choice.
    std::vector<KeywordRow> current = services.rows ? services.rows() : std::vector<KeywordRow>{};
    const std::optional<KeywordRowMenuChoice> choice = co_await showKeywordRowMenu(
        context, windowPosition, std::move(rows), picks, std::move(current), std::move(scanTasks), canBring);
    // The rows come from the choice, since the menu may have widened them to every picked row.
    if (choice)
        co_await runKeywordRowAction(context, std::move(services), choice->action, choice->rows);
}

} // namespace quorvel

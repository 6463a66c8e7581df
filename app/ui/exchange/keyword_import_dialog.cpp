/*
 * Turns a file or pasted text into imported keywords, and into numbers when the table has them.
 * The entry points parse on a worker and pass the table to one of two dialogs; the keyword dialog
 * can hand its table on to the numbers dialog. KeywordImportBody keeps the table, the chosen
 * columns and the chosen markets, and makes a new plan whenever one of the choices changes.
 * Confirming copies the plan into a holder outside the dialog, and the store is written after the
 * dialog has closed.
 */
#include "app/ui/exchange/keyword_import_dialog.h"

#include "app/core/settings/notice_service.h"
#include "app/core/settings/settings_store.h"
#include "app/ui/exchange/number_import_body.h"
#include "app/core/util/failures.h"
#include "app/sources/markets/market_names.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/dropdown_pill.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/text_colour.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/market_check_list.h"
#include "app/ui/settings_page/file_chooser_service.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent>

#include "app/core/util/worker_result.h"

namespace quorvel {

namespace {

MenuEntry menuChoice(QString text, QVariant value)
{
    MenuEntry entry;
    entry.text = std::move(text);
    entry.value = std::move(value);
    return entry;
}

// Adds up the lines that will not be imported. With 2 invalid, 3 without a country and untracked
// counts of 4 and 1, the result is 10.
int leftOutOf(const KeywordImportPlan &plan)
{
    int leftOut = plan.invalid + plan.noCountry;
    for (const auto &[country, count] : plan.untracked)
        leftOut += count;
    return leftOut;
}

// Counts a phrase once for each market it goes to: 5 phrases planned for two markets give 10.
int phrasesOf(const KeywordImportPlan &plan)
{
    int count = 0;
    for (const auto &[market, lines] : plan.byMarket)
        count += int(lines.size());
    return count;
}

// Plain text format keeps Qt from reading the text as markup.
QLabel *mutedLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    followTextColour(label, paletteMuted);
    return label;
}

} // namespace

// Sets up the controls from the columns the parser found, then makes the first plan. An empty
// fileName means the table was pasted.
KeywordImportBody::KeywordImportBody(TrackedApp app, ParsedKeywordFile file, QString fileName, QWidget *parent)
    : QWidget(parent)
    , m_app(std::move(app))
    , m_file(std::move(file))
    , m_summary(new QLabel(this))
{
    setFont(LogicalFont(13, 400).font()); // the children take it
    const auto &texts = texts::currentTranslations().exchange().import();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // Read from m_file, because the file parameter has already been moved from.
    const qint64 lines = qint64(m_file.lines.size());
    auto *found = new QLabel(fileName.isEmpty() ? texts.foundPasted({lines}) : texts.found({lines, fileName}), this);
    found->setObjectName(QStringLiteral("importFound"));
    column->addWidget(found);
    if (m_file.fromExport)
        column->addWidget(mutedLabel(texts.ours(), this));

    // Takes the widest row, not just the heads, so cells without a heading can still be chosen.
    // With 3 heads and a line of 5 cells there are 5 columns.
    int columns = int(m_file.heads.size());
    for (const QStringList &cells : m_file.lines)
        columns = std::max(columns, int(cells.size()));
    QList<MenuEntry> phraseEntries;
    // The value -1 stands for "no country column", since column numbers start at 0. Phrases have
    // no such entry: a phrase column is required.
    QList<MenuEntry> countryEntries{menuChoice(texts.noColumn(), QVariant(-1))};
    // Keeps the menus to 200 entries; in a table of 250 columns, 0 to 199 can be picked.
    for (int i = 0; i < columns && i < 200; ++i) {
        phraseEntries.append(menuChoice(m_file.columnName(i), QVariant(i)));
        countryEntries.append(menuChoice(m_file.columnName(i), QVariant(i)));
    }
    column->addWidget(new QLabel(texts.phrasesColumn(), this));
    m_phrases = new DropdownPill(
        m_file.columnName(m_file.phraseColumn), QVariant(m_file.phraseColumn), phraseEntries,
        [this](const QVariant &value) { setPhraseColumn(value.toInt()); }, texts.columnHint(), 260, this);
    m_phrases->setObjectName(QStringLiteral("phrasesColumn"));
    column->addWidget(m_phrases, 0, Qt::AlignLeft);
    column->addWidget(new QLabel(texts.countriesColumn(), this));
    // An absent country column is turned into -1 for the control, and the callback turns negative
    // values back into an empty optional.
    m_countries = new DropdownPill(
        m_file.countryColumn ? m_file.columnName(*m_file.countryColumn) : texts.noColumn(),
        QVariant(m_file.countryColumn.value_or(-1)), countryEntries,
        [this](const QVariant &value) {
            setCountryColumn(value.toInt() < 0 ? std::nullopt : std::optional<int>(value.toInt()));
        },
        texts.columnHint(), 260, this);
    m_countries->setObjectName(QStringLiteral("countriesColumn"));
    column->addWidget(m_countries, 0, Qt::AlignLeft);

    column->addWidget(new QLabel(texts.chooseCountries(), this));
    QList<MarketCheckEntry> markets;
    // The list offers the app's own markets and no others.
    for (const QString &code : m_app.markets)
        markets.append({code, true, {}});
    m_markets = new MarketCheckList(markets, {}, this);
    m_markets->setObjectName(QStringLiteral("importMarkets"));
    connect(m_markets, &MarketCheckList::chosenChanged, this, [this] { setChosenMarkets(m_markets->chosen()); });
    column->addWidget(m_markets);
    auto *byFile = mutedLabel(texts.byFile(), this);
    byFile->setObjectName(QStringLiteral("byFile"));
    column->addWidget(byFile);

    m_summary->setObjectName(QStringLiteral("importSummary"));
    m_summary->setWordWrap(true);
    m_summary->setTextFormat(Qt::PlainText);
    column->addWidget(m_summary);
    column->addStretch();
    // Comes last, as it writes to the summary label. Its planChanged goes out before a caller can
    // connect, so whoever builds the body must read the first state itself.
    replan();
}

// False when no line found a market, even if the table itself is full of lines.
bool KeywordImportBody::canImport() const
{
    return phrasesOf(m_plan) > 0;
}

// The column is not checked against the table's width; it is expected to come from the menu.
void KeywordImportBody::setPhraseColumn(int column)
{
    m_file.phraseColumn = column;
    m_phrases->setLabel(m_file.columnName(column));
    replan();
}

// Empty means the table names no countries, and the control then shows the "no column" text.
void KeywordImportBody::setCountryColumn(std::optional<int> column)
{
    m_file.countryColumn = column;
    m_countries->setLabel(column ? m_file.columnName(*column)
                                 : texts::currentTranslations().exchange().import().noColumn());
    replan();
}

void KeywordImportBody::setChosenMarkets(const QStringList &markets)
{
    m_chosen = markets;
    replan();
}

// Lists first what goes where, then what is left out and why. Counts of zero get no line, so a
// plan without losses shows just its markets.
QStringList KeywordImportBody::summaryLines() const
{
    const auto &texts = texts::currentTranslations().exchange().import();
    QStringList lines;
    // Tells the user to choose countries when nothing can be placed and none is chosen. The count
    // of lines without a country still follows below: 12 such lines give both messages.
    if (m_plan.byMarket.empty() && m_chosen.isEmpty() && m_plan.noCountry > 0)
        lines << texts.noCountries();
    for (const auto &[market, phrases] : m_plan.byMarket)
        lines << texts.goes({qint64(phrases.size()), countryDisplayName(market)});
    for (const auto &[country, count] : m_plan.untracked)
        lines << texts.untracked({countryDisplayName(country), qint64(count)});
    if (m_plan.noCountry > 0)
        lines << texts.unknown({qint64(m_plan.noCountry)});
    if (m_plan.invalid > 0)
        lines << texts.invalid({qint64(m_plan.invalid)});
    return lines;
}

// The plan must be replaced before the other two steps, because the summary and the listeners of
// planChanged read m_plan. The plan is made anew from the whole table, so nothing of an earlier
// choice lingers.
void KeywordImportBody::replan()
{
    m_plan = planKeywordImport(m_file, m_app, m_chosen);
    m_summary->setText(summaryLines().join(QLatin1Char('\n')));
    emit planChanged();
}

// Gives each kind of trouble its text in the current language; for a file that is too large it
// names both its size and the limit.
QString keywordFileErrorText(const KeywordFileException &error)
{
    const auto &texts = texts::currentTranslations().exchange().import();
    switch (error.kind()) {
    case EKeywordFileTrouble::empty:
        return texts.empty();
    case EKeywordFileTrouble::encoding:
        return texts.encoding();
    case EKeywordFileTrouble::json:
        return texts.json();
    case EKeywordFileTrouble::tooLarge:
        return texts.tooLarge({keywordFileSizeText(error.size()), keywordFileSizeText(maxKeywordFileBytes)});
    case EKeywordFileTrouble::notAFile:
        return texts.notAFile();
    case EKeywordFileTrouble::markup:
        return texts.markup();
    }
    // Reached only by a value outside the enum's listed kinds.
    return texts.empty();
}

// Shows the phrases dialog and then either imports the plan or goes on to the numbers dialog.
// Without a host, keyword store or notices nothing opens.
QCoro::Task<void> showKeywordImportDialog(QWidget *context, TrackedApp app, ParsedKeywordFile file, QString fileName,
                                          KeywordExchangeServices services)
{
    if (!context || !services.keywords || !services.notices)
        co_return;
    const auto &texts = texts::currentTranslations();
    // The numbers mode needs where the numbers go; without it the table is phrases only.
    const bool canKeepNumbers = services.importNumbers && services.settings;
    // Has to be worked out before the file is moved into the body.
    const bool hasNumbers =
        canKeepNumbers && numberColumnsOfFile(file, services.settings->current().numberLayouts).has_value();
    // A copy for the numbers dialog, because fileName itself is moved into the body next. The app
    // is copied there for the same reason: both ways on from here still need it.
    const QString shownName = fileName;
    auto *body = new KeywordImportBody(app, std::move(file), std::move(fileName));
    if (hasNumbers) {
        auto *told = mutedLabel(texts.exchange().import().hasNumbers(), body);
        told->setObjectName(QStringLiteral("hasNumbers"));
        // Position 1 is right below the line that says what was found. This relies on the body's
        // layout being a QVBoxLayout with that line first.
        qobject_cast<QVBoxLayout *>(body->layout())->insertWidget(1, told);
    }
    auto *dialog = new AppDialog(texts.exchange().import().title(), body, 460, 620);
    auto *layer = new DialogLayer(context, dialog);
    auto *cancel = new PillButton(texts.common().cancel(), [layer] { layer->finish(std::nullopt); });
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // The plan travels in a holder: the body goes with the layer.
    auto plan = std::make_shared<KeywordImportPlan>();
    // The table as picked, when the user goes on to its numbers.
    auto forNumbers = std::make_shared<std::optional<ParsedKeywordFile>>();
    // Stays null for a table without numbers, and the dialog then has two buttons instead of
    // three.
    PillButton *numbersButton = nullptr;
    if (hasNumbers) {
        numbersButton = new PillButton(texts.exchange().import().withNumbers(), [layer, body, forNumbers] {
            *forNumbers = body->file();
            layer->finish(QVariant(true));
        });
        numbersButton->setObjectName(QStringLiteral("numbersModeButton"));
    }
    auto *import = new PillButton(
        texts.exchange().import().title(),
        [layer, body, plan] {
            // Checked again at the click, so a plan without phrases never reaches the holder.
            if (!body->canImport())
                return;
            *plan = body->plan();
            layer->finish(QVariant(true));
        },
        PillButtonOptions{.selected = false, .filled = true, .padding = {12, 6, 12, 6}, .hint = {}});
    import->setObjectName(QStringLiteral("importButton"));
    dialog->addAction(cancel);
    if (numbersButton)
        dialog->addAction(numbersButton);
    dialog->addAction(import);
    const auto update = [import, body] { import->setEnabled(body->canImport()); };
    // Called by hand, since the plan made in the body's constructor was announced before this
    // connection existed. The import button is the connection's context, so the connection ends
    // with the button.
    update();
    QObject::connect(body, &KeywordImportBody::planChanged, import, update);
    layer->relayout();
    const PendingResult<QVariant> result = layer->result();
    layer->show();
    if (!co_await result)
        co_return;
    // Both confirming buttons finish with true, so a filled forNumbers is what tells that the
    // numbers were asked for. That way returns without importing the plan, which was left empty.
    if (*forNumbers) {
        // Come to add keywords: the phrases go along with the numbers unless the user says not.
        co_await showNumberImportDialog(context, std::move(app), std::move(**forNumbers), shownName, QString(),
                                        std::move(services), false);
        co_return;
    }
    // Comes from the plan, as these lines are never passed to the store. The outcome can tell
    // apart only those added and those already there.
    const int leftOut = leftOutOf(*plan);
    try {
        auto importing = importKeywordPlan(*services.keywords, app, *plan);
        const KeywordImportOutcome outcome = co_await importing;
        services.notices->showSuccessNotice(
            texts.exchange().import().done({qint64(outcome.added), qint64(outcome.existing), qint64(leftOut)}), true);
    } catch (const std::exception &error) {
        services.notices->showErrorNotice(QString::fromUtf8(error.what()), true);
    }
}

namespace {

// Picks a file of the import's types and parses it on a worker; none when the user
// chose none or the file has a trouble, which is told in a notice.
QCoro::Task<std::optional<std::pair<ParsedKeywordFile, QString>>> pickKeywordFile(QWidget *context, QString title,
                                                                                  KeywordExchangeServices services)
{
    // Choosing and reading can both take a while, so the host is checked again after each of them.
    QPointer<QWidget> shown = context;
    const auto &texts = texts::currentTranslations().exchange().import();
    const std::optional<QString> path = co_await services.files->pickOpenFile(
        context, title, texts.types() + QStringLiteral(" (*.csv *.tsv *.txt *.json)"));
    if (!path || !shown)
        co_return std::nullopt;
    std::optional<ParsedKeywordFile> parsed;
    try {
        // The path is copied into the worker's function, which then needs nothing of this
        // coroutine.
        QFuture<ParsedKeywordFile> reading = QtConcurrent::run([file = *path] { return parseKeywordFile(file); });
        auto waiting = awaitWorkerResult(std::move(reading));
        parsed = co_await waiting;
    } catch (const KeywordFileException &error) {
        // A trouble with the file's content is told as a plain notice, while failures of the file
        // system or anything else are told as errors.
        services.notices->showNotice(keywordFileErrorText(error), true);
    } catch (const FileSystemError &error) {
        services.notices->showErrorNotice(error.message() + QStringLiteral(": ") + error.path());
    } catch (const std::exception &error) {
        services.notices->showErrorNotice(QString::fromUtf8(error.what()));
    }
    // Empty after any of the failures above, which have already been told, so the caller only has
    // to stop.
    if (!parsed || !shown)
        co_return std::nullopt;
    // The name goes without its folder: "/home/me/words.csv" is shown as "words.csv".
    co_return std::make_pair(std::move(*parsed), QFileInfo(*path).fileName());
}

} // namespace

// The path from a file to the phrases dialog. The picker gets its own copy of the services, so
// they can still be moved into the dialog afterwards.
QCoro::Task<void> importKeywordsFromFile(QWidget *context, TrackedApp app, KeywordExchangeServices services)
{
    if (!context || !services.files || !services.notices)
        co_return;
    QPointer<QWidget> shown = context;
    auto picking = pickKeywordFile(context, texts::currentTranslations().exchange().import().title(), services);
    auto picked = co_await picking;
    if (picked && shown)
        co_await showKeywordImportDialog(context, std::move(app), std::move(picked->first), picked->second,
                                         std::move(services));
}

// Takes a file straight to the numbers dialog, without the phrases dialog in between. The caller
// supplies the source name, which is empty when that dialog is reached from the phrases.
QCoro::Task<void> importNumbersFromFile(QWidget *context, TrackedApp app, QString sourceName,
                                        KeywordExchangeServices services)
{
    if (!context || !services.files || !services.notices)
        co_return;
    QPointer<QWidget> shown = context;
    auto picking = pickKeywordFile(context, texts::currentTranslations().exchange().import().numbersTitle(), services);
    auto picked = co_await picking;
    if (picked && shown)
        co_await showNumberImportDialog(context, std::move(app), std::move(picked->first), picked->second,
                                        std::move(sourceName), std::move(services));
}

// Needs more than the phrases dialog: the use case that keeps the numbers and the settings with
// the known layouts. If one of them is missing it returns without a notice.
QCoro::Task<void> showNumberImportDialog(QWidget *context, TrackedApp app, ParsedKeywordFile file, QString fileName,
                                         QString sourceName, KeywordExchangeServices services, bool onlyNumbers)
{
    if (!context || !services.importNumbers || !services.settings || !services.keywords || !services.notices)
        co_return;
    const auto &texts = texts::currentTranslations();
    const auto &import = texts.exchange().import();
    // A copy taken at opening; a change of settings while the dialog is open does not reach it.
    const AppSettings settings = services.settings->current();
    // The column reader is asked for at each opening. The body gets null when there is no such
    // function or when the function itself has none to give.
    auto *body =
        new NumberImportBody(app, std::move(file), std::move(fileName), std::move(sourceName), settings.numberLayouts,
                             services.columnReader ? services.columnReader() : nullptr);
    body->setOnlyNumbers(onlyNumbers);
    // Wide enough for a scale row on one line (its fields sit 110 in from the left); as
    // high as the body, which scrolls when it outgrows the window.
    auto *dialog = new AppDialog(import.numbersTitle(), body, 600);
    auto *layer = new DialogLayer(context, dialog);
    auto *cancel = new PillButton(texts.common().cancel(), [layer] { layer->finish(std::nullopt); });
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // What the body held when confirmed: the body goes with the layer.
    struct Confirmed
    {
        NumberImportPlan numbers;
        // Imported only when onlyNumbers is false.
        KeywordImportPlan phrases;
        QString source;
        // The heads and the columns go to the numbers use case together with the source's name.
        QStringList heads;
        NumberImportColumns columns;
        bool onlyNumbers = true;
    };
    // Shared by the button's function and this coroutine, so it is still there after the dialog
    // and its button have gone.
    auto confirmed = std::make_shared<Confirmed>();
    auto *importButton = new PillButton(
        import.importNumbers({qint64(body->plan().numbers.size())}),
        [layer, body, confirmed] {
            // As in the phrases dialog, the click is checked again, and the holder stays untouched
            // when there is nothing to import.
            if (!body->canImport())
                return;
            *confirmed = {body->plan(),       body->phrasePlan(), body->sourceName(),
                          body->file().heads, body->columns(),    body->onlyNumbers()};
            layer->finish(QVariant(true));
        },
        PillButtonOptions{.selected = false, .filled = true, .padding = {12, 6, 12, 6}, .hint = {}});
    importButton->setObjectName(QStringLiteral("importButton"));
    dialog->addAction(cancel);
    dialog->addAction(importButton);
    // Keeps the button's count in step with the plan: when another column changes the plan from 40
    // numbers to 25, the button says 25.
    const auto update = [importButton, body] {
        importButton->setEnabled(body->canImport());
        importButton->setText(
            texts::currentTranslations().exchange().import().importNumbers({qint64(body->plan().numbers.size())}));
    };
    update();
    QObject::connect(body, &NumberImportBody::planChanged, importButton, update);
    // Other columns bring other scale rows: the panel follows the body's height.
    QObject::connect(body, &NumberImportBody::planChanged, layer,
                     [layer] { QTimer::singleShot(0, layer, [layer] { layer->relayout(); }); });
    layer->relayout();
    const PendingResult<QVariant> result = layer->result();
    layer->show();
    if (!co_await result)
        co_return;
    try {
        // The numbers go first, and the phrases follow once they are kept; if keeping them throws,
        // no phrase is imported. The list is moved out of the holder, so it must not be read from
        // there again.
        auto keeping = (*services.importNumbers)(confirmed->source, confirmed->heads, confirmed->columns,
                                                 std::move(confirmed->numbers.numbers));
        const qint64 kept = co_await keeping;
        QStringList told{import.numbersDone({kept, confirmed->source})};
        // Adds a second line to the same notice, so one confirmation gives one message.
        if (!confirmed->onlyNumbers) {
            auto importing = importKeywordPlan(*services.keywords, app, confirmed->phrases);
            const KeywordImportOutcome outcome = co_await importing;
            told << import.done(
                {qint64(outcome.added), qint64(outcome.existing), qint64(leftOutOf(confirmed->phrases))});
        }
        services.notices->showSuccessNotice(told.join(QLatin1Char('\n')), true);
    } catch (const std::exception &error) {
        services.notices->showErrorNotice(QString::fromUtf8(error.what()), true);
    }
}

// Works like the file import, but without a chooser, so a missing file service does not matter
// here. The empty file name makes the dialog say that the table was pasted.
QCoro::Task<void> importKeywordsFromClipboard(QWidget *context, TrackedApp app, KeywordExchangeServices services)
{
    if (!context || !services.notices)
        co_return;
    QPointer<QWidget> shown = context;
    // The clipboard is read here, before the worker starts, and the worker gets a copy of the
    // text. Without a clipboard function the text is empty and goes through the parser like an
    // empty clipboard.
    const QString text = services.clipboardText ? services.clipboardText() : QString();
    std::optional<ParsedKeywordFile> parsed;
    try {
        // A long table is read on a worker: the window answers meanwhile.
        QFuture<ParsedKeywordFile> reading = QtConcurrent::run([text] { return parseKeywordText(text); });
        auto waiting = awaitWorkerResult(std::move(reading));
        parsed = co_await waiting;
    } catch (const KeywordFileException &error) {
        services.notices->showNotice(keywordFileErrorText(error), true);
    }
    // Opens nothing when the text had a trouble, already told above, or when the host went away
    // during the reading.
    if (parsed && shown)
        co_await showKeywordImportDialog(context, std::move(app), std::move(*parsed), QString(), std::move(services));
}

} // namespace quorvel

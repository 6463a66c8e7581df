/*
 * Builds the dialog in which a formula is written, tried on an app's keywords and saved. The body
 * keeps a script field and two simple fields and shows one kind at a time; edits go through
 * refresh, which updates the message and emits changed, and the dialog answers by enabling or
 * disabling Save. A check takes the formula as it stands, runs in a coroutine and leaves either a
 * result or a failure for showResult to draw. Loading the apps, checking and saving all wait on
 * other work, so they hold the widgets through guarded pointers and test them before touching them
 * again.
 */
#include "app/ui/settings_numbers/formula_editor.h"

#include "app/core/db/apps_repository.h"
#include "app/core/services/service_container.h"
#include "app/core/settings/notice_service.h"
#include "app/core/settings/settings_store.h"
#include "app/core/tasks/unique_id.h"
#include "app/core/util/operation_error.h"
#include "app/keywords/numbers/formula_runner.h"
#include "app/keywords/numbers/formula_save.h"
#include "app/keywords/numbers/number_settings_use_cases.h"
#include "app/keywords/numbers/formula_script.h"
#include "app/keywords/numbers/number_sources.h"
#include "app/keywords/table/keyword_table_services.h"
#include "app/sources/markets/market_names.h"
#include "app/sources/markets/market_tables.h"
#include "app/sources/runtime/module_manager.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/controls/segmented_choice.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/glass/text_field.h"
#include "app/ui/keywords/market_label.h"
#include "app/ui/settings_page/settings_row.h"
#include "app/ui/core/wrapped_label.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// The most keywords the check table draws. The rest are given as a count: 55 keywords draw 40 rows
// and a line for the other 15.
constexpr int tableLines = 40;

// A missing number shows as a dash, which keeps it apart from a real 0.
QString wholeOr(const std::optional<int> &value)
{
    return value ? QString::number(*value) : QStringLiteral("–");
}

// Labels here carry keywords, error texts and formula values, so the format is plain text: a
// phrase with angle brackets must not be read as markup.
WrappedLabel *plainLabel(const QString &text, double pixels, int weight, PaletteRole role, QWidget *parent,
                         bool monospace = false)
{
    auto *label = new WrappedLabel(pixels, weight, role, 1.35, parent);
    label->setTextFormat(Qt::PlainText);
    if (monospace) {
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        // Pixel sizes of a QFont are whole, so 11.5 becomes 11 in the monospace face.
        font.setPixelSize(int(pixels));
        label->setFont(font);
    }
    label->setText(text);
    return label;
}

// The apps a formula can be tried on, without the ideas. A failed load shows a notice and returns
// an empty list, so the caller needs no error handling and the check row says there are no apps.
QCoro::Task<std::vector<TrackedApp>> formulaCheckApps(ServiceContainer *services)
{
    std::vector<TrackedApp> apps;
    try {
        std::vector<TrackedApp> all = co_await services->resolve<AppsRepository>().loadAllApps();
        for (TrackedApp &app : all)
            if (app.kind != EAppKind::idea)
                apps.push_back(std::move(app));
    } catch (const std::exception &error) {
        // The container may have been disposed during the wait, and the notice service is not
        // resolved from it then.
        if (!services->isDisposed())
            services->resolve<NoticeService>().showErrorNotice(toOperationError(error).message());
        apps.clear();
    }
    co_return apps;
}

// A check that ran, or the reason it did not.
struct FormulaTry
{
    std::optional<FormulaCheckResult> result;
    std::optional<QString> failure;
};

// Runs one check and turns an exception into a failure text, so the caller gets exactly one of the
// two fields set. The arguments are taken by value because the coroutine goes on after the calling
// expression has ended.
QCoro::Task<FormulaTry> tryFormula(ServiceContainer *services, Formula formula, QString appId, BuiltInFormula builtIn)
{
    FormulaTry tried;
    try {
        // Made anew for the check and held until its table has come.
        const std::shared_ptr<KeywordTableUseCase> tables = services->make<KeywordTableUseCase>();
        const KeywordTable table = co_await tables->buildKeywordTable(appId);
        std::vector<NumberSource> sources;
        // The module manager is optional: without it the sources stay empty and the check still
        // runs.
        if (ModuleManager *modules = services->find<ModuleManager>())
            sources = numberSourceList(*modules, services->resolve<SettingsStore>().current());
        tried.result = co_await checkFormulaOnRows(services->resolve<FormulaRunner>(), table.rows, formula, sources,
                                                   table.marketScales, builtIn);
    } catch (const std::exception &error) {
        tried.failure = toOperationError(error).message();
    }
    co_return tried;
}

} // namespace

// A code field that grows with its text between two line counts and scrolls beyond them. The least
// must not exceed the most, as std::clamp requires.
QPlainTextEdit *monospaceField(int least, int most, QWidget *parent)
{
    auto *field = new QPlainTextEdit(parent);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(13);
    field->setFont(font);
    // In a field that can be one line high Tab moves on to the next control; in the script field,
    // which starts at 12 lines, it types a tab.
    field->setTabChangesFocus(least == 1);
    // Without wrapping a text block is one line on screen, which lets the height below be worked
    // out from the block count.
    field->setLineWrapMode(QPlainTextEdit::NoWrap);
    const int line = field->fontMetrics().lineSpacing();
    const int frame = 2 * field->frameWidth() + int(field->document()->documentMargin() * 2);
    auto fit = [field, least, most, line, frame] {
        // With limits of 12 and 18, a script of 5 lines gets the height of 12, one of 15 gets 15,
        // and one of 30 gets 18 and scrolls.
        const int lines = std::clamp(field->document()->blockCount(), least, most);
        field->setFixedHeight(lines * line + frame + 2);
    };
    QObject::connect(field, &QPlainTextEdit::textChanged, field, fit);
    // The signal has not fired yet for the empty field, so its first height is set by hand.
    fit();
    return field;
}

// Builds all the widgets once; switching the kind later just shows and hides them. The
// translations are kept by reference in a connection below, so they must outlive the body.
FormulaEditorBody::FormulaEditorBody(std::optional<Formula> formula, BuiltInFormula builtIn, ServiceContainer *services,
                                     const texts::Translations &texts, QWidget *parent)
    : QWidget(parent)
    , m_given(std::move(formula))
    , m_builtIn(std::move(builtIn))
    , m_services(services)
    , m_texts(texts)
{
    const auto &numbers = texts.settings().numbers();
    // Settled once here, so each formula read from this editor carries the same id. An edited
    // formula keeps its own.
    m_id = m_given ? m_given->id : newUniqueId();
    m_script = m_given ? m_given->script : true;
    auto *columns = new QHBoxLayout(this);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(18);
    auto *left = new QVBoxLayout;
    left->setSpacing(8);
    columns->addLayout(left, 3);

    left->addWidget(plainLabel(numbers.name(), 12, 500, PaletteRole::textSecondary, this));
    m_name = new TextField(this);
    m_name->setObjectName(QStringLiteral("formulaName"));
    m_name->setText(m_given ? m_given->name : QString());
    // Connected after the first text is set, here and for the fields below: refresh touches
    // widgets that are created further down and must not run before they exist.
    connect(m_name, &QLineEdit::textChanged, this, &FormulaEditorBody::refresh);
    left->addWidget(m_name);

    auto *kindRow = new QHBoxLayout;
    m_kind = new SegmentedChoice(
        {SegmentOption{true, numbers.script(), std::nullopt}, SegmentOption{false, numbers.simple(), std::nullopt}},
        m_script, [this](const QVariant &picked) { setScript(picked.toBool()); }, false, this);
    m_kind->setObjectName(QStringLiteral("formulaKind"));
    kindRow->addWidget(m_kind);
    // The click handler reads m_code, which is created just below; that is fine because no click
    // can come before the constructor ends. Setting the text runs refresh, which then hides this
    // button.
    m_reset =
        new PillButton(numbers.resetBuiltIn(), [this] { m_code->setPlainText(builtInScriptTemplate(m_builtIn)); });
    m_reset->setObjectName(QStringLiteral("formulaReset"));
    kindRow->addWidget(m_reset);
    kindRow->addStretch(1);
    left->addLayout(kindRow);

    m_code = monospaceField(12, 18, this);
    m_code->setObjectName(QStringLiteral("formulaCode"));
    // A saved script is joined with the built-in part for editing. A new or simple formula gets
    // the template, so switching to the script kind starts from working text and not from a blank
    // field.
    m_code->setPlainText(m_given && m_given->script ? scriptWithBuiltIn(m_given->code, m_builtIn)
                                                    : builtInScriptTemplate(m_builtIn));
    connect(m_code, &QPlainTextEdit::textChanged, this, &FormulaEditorBody::refresh);
    left->addWidget(m_code);

    m_simple = new QWidget(this);
    auto *simple = new QVBoxLayout(m_simple);
    simple->setContentsMargins(0, 0, 0, 0);
    simple->addWidget(plainLabel(numbers.volumeIs(), 12, 500, PaletteRole::textSecondary, m_simple));
    m_volume = monospaceField(1, 3, m_simple);
    m_volume->setObjectName(QStringLiteral("formulaVolume"));
    m_volume->setPlaceholderText(numbers.builtInHint());
    simple->addWidget(m_volume);
    simple->addWidget(plainLabel(numbers.difficultyIs(), 12, 500, PaletteRole::textSecondary, m_simple));
    m_difficulty = monospaceField(1, 3, m_simple);
    m_difficulty->setObjectName(QStringLiteral("formulaDifficulty"));
    m_difficulty->setPlaceholderText(numbers.builtInHint());
    simple->addWidget(m_difficulty);
    // For a script or a new formula both fields stay blank and their placeholders show.
    if (m_given && !m_given->script) {
        m_volume->setPlainText(m_given->volume);
        m_difficulty->setPlainText(m_given->difficulty);
    }
    connect(m_volume, &QPlainTextEdit::textChanged, this, &FormulaEditorBody::refresh);
    connect(m_difficulty, &QPlainTextEdit::textChanged, this, &FormulaEditorBody::refresh);
    left->addWidget(m_simple);

    m_message = plainLabel(QString(), 12, 400, PaletteRole::textSecondary, this);
    m_message->setObjectName(QStringLiteral("formulaMessage"));
    m_message->setWordWrap(true);
    left->addWidget(m_message);

    m_checkRow = new QWidget(this);
    // The layout takes the widget as its parent, which installs and owns it; buildCheckRow fetches
    // it again through layout().
    new QHBoxLayout(m_checkRow);
    m_checkRow->layout()->setContentsMargins(0, 0, 0, 0);
    left->addWidget(m_checkRow);
    m_results = new QWidget(this);
    m_results->setObjectName(QStringLiteral("formulaResults"));
    new QVBoxLayout(m_results);
    m_results->layout()->setContentsMargins(0, 0, 0, 0);
    m_results->layout()->setSpacing(4);
    left->addWidget(m_results);
    left->addStretch(1);

    // What a formula can use.
    auto *help = new QWidget(this);
    help->setObjectName(QStringLiteral("formulaHelp"));
    auto *helpLayout = new QVBoxLayout(help);
    helpLayout->setSpacing(6);
    helpLayout->addWidget(plainLabel(numbers.helpTitle(), 13, 600, PaletteRole::text, help));
    const std::vector<std::pair<QString, QString>> rows{
        {"ours.volume, ours.difficulty", numbers.helpOurs()},
        {"ours.volumeWithoutOwn", numbers.helpWithoutOwn()},
        {"hints", numbers.helpHints()},
        {"rank", numbers.helpRank()},
        {"listing, spot", numbers.helpListing()},
        {"titleShare", numbers.helpTitleShare()},
        {"answerSize, ours.targetingApps, ours.topMedian", numbers.helpAnswer()},
        {"ours.volumeTrace", numbers.helpVolumeParts()},
        {"ours.difficultyTrace", numbers.helpDifficultyParts()},
        {"marketScale", numbers.helpMarketScale()},
        {"phrase, words, market, store, day", numbers.helpPhrase()},
        {"volumes.x, difficulties.x", numbers.helpSources()},
    };
    // The names as they are typed in a formula: in the code's monospace face.
    const QString monospace = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    for (const auto &[names, text] : rows) {
        auto *line = plainLabel(QString(), 11.5, 400, PaletteRole::textSecondary, help);
        // The head length is that of the names alone, so for "rank" the first 4 characters are
        // monospace and the dash and the explanation are not.
        line->setTextWithHead(names + QStringLiteral(" — ") + text, int(names.size()), monospace);
        line->setWordWrap(true);
        helpLayout->addWidget(line);
    }
    auto *kindHelp = plainLabel(QString(), 11.5, 400, PaletteRole::textSecondary, help);
    kindHelp->setPlainText(m_script ? numbers.helpScript() : numbers.helpSimple());
    kindHelp->setObjectName(QStringLiteral("formulaKindHelp"));
    kindHelp->setWordWrap(true);
    helpLayout->addWidget(kindHelp);
    // The kind can change without this label being told directly, so it follows changed, which
    // refresh emits after a switch. The label is the context object, and the connection ends with
    // it.
    connect(this, &FormulaEditorBody::changed, kindHelp, [this, kindHelp, &texts] {
        kindHelp->setPlainText(m_script ? texts.settings().numbers().helpScript()
                                        : texts.settings().numbers().helpSimple());
    });
    helpLayout->addStretch(1);
    columns->addWidget(help, 2);

    // Both run last, when the widgets they use exist. No apps have been set yet, so the check row
    // starts with its no-apps text until setApps is called.
    buildCheckRow();
    refresh();
}

// Reads the editor as it stands, valid or not. Just the fields of the shown kind are filled in, so
// text left in the hidden kind is neither checked nor saved.
Formula FormulaEditorBody::formulaFromEditor() const
{
    Formula formula;
    formula.id = m_id;
    formula.name = m_name->text().trimmed();
    formula.script = m_script;
    if (m_script) {
        formula.code = m_code->toPlainText();
    } else {
        formula.volume = m_volume->toPlainText();
        formula.difficulty = m_difficulty->toPlainText();
    }
    return formula;
}

// The reason the formula cannot be saved, or nothing when it can. The name is not covered here;
// canSave looks at it separately.
std::optional<QString> FormulaEditorBody::message() const
{
    const auto &numbers = m_texts.settings().numbers();
    if (m_script) {
        const ScriptSplit split = splitFormulaScript(m_code->toPlainText());
        // Tested before the comparison with the built-in part, so a script that cannot be split
        // reports its line first.
        if (split.error)
            return numbers.scriptBroken({.line = *split.error});
        // A missing own part and a blank one count alike: such a script adds nothing to the
        // built-in formula.
        if (ownScriptPart(m_code->toPlainText(), m_builtIn).value_or(QString()).trimmed().isEmpty())
            return numbers.sameAsBuiltIn();
        return std::nullopt;
    }
    // One filled field is enough; the other may stay blank.
    if (m_volume->toPlainText().trimmed().isEmpty() && m_difficulty->toPlainText().trimmed().isEmpty())
        return numbers.sameAsBuiltIn();
    return std::nullopt;
}

bool FormulaEditorBody::canSave() const
{
    // A name of spaces alone counts as empty, in line with the trimming in formulaFromEditor.
    return !m_name->text().trimmed().isEmpty() && !message();
}

void FormulaEditorBody::setScript(bool script)
{
    // Picking the current kind again changes nothing and emits nothing.
    if (m_script == script)
        return;
    m_script = script;
    m_kind->setCurrent(script);
    refresh();
}

// Brings the visible parts in line with the kind and the texts. Call it after a change to either;
// it is also what tells the outside, through changed.
void FormulaEditorBody::refresh()
{
    m_code->setVisible(m_script);
    m_simple->setVisible(!m_script);
    // Both sides are trimmed, so a stray newline at the end does not count as an edit and bring up
    // the reset button.
    m_reset->setVisible(m_script && m_code->toPlainText().trimmed() != builtInScriptTemplate(m_builtIn).trimmed());
    const std::optional<QString> shown = message();
    m_message->setVisible(shown.has_value());
    m_message->setText(shown.value_or(QString()));
    // Comes last so that listeners find the body already up to date.
    emit changed();
}

// Rebuilds the row from m_apps, m_chosen and m_checking. It must be called after a change to one
// of them, because the widgets do not follow the fields by themselves.
void FormulaEditorBody::buildCheckRow()
{
    const auto &numbers = m_texts.settings().numbers();
    auto *row = static_cast<QHBoxLayout *>(m_checkRow->layout());
    // takeAt hands over the layout item but not its widget, so each is disposed of separately. The
    // widgets go through deleteLater because this can run inside a callback of the very button or
    // box being removed.
    while (QLayoutItem *item = row->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    // The old button is on its way out; without apps no new one is made and the pointer stays
    // null.
    m_check = nullptr;
    if (m_apps.empty()) {
        auto *none = plainLabel(numbers.checkNoApps(), 12, 400, PaletteRole::muted, m_checkRow);
        none->setObjectName(QStringLiteral("checkNoApps"));
        row->addWidget(none);
        return;
    }
    QList<MenuEntry> items;
    QString shown;
    for (const TrackedApp &app : m_apps) {
        items.append(MenuEntry{.text = app.name, .value = app.id});
        if (m_chosen == app.id)
            shown = app.name;
    }
    auto *box = new SettingsRow(
        m_chosen.value_or(QString()), shown, items, [this](const QVariant &picked) { chooseApp(picked.toString()); },
        numbers.chooseApp(), 260, m_checkRow);
    box->setObjectName(QStringLiteral("checkApp"));
    row->addWidget(box);
    m_check = new PillButton(
        m_checking ? numbers.checking() : numbers.check(), [this] { runCheck(); }, {}, m_checkRow);
    m_check->setObjectName(QStringLiteral("formulaCheck"));
    // Disabled during a check, so a rebuild caused by picking another app meanwhile does not offer
    // a second run.
    m_check->setEnabled(!m_checking && m_chosen.has_value());
    row->addWidget(m_check);
    row->addStretch(1);
}

// Replaces the list and picks its first app, dropping an earlier choice. With an empty list
// nothing is chosen and no check can start.
void FormulaEditorBody::setApps(std::vector<TrackedApp> apps)
{
    m_apps = std::move(apps);
    m_chosen = m_apps.empty() ? std::nullopt : std::optional<QString>(m_apps.front().id);
    buildCheckRow();
}

void FormulaEditorBody::chooseApp(const QString &appId)
{
    m_chosen = appId;
    buildCheckRow();
}

// Starts a check without waiting for it. The formula and the app are read now, so edits made while
// it runs do not affect its result.
void FormulaEditorBody::runCheck()
{
    if (m_checking || !m_chosen || !m_services || m_services->isDisposed())
        return;
    // Set before the row is rebuilt, which is what puts the checking label on the button and
    // disables it.
    m_checking = true;
    buildCheckRow();
    // The lambda captures nothing and takes everything as parameters: parameters are copied into
    // the coroutine's frame, while captures would be lost with the temporary lambda at its first
    // wait.
    [](QPointer<FormulaEditorBody> body, ServiceContainer *services, Formula formula, QString appId,
       BuiltInFormula builtIn) -> QCoro::Task<void> {
        FormulaTry tried = co_await tryFormula(services, formula, appId, builtIn);
        // The dialog may have been closed during the check; the result is then dropped.
        if (!body)
            co_return;
        body->m_checking = false;
        // Both fields are replaced together, so a failure from an earlier check cannot stand
        // beside a new result.
        body->m_result = std::move(tried.result);
        body->m_failure = std::move(tried.failure);
        body->buildCheckRow();
        // checkEnded follows the new widgets, so the dialog lays itself out with them in place.
        body->showResult();
        emit body->checkEnded();
    }(this, m_services, formulaFromEditor(), *m_chosen, m_builtIn);
}

// Draws the outcome of the last check: a failure text alone, a note when the app has no keywords,
// or the summary, the problems, an example and the table. Results of an earlier check stay on
// screen until this runs.
void FormulaEditorBody::showResult()
{
    const auto &numbers = m_texts.settings().numbers();
    const auto &columns = m_texts.keywords().columns();
    auto *layout = static_cast<QVBoxLayout *>(m_results->layout());
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    auto add = [&](QWidget *widget, const QString &name) {
        widget->setObjectName(name);
        layout->addWidget(widget);
    };
    if (m_failure) {
        auto *failed =
            plainLabel(numbers.checkFailed({.reason = *m_failure}), 12, 400, PaletteRole::scoreLow, m_results);
        failed->setWordWrap(true);
        add(failed, "checkFailed");
        return;
    }
    if (!m_result)
        return;
    const FormulaCheckResult &result = *m_result;
    if (result.rows.empty()) {
        add(plainLabel(numbers.checkNoKeywords(), 12, 400, PaletteRole::muted, m_results), "checkNoKeywords");
        return;
    }
    // Numbers are matched to rows by index below, so result.numbers must be at least as long as
    // the part of result.rows that is drawn.
    const int count = int(result.rows.size());
    add(plainLabel(numbers.checkSummary({.count = count, .withNumbers = rowsWithFormulaNumbers(result.numbers)}), 12,
                   500, PaletteRole::text, m_results),
        "checkSummary");
    for (const QString &problem : formulaCheckProblems(result.numbers))
        add(plainLabel(problem, 12, 400, PaletteRole::scoreLow, m_results, true), "checkProblem");
    // The title takes its phrase and country from the first row, so the inputs must be those of
    // that same row.
    if (result.inputs) {
        const KeywordRow &first = result.rows.front();
        const auto market = marketByCode(first.keyword.marketCode);
        // A market code that is not known is shown as it is.
        const QString country = market ? countryDisplayName(market->country) : first.keyword.marketCode;
        add(plainLabel(numbers.example({.phrase = first.keyword.phrase, .country = country}), 12, 600,
                       PaletteRole::text, m_results),
            "checkExampleTitle");
        add(plainLabel(formulaExampleText(*result.inputs), 11.5, 400, PaletteRole::textSecondary, m_results, true),
            "checkExample");
    }
    auto *table = new QWidget(m_results);
    auto *grid = new QGridLayout(table);
    grid->setContentsMargins(0, 4, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(2);
    // Two heading rows: volume spans columns 1 and 2, difficulty 3 and 4. Beneath them the second
    // row names the built-in and the formula's number in each pair.
    grid->addWidget(plainLabel(columns.volume(), 11, 600, PaletteRole::muted, table), 0, 1, 1, 2);
    grid->addWidget(plainLabel(columns.difficulty(), 11, 600, PaletteRole::muted, table), 0, 3, 1, 2);
    const QStringList heads{columns.keyword(), numbers.oursShort(), numbers.formulaShort(), numbers.oursShort(),
                            numbers.formulaShort()};
    for (int column = 0; column < heads.size(); ++column)
        grid->addWidget(plainLabel(heads[column], 11, 500, PaletteRole::muted, table), 1, column);
    // The headings take grid rows 0 and 1, so keyword 0 lands in row 2 and keyword 39, the last
    // that is drawn, in row 41.
    for (int index = 0; index < std::min(count, tableLines); ++index) {
        const KeywordRow &row = result.rows[std::size_t(index)];
        const FormulaNumbers &formula = result.numbers[std::size_t(index)];
        const QString flag = marketFlag(row.keyword.marketCode);
        auto *phrase = plainLabel(flag.isEmpty() ? row.keyword.phrase : flag + QLatin1Char(' ') + row.keyword.phrase,
                                  12, 400, PaletteRole::text, table);
        phrase->setObjectName(QStringLiteral("checkRow"));
        grid->addWidget(phrase, index + 2, 0);
        grid->addWidget(plainLabel(wholeOr(row.builtIn.volume), 12, 400, PaletteRole::textSecondary, table), index + 2,
                        1);
        grid->addWidget(plainLabel(wholeOr(formula.volume.value), 12, 500, PaletteRole::text, table), index + 2, 2);
        grid->addWidget(plainLabel(wholeOr(row.builtIn.difficulty), 12, 400, PaletteRole::textSecondary, table),
                        index + 2, 3);
        grid->addWidget(plainLabel(wholeOr(formula.difficulty.value), 12, 500, PaletteRole::text, table), index + 2, 4);
    }
    add(table, "checkTable");
    if (count > tableLines)
        add(plainLabel(numbers.checkMore({.count = count - tableLines}), 12, 400, PaletteRole::muted, m_results),
            "checkMore");
}

// Opens the editor over the context widget and returns at once with the layer. It finishes with
// true after a save and with no value on Cancel.
DialogLayer *showFormulaEditor(QWidget *context, ServiceContainer &services, std::optional<Formula> formula)
{
    const texts::Translations &texts = texts::currentTranslations();
    const auto &numbers = texts.settings().numbers();
    const QString title = formula ? numbers.editTitle({.name = formula->name}) : numbers.newFormula();
    // A passing parent that gives the body the context's theme while it is being built. A QWidget
    // deletes its children, so the body has to have moved into the dialog before this function
    // returns.
    QWidget themed;
    ThemeScope::install(&themed, themeOf(context));
    auto *body = new FormulaEditorBody(formula, readShippedBuiltInKit().formula, &services, texts, &themed);
    auto *dialog = new AppDialog(title, body, 940);
    auto *layer = new DialogLayer(context, dialog);
    // Saving can outlast the dialog, so the save handler and its coroutine hold guarded pointers
    // and not the raw ones.
    QPointer<DialogLayer> guardedLayer = layer;
    QPointer<FormulaEditorBody> guardedBody = body;
    ServiceContainer *container = &services;
    auto *cancel = new PillButton(texts.common().cancel(), [layer] { layer->finish(std::nullopt); });
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *save = new PillButton(
        texts.common().save(),
        [guardedLayer, guardedBody, container] {
            if (!guardedBody || !guardedBody->canSave() || container->isDisposed())
                return;
            // The formula is read before the coroutine starts, so a save in progress does not need
            // the body. As in runCheck, parameters and not captures keep the values alive across
            // the wait.
            [](QPointer<DialogLayer> layer, ServiceContainer *services, Formula formula) -> QCoro::Task<void> {
                try {
                    std::shared_ptr<SaveFormulaUseCase> save = services->make<SaveFormulaUseCase>();
                    co_await (*save)(std::move(formula));
                    if (layer)
                        layer->finish(true);
                } catch (const std::exception &error) {
                    // A failed save gives a notice and leaves the dialog open with the text, so
                    // the user can try again.
                    if (!services->isDisposed())
                        services->resolve<NoticeService>().showErrorNotice(toOperationError(error).message());
                }
            }(guardedLayer, container, guardedBody->formulaFromEditor());
        },
        PillButtonOptions{.selected = false, .filled = true, .padding = {12, 6, 12, 6}, .hint = {}});
    save->setObjectName(QStringLiteral("saveButton"));
    dialog->addAction(cancel);
    dialog->addAction(save);
    // The body emitted changed in its constructor, before anything was connected, so the first
    // state is set by hand.
    save->setEnabled(body->canSave());
    QObject::connect(body, &FormulaEditorBody::changed, layer, [body, save] { save->setEnabled(body->canSave()); });
    // The result changes the height of the body, so the layer has to place the dialog again.
    QObject::connect(body, &FormulaEditorBody::checkEnded, layer, [layer] { layer->relayout(); });
    // Loads the apps in the background so that the dialog opens without waiting for them. If it
    // has been closed by then, the list is dropped.
    [](QPointer<FormulaEditorBody> body, ServiceContainer *services) -> QCoro::Task<void> {
        std::vector<TrackedApp> apps = co_await formulaCheckApps(services);
        if (body)
            body->setApps(std::move(apps));
    }(guardedBody, container);
    layer->show();
    layer->relayout();
    return layer;
}

} // namespace quorvel

/*
 * Builds the numbers mode of the import dialog and keeps a current plan of what the chosen source
 * and columns would store. A change to the source name, a column, a scale or the numbers-only tick
 * ends in replan, which recomputes both plans from the parsed file, refreshes the labels and then
 * emits planChanged. A picked column and an AI reading without trouble go through setColumns,
 * which also rebuilds the pickers, while a scale change writes m_columns directly and skips the
 * rebuild. Nothing is stored here: the plans are held for a caller to read.
 */
#include "app/ui/exchange/number_import_body.h"

#include "app/keywords/ops/keyword_phrase.h"
#include "app/sources/calls/numbers_answers.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/dropdown_pill.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/text_colour.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/glass/text_field.h"
#include "app/ui/keywords/number_scale_row.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace quorvel {

namespace {

constexpr int shownLines = 3;
constexpr int linesForAi = 8;

MenuEntry menuChoice(QString text, QVariant value)
{
    MenuEntry entry;
    entry.text = std::move(text);
    entry.value = std::move(value);
    return entry;
}

QLabel *plainLabel(const QString &text, const char *name, QWidget *parent, bool muted = false)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    // Labels show file names, cells and error messages, so markup in them must appear as typed
    // instead of being rendered.
    label->setTextFormat(Qt::PlainText);
    if (muted) {
        followTextColour(label, paletteMuted);
    }
    return label;
}

} // namespace

NumberImportBody::NumberImportBody(TrackedApp app, ParsedKeywordFile file, QString fileName, QString sourceName,
                                   std::vector<NumberFileLayout> layouts, std::shared_ptr<NumberColumnReader> reader,
                                   QWidget *parent)
    : QWidget(parent)
    , m_app(std::move(app))
    , m_file(std::move(file))
    , m_reader(std::move(reader))
{
    setFont(LogicalFont(13, 400).font());
    const auto &texts = texts::currentTranslations().exchange().import();
    // The widest row decides how many columns can be picked: three heads and a line of five cells
    // give five.
    m_columnCount = int(m_file.heads.size());
    for (const QStringList &cells : m_file.lines)
        m_columnCount = std::max(m_columnCount, int(cells.size()));
    m_columns.phrase = m_file.phraseColumn;
    m_columns.country = m_file.countryColumn;
    // The profile only seeds the source name below; the columns come from numberColumnsOfFile,
    // which can find some without a known layout. When it finds none, the reader's phrase and
    // country columns set above stay.
    const std::optional<ImportColumnProfile> profile = detectImportColumnProfile(m_file.heads, layouts);
    if (const std::optional<NumberImportColumns> found = numberColumnsOfFile(m_file, layouts))
        m_columns = *found;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const qint64 lines = qint64(m_file.lines.size());
    column->addWidget(plainLabel(fileName.isEmpty() ? texts.foundPasted({lines}) : texts.found({lines, fileName}),
                                 "importFound", this));

    column->addWidget(new QLabel(texts.source(), this));
    m_source = new TextField(this);
    m_source->setObjectName(QStringLiteral("sourceField"));
    m_source->setPlaceholderText(texts.sourceHint());
    // The text is set before textChanged is connected: replan writes to m_lines and m_summary,
    // which do not exist yet at this point.
    m_source->setText(profile ? profile->name : normalisedSourceName(sourceName));
    column->addWidget(m_source);
    m_sourceNeeded = plainLabel(texts.sourceNeeded(), "sourceNeeded", this, true);
    column->addWidget(m_sourceNeeded);
    connect(m_source, &QLineEdit::textChanged, this, [this] { replan(); });
    // What goes where, under the source it names: in sight as the dialog opens, however
    // many scale rows the columns bring below.
    m_summary = plainLabel(QString(), "importSummary", this);
    column->addWidget(m_summary);

    // Without a reader m_aiRead stays null, so code that touches the button has to check m_reader
    // first.
    if (m_reader) {
        m_aiRead = new PillButton(texts.aiRead(), [this] { QCoro::connect(readColumnsWithAi(), this, [] {}); });
        m_aiRead->setObjectName(QStringLiteral("aiReadButton"));
        column->addWidget(m_aiRead, 0, Qt::AlignLeft);
    }
    m_aiTrouble = plainLabel(QString(), "aiTrouble", this, true);
    m_aiTrouble->hide();
    column->addWidget(m_aiTrouble);

    m_pickers = new QWidget(this);
    m_pickerColumn = new QVBoxLayout(m_pickers);
    m_pickerColumn->setContentsMargins(0, 0, 0, 0);
    m_pickerColumn->setSpacing(6);
    column->addWidget(m_pickers);

    m_onlyNumbers = new QCheckBox(texts.numbersOnly(), this);
    m_onlyNumbers->setObjectName(QStringLiteral("numbersOnlyBox"));
    // Ticked before the connection for the same reason as the source text: m_lines is still null
    // here.
    m_onlyNumbers->setChecked(true);
    connect(m_onlyNumbers, &QCheckBox::toggled, this, [this] { replan(); });
    column->addWidget(m_onlyNumbers);

    column->addWidget(plainLabel(texts.firstLines(), "firstLinesHead", this, true));
    m_lines = plainLabel(QString(), "firstLines", this);
    column->addWidget(m_lines);
    column->addStretch();
    rebuildColumnPickers();
    replan();
}

QString NumberImportBody::columnLabel(std::optional<int> column) const
{
    return column ? m_file.columnName(*column) : texts::currentTranslations().exchange().import().noColumn();
}

// An absent column travels through the menu as -1 and reaches `pick` as nullopt; real columns keep
// their index from 0.
DropdownPill *NumberImportBody::columnPicker(const char *name, std::optional<int> current, bool optional,
                                             std::function<void(std::optional<int>)> pick)
{
    const auto &texts = texts::currentTranslations().exchange().import();
    QList<MenuEntry> entries;
    if (optional)
        entries.append(menuChoice(texts.noColumn(), QVariant(-1)));
    // At most columns 0 to 199 are offered; the pill's own label does not depend on this list, so
    // a current column beyond it is still named.
    for (int i = 0; i < m_columnCount && i < 200; ++i)
        entries.append(menuChoice(m_file.columnName(i), QVariant(i)));
    auto *picker = new DropdownPill(
        columnLabel(current), QVariant(current.value_or(-1)), entries,
        [pick = std::move(pick)](const QVariant &value) {
            pick(value.toInt() < 0 ? std::nullopt : std::optional<int>(value.toInt()));
        },
        texts.columnHint(), 260, m_pickers);
    picker->setObjectName(QLatin1String(name));
    return picker;
}

void NumberImportBody::rebuildColumnPickers()
{
    // A changed column brings a scale row of its own ("volume:<column>"): rebuilt whole.
    while (QLayoutItem *item = m_pickerColumn->takeAt(0)) {
        // A picker's own choice rebuilds them: gone from sight now, deleted once it returned.
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        // takeAt hands the layout item over to the caller, and deleting it leaves its widget
        // alone, hence the separate deleteLater.
        delete item;
    }
    const auto &texts = texts::currentTranslations();
    const auto &import = texts.exchange().import();
    const auto &heads = texts.exchange().columns();
    const auto addPicker = [this](const QString &label, DropdownPill *picker) {
        m_pickerColumn->addWidget(new QLabel(label, m_pickers));
        m_pickerColumn->addWidget(picker, 0, Qt::AlignLeft);
    };
    addPicker(import.phrasesColumn(), columnPicker("phrasesColumn", m_columns.phrase, false, [this](auto column) {
                  // Each picker changes one field of a fresh copy, so the other columns and both
                  // scales carry over. Moving the volume from column 2 to 4 keeps the scale
                  // already set.
                  NumberImportColumns next = m_columns;
                  next.phrase = column.value_or(0);
                  setColumns(next);
              }));
    addPicker(import.countriesColumn(), columnPicker("countriesColumn", m_columns.country, true, [this](auto column) {
                  NumberImportColumns next = m_columns;
                  next.country = column;
                  setColumns(next);
              }));
    addPicker(heads.volume(), columnPicker("volumeColumn", m_columns.volume, true, [this](auto column) {
                  NumberImportColumns next = m_columns;
                  next.volume = column;
                  setColumns(next);
              }));
    // A scale row exists only while its column is chosen; picking no column removes it at the next
    // rebuild, yet the scale itself stays in m_columns and returns with the next column.
    if (m_columns.volume) {
        auto *scale = new NumberScaleRow(
            m_columns.volumeScale,
            [this](const NumberScale &s) {
                // Replans without a rebuild, since a rebuild would replace this very row while it
                // is being edited.
                m_columns.volumeScale = s;
                replan();
            },
            m_pickers);
        scale->setObjectName(QStringLiteral("volume:%1").arg(*m_columns.volume));
        // One line in this dialog's width: never squeezed below it.
        scale->setMinimumHeight(scale->sizeHint().height());
        m_pickerColumn->addWidget(scale);
    }
    addPicker(heads.difficulty(), columnPicker("difficultyColumn", m_columns.difficulty, true, [this](auto column) {
                  NumberImportColumns next = m_columns;
                  next.difficulty = column;
                  setColumns(next);
              }));
    if (m_columns.difficulty) {
        auto *scale = new NumberScaleRow(
            m_columns.difficultyScale,
            [this](const NumberScale &s) {
                m_columns.difficultyScale = s;
                replan();
            },
            m_pickers);
        scale->setObjectName(QStringLiteral("difficulty:%1").arg(*m_columns.difficulty));
        // One line in this dialog's width: never squeezed below it.
        scale->setMinimumHeight(scale->sizeHint().height());
        m_pickerColumn->addWidget(scale);
    }
}

void NumberImportBody::setColumns(const NumberImportColumns &columns)
{
    m_columns = columns;
    rebuildColumnPickers();
    replan();
}

QString NumberImportBody::sourceName() const
{
    return normalisedSourceName(m_source->text());
}

bool NumberImportBody::onlyNumbers() const
{
    return m_onlyNumbers->isChecked();
}

void NumberImportBody::setOnlyNumbers(bool only)
{
    // A real change reaches replan through the toggled signal; setting the value it already has
    // emits nothing and plans nothing.
    m_onlyNumbers->setChecked(only);
}

bool NumberImportBody::canImport() const
{
    // Reads the plan of the last replan. At least one number is required even when phrases are to
    // be added too, so a table that yields phrases alone cannot be imported.
    return !sourceName().isEmpty() && !m_plan.numbers.empty();
}

QCoro::Task<void> NumberImportBody::readColumnsWithAi()
{
    // The disabled button doubles as the mark of a running reading: a second call returns at once
    // until the first has finished.
    if (!m_reader || !m_aiRead->isEnabled())
        co_return;
    const auto &texts = texts::currentTranslations().exchange().import();
    // The body may be deleted while the reading is awaited; this pointer turns null then, and it
    // is tested before any member is touched again.
    QPointer<NumberImportBody> self = this;
    m_aiRead->setEnabled(false);
    m_aiRead->setText(texts.aiReading());
    m_aiTrouble->hide();
    // Copies up to the first eight lines, so the reader gets its own sample: 5 lines send 5, 500
    // send 8.
    std::vector<QStringList> lines(m_file.lines.begin(),
                                   m_file.lines.begin() + std::min<size_t>(m_file.lines.size(), linesForAi));
    std::optional<AiNumberColumns> read;
    QString failure;
    try {
        auto reading = (*m_reader)(m_file.heads, std::move(lines));
        read = co_await reading;
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    m_aiRead->setEnabled(true);
    m_aiRead->setText(texts.aiRead());
    // One trouble is shown at a time: the exception's message, else the wrong names, else the
    // missing phrase column. A reading with wrong names is dropped whole, even if it also brought
    // columns.
    QString trouble = failure;
    if (read && !read->wrong.isEmpty())
        trouble = texts.aiWrong({read->wrong.join(QStringLiteral("”, “"))});
    else if (read && !read->columns)
        trouble = texts.aiNoPhrase();
    if (!trouble.isEmpty()) {
        m_aiTrouble->setText(trouble);
        m_aiTrouble->show();
        co_return;
    }
    // An exception with an empty message gets this far with no trouble and no reading, and leaves
    // the columns as they were. When there is a reading, its columns are set, as the missing case
    // returned above.
    if (read)
        setColumns(*read->columns);
}

QStringList NumberImportBody::firstLines() const
{
    const auto &texts = texts::currentTranslations().exchange().import();
    const auto cell = [](const QStringList &cells, std::optional<int> column) {
        // Lines may be shorter than the heads; a column past the end of a line reads as an empty
        // cell.
        return column && *column < cells.size() ? cells[*column] : QString();
    };
    const auto scaled = [&](const QStringList &cells, std::optional<int> column, const NumberScale &scale) {
        const std::optional<int> number =
            column ? scaledNumber(scale, parseImportedNumber(cell(cells, column))) : std::nullopt;
        // A dash marks a missing column or a cell that gives no number, which keeps it apart from
        // a real 0.
        return number ? QString::number(*number) : QStringLiteral("—");
    };
    QStringList lines;
    for (const QStringList &cells : m_file.lines) {
        // Counts the lines shown, not the lines passed: with an empty phrase in the first line,
        // lines two to four appear.
        if (lines.size() == shownLines)
            break;
        const QString phrase = normalisedPhrase(cell(cells, m_columns.phrase));
        if (phrase.isEmpty())
            continue;
        lines << texts.lineRead({phrase, scaled(cells, m_columns.volume, m_columns.volumeScale),
                                 scaled(cells, m_columns.difficulty, m_columns.difficultyScale)});
    }
    return lines;
}

QStringList NumberImportBody::summaryLines() const
{
    const auto &texts = texts::currentTranslations().exchange().import();
    QStringList lines;
    if (!onlyNumbers()) {
        // Counted per market, so a phrase planned in two markets counts twice: 10 in one and 5 in
        // another give 15.
        qint64 phrases = 0;
        for (const auto &[market, planned] : m_phrasePlan.byMarket)
            phrases += qint64(planned.size());
        lines << texts.phrasesGo({phrases});
    }
    lines << texts.numbersGo({qint64(m_plan.numbers.size()), sourceName()});
    if (m_plan.noNumber > 0)
        lines << texts.noNumber({qint64(m_plan.noNumber)});
    if (m_plan.unknownCountry > 0)
        lines << texts.numbersUnknown({qint64(m_plan.unknownCountry)});
    if (m_plan.invalid > 0)
        lines << texts.invalid({qint64(m_plan.invalid)});
    return lines;
}

void NumberImportBody::replan()
{
    // The day goes in empty and the read time null, as this plan serves the preview and the count;
    // the storing step described in number_import.h stamps today's day.
    m_plan = planNumberImport(m_file, m_columns, m_app, numberFileSourceId(sourceName()), QString(), QDateTime());
    // Works on a copy, so the picked columns steer the phrase plan while m_file keeps what the
    // reader found.
    ParsedKeywordFile phrases = m_file;
    phrases.phraseColumn = m_columns.phrase;
    phrases.countryColumn = m_columns.country;
    phrases.fromExport = false; // the numbers mode brings no marks
    // With numbers only, the phrase plan is emptied, so phrases planned before the tick do not
    // linger for a caller.
    m_phrasePlan = onlyNumbers() ? KeywordImportPlan{} : planKeywordImport(phrases, m_app);
    m_sourceNeeded->setVisible(sourceName().isEmpty());
    // The labels come after both plans, because summaryLines reads them instead of computing its
    // own.
    m_lines->setText(firstLines().join(QLatin1Char('\n')));
    m_summary->setText(summaryLines().join(QLatin1Char('\n')));
    // Emitted last, so a listener that asks for the plan or canImport gets the new state. The
    // constructor's own emission comes before a caller can connect; the caller has to read the
    // first state itself.
    emit planChanged();
}

} // namespace quorvel

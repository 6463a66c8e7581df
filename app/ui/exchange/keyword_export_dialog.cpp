/*
 * Runs a keyword export from the choice of rows to the written file. KeywordExportBody holds the
 * choices; openKeywordExportDialog shows it, carries the choices out in the dialog's result, asks
 * for a path and then starts the export use case. While that runs, a second dialog shows the
 * progress and shares a cancel token with the export. The function is a coroutine, so after a wait
 * it must not assume that the host widget or a dialog still exists.
 */
#include "app/ui/exchange/keyword_export_dialog.h"

#include "app/core/settings/notice_service.h"
#include "app/core/tasks/cancel_token.h"
#include "app/core/util/clock.h"
#include "app/core/util/failures.h"
#include "app/core/exchange/xlsx_workbook.h"
#include "app/keywords/export/exchange_use_cases.h"
#include "app/keywords/export/keyword_export_file.h"
#include "app/keywords/history/keyword_history_report.h"
#include "app/sources/routing/day_key.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/dropdown_pill.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/controls/toggle_switch.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/text_colour.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/settings_page/file_chooser_service.h"

#include <QButtonGroup>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {

MenuEntry menuChoice(QString text, QVariant value)
{
    MenuEntry entry;
    entry.text = std::move(text);
    entry.value = std::move(value);
    return entry;
}

// Periods in days, offered after the "all days" entry, which the constructor adds itself.
const QList<int> periodChoices = {7, 30, 90, 365};

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(LogicalFont(13, 600).font());
    return label;
}

// The left margin of 24 sets the note in from the option or heading it explains. Plain text format
// keeps Qt from reading the text as markup.
QLabel *note(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    followTextColour(label, paletteMuted);
    label->setContentsMargins(24, 0, 0, 4);
    return label;
}

// The id is the numeric value of an enum entry: rows() and format() cast the checked id straight
// back, so it must match the enum.
QRadioButton *option(const QString &text, const QString &name, QButtonGroup *group, int id, QWidget *parent)
{
    auto *button = new QRadioButton(text, parent);
    button->setObjectName(name);
    group->addButton(button, id);
    return button;
}

// An empty period means the whole history; 30 gives the text for 30 days.
QString periodLabel(std::optional<int> days)
{
    const auto &texts = texts::currentTranslations().exchange().export_();
    return days ? texts.days({qint64(*days)}) : texts.allDays();
}

// Proposes a file in the home folder named after the app. An app called "Chess: Go/Pro" gives a
// name that starts with "Chess_ Go_Pro".
QString suggestedPath(const TrackedApp &app, EExportFormat format, bool withHistory)
{
    QString name = app.name + QLatin1Char(' ') + texts::currentTranslations().exchange().export_().fileKeywords();
    // Replaces characters that file systems refuse or read as path separators. This has to happen
    // before the name joins the home folder, whose own slashes must stay.
    for (const QChar c : QStringLiteral("/\\:*?\"<>|"))
        name.replace(c, QLatin1Char('_'));
    return QDir::home().filePath(name + QLatin1Char('.') + keywordExportExtension(format, withHistory));
}

// The extension depends on the history choice as well as the format, so both are passed on. An
// extension of "csv" gives the filter "CSV (*.csv)".
QString fileFilter(EExportFormat format, bool withHistory)
{
    const QString extension = keywordExportExtension(format, withHistory);
    return QStringLiteral("%1 (*.%2)").arg(extension.toUpper(), extension);
}

// The dialog that says the export runs; its one button stops it.
DialogLayer *workingLayer(QWidget *context, const std::shared_ptr<CancelToken> &token)
{
    const auto &texts = texts::currentTranslations();
    auto *body = new QLabel(texts.exchange().export_().working());
    body->setObjectName(QStringLiteral("exportWorking"));
    auto *dialog = new AppDialog(texts.exchange().export_().title(), body, 360);
    auto *layer = new DialogLayer(context, dialog);
    // Stopping only cancels the token. This dialog stays up until the export has ended and
    // openKeywordExportDialog closes it.
    auto *stop = new PillButton(texts.common().cancel(), [token] { token->cancel(); });
    stop->setObjectName(QStringLiteral("stopExport"));
    dialog->addAction(stop);
    layer->relayout();
    return layer;
}

} // namespace

// Returns a reference into the request and copies nothing, so the request must outlive the use of
// the result.
const std::vector<KeywordRow> &exportRowsOf(const KeywordExportRequest &request, ExportRows rows)
{
    switch (rows) {
    case ExportRows::picked:
        return request.picked;
    case ExportRows::shown:
        return request.shown;
    case ExportRows::all:
        break;
    }
    return request.all;
}

// Builds the three groups of choices. The request is read for its counts and the app's kind and is
// not kept, so the rows must be looked up again in the request after the dialog closes.
KeywordExportBody::KeywordExportBody(const KeywordExportRequest &request, QWidget *parent)
    : QWidget(parent)
    , m_rows(new QButtonGroup(this))
    , m_formats(new QButtonGroup(this))
{
    setFont(LogicalFont(13, 400).font()); // the children take it
    const auto &texts = texts::currentTranslations().exchange().export_();
    const bool idea = request.app.kind == EAppKind::idea;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    column->addWidget(heading(texts.which(), this));
    // With no picked rows the option is left out altogether, and the group then has no button with
    // the id of ExportRows::picked.
    if (!request.picked.empty())
        column->addWidget(option(texts.picked({qint64(request.picked.size())}), QStringLiteral("rowsPicked"), m_rows,
                                 int(ExportRows::picked), this));
    column->addWidget(option(texts.shown({qint64(request.shown.size())}), QStringLiteral("rowsShown"), m_rows,
                             int(ExportRows::shown), this));
    column->addWidget(
        option(texts.all({qint64(request.all.size())}), QStringLiteral("rowsAll"), m_rows, int(ExportRows::all), this));
    column->addWidget(note(texts.allNote(), this));
    // Must come after the buttons are in the group, since choose() finds them by id. It also
    // guarantees that rows() has a checked button to read from the start.
    choose(request.picked.empty() ? ExportRows::shown : ExportRows::picked);

    column->addWidget(heading(texts.what(), this));
    column->addWidget(new QLabel(texts.keywords(), this));
    column->addWidget(note(idea ? texts.keywordsNoteIdea() : texts.keywordsNote(), this));
    auto *historyRow = new QHBoxLayout;
    // The callback uses m_period, which is assigned further down, so it must not run before the
    // constructor has reached that point.
    m_history = new ToggleSwitch(true, [this](bool value) {
        m_history->setValue(value);
        m_period->setEnabled(value);
    });
    m_history->setObjectName(QStringLiteral("historySwitch"));
    historyRow->addWidget(m_history);
    historyRow->addWidget(new QLabel(texts.history(), this));
    // The first entry carries an invalid QVariant, which stands for "all days"; the others carry
    // their number of days.
    QList<MenuEntry> periods{menuChoice(periodLabel(std::nullopt), QVariant())};
    for (const int days : periodChoices)
        periods.append(menuChoice(periodLabel(days), QVariant(days)));
    m_period = new DropdownPill(
        periodLabel(std::nullopt), QVariant(), periods,
        [this](const QVariant &value) {
            // Validity has to be tested first, as toInt() on an invalid value gives 0, not "all
            // days". Picking the 90-day entry stores 90; picking the first one empties m_days.
            m_days = value.isValid() ? std::optional<int>(value.toInt()) : std::nullopt;
            m_period->setLabel(periodLabel(m_days));
        },
        QString(), 160, this);
    m_period->setObjectName(QStringLiteral("historyPeriod"));
    historyRow->addStretch();
    historyRow->addWidget(m_period);
    column->addLayout(historyRow);
    column->addWidget(note(idea ? texts.historyNoteIdea() : texts.historyNote(), this));

    column->addWidget(heading(texts.format(), this));
    column->addWidget(option(texts.xlsx(), QStringLiteral("formatXlsx"), m_formats, int(EExportFormat::xlsx), this));
    column->addWidget(note(texts.xlsxNote(), this));
    column->addWidget(option(texts.csv(), QStringLiteral("formatCsv"), m_formats, int(EExportFormat::csv), this));
    column->addWidget(note(texts.csvNote(), this));
    column->addWidget(option(texts.json(), QStringLiteral("formatJson"), m_formats, int(EExportFormat::json), this));
    column->addWidget(note(texts.jsonNote(), this));
    // Gives the format group its checked button, so format() never casts the -1 of an empty
    // choice.
    chooseFormat(EExportFormat::xlsx);
    column->addStretch();
}

// checkedId() would be -1 with nothing checked. The constructor checks a button, and an exclusive
// group, Qt's default, keeps one checked.
ExportRows KeywordExportBody::rows() const
{
    return ExportRows(m_rows->checkedId());
}

bool KeywordExportBody::withHistory() const
{
    return m_history->value();
}

EExportFormat KeywordExportBody::format() const
{
    return EExportFormat(m_formats->checkedId());
}

// A choice without a button changes nothing: asking for picked when the request has no picked rows
// leaves the shown rows checked.
void KeywordExportBody::choose(ExportRows rows)
{
    if (QAbstractButton *button = m_rows->button(int(rows)))
        button->setChecked(true);
}

void KeywordExportBody::chooseFormat(EExportFormat format)
{
    if (QAbstractButton *button = m_formats->button(int(format)))
        button->setChecked(true);
}

// Does the same two steps as the switch's own callback, so the period is never enabled beside a
// history that is off. The chosen period itself is kept for when the history comes back on.
void KeywordExportBody::setWithHistory(bool value)
{
    m_history->setValue(value);
    m_period->setEnabled(value);
}

// The request and the services are taken by value, because the coroutine goes on after the
// caller's statement has ended. Without a host, chooser, notices or export use case nothing opens.
QCoro::Task<void> openKeywordExportDialog(QWidget *context, KeywordExportRequest request,
                                          KeywordExchangeServices services)
{
    if (!context || !services.files || !services.notices || !services.exportKeywords)
        co_return;
    const auto &texts = texts::currentTranslations();
    auto *body = new KeywordExportBody(request);
    auto *dialog = new AppDialog(texts.exchange().export_().title(), body, 480, 720);
    auto *layer = new DialogLayer(context, dialog);
    // An empty result means cancelled, and the coroutine then ends before a path is asked for.
    auto *cancel = new PillButton(texts.common().cancel(), [layer] { layer->finish(std::nullopt); });
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *save = new PillButton(
        texts.exchange().export_().save(),
        [layer, body] {
            // The choice travels in the result: the body goes with the layer.
            layer->finish(QVariantMap{{QStringLiteral("rows"), int(body->rows())},
                                      {QStringLiteral("history"), body->withHistory()},
                                      {QStringLiteral("days"), body->days() ? QVariant(*body->days()) : QVariant()},
                                      {QStringLiteral("format"), int(body->format())}});
        },
        PillButtonOptions{.selected = false, .filled = true, .padding = {12, 6, 12, 6}, .hint = {}});
    save->setObjectName(QStringLiteral("saveButton"));
    dialog->addAction(cancel);
    dialog->addAction(save);
    layer->relayout();
    // The wait goes through this handle; the layer and the body are not touched again once the
    // result is there.
    const PendingResult<QVariant> result = layer->result();
    layer->show();
    const std::optional<QVariant> value = co_await result;
    if (!value)
        co_return;
    // The keys and types must match the map built by the save button: enums travel as integers and
    // are cast back here.
    const QVariantMap choice = value->toMap();
    const auto format = EExportFormat(choice.value(QStringLiteral("format")).toInt());
    const bool withHistory = choice.value(QStringLiteral("history")).toBool();
    // Stays a QVariant for now, because being invalid is what marks "all days".
    const QVariant days = choice.value(QStringLiteral("days"));

    // The host may be destroyed while the file chooser is open; the pointer then turns null and
    // the export is not started.
    QPointer<QWidget> shown = context;
    const std::optional<QString> path = co_await services.files->pickSaveFile(
        context, texts.exchange().export_().title(), suggestedPath(request.app, format, withHistory),
        fileFilter(format, withHistory));
    if (!path || !shown)
        co_return;

    KeywordExportData data;
    data.app = request.app;
    data.competitors = request.rivals;
    data.extraColumns = request.extraColumns;
    // The rows go in with an empty history. The export use case is told below whether to read it
    // and for how many days.
    for (const KeywordRow &row : exportRowsOf(request, ExportRows(choice.value(QStringLiteral("rows")).toInt())))
        data.entries.push_back(KeywordWithHistory{row, {}});
    // Shared by the stop button and the export, so it lives as long as either of them needs it.
    const auto token = std::make_shared<CancelToken>();
    QPointer<DialogLayer> working = workingLayer(context, token);
    working->show();
    // The history read tells how far it is; the file's writing after it says "Exporting…".
    const QPointer<QLabel> said = working->findChild<QLabel *>(QStringLiteral("exportWorking"));
    // With 3 of 10 read the label shows the count. With 10 of 10, or a total of 0, done is no
    // longer below total and the label returns to the general text. A label that has gone is
    // skipped.
    const std::function<void(int, int)> progress = [said](int done, int total) {
        if (!said)
            return;
        const auto &texts = texts::currentTranslations();
        said->setText(done < total ? texts.exchange().export_().reading({.done = done, .total = total})
                                   : texts.exchange().export_().working());
    };
    // The specific failures are caught before std::exception, which would otherwise take any of
    // them derived from it and lose their own wording.
    try {
        auto writing = (*services.exportKeywords)(std::move(data), request.marketScales, format, withHistory,
                                                  days.isValid() ? std::optional<int>(days.toInt()) : std::nullopt,
                                                  *path, token, progress);
        const QString written = co_await writing;
        services.notices->showSuccessNotice(texts.exchange().export_().saved({written}), true);
    } catch (const ExportCancelled &) {
        // Stopped: no file, nothing to tell.
    } catch (const SheetTooLongError &error) {
        services.notices->showErrorNotice(texts.exchange().export_().tooLong({qint64(error.rows())}), true);
    } catch (const FileSystemError &error) {
        services.notices->showErrorNotice(error.message() + QStringLiteral(": ") + error.path(), true);
    } catch (const std::exception &error) {
        services.notices->showErrorNotice(QString::fromUtf8(error.what()), true);
    }
    // Reached after success, a stop and the failures caught above, so the working dialog does not
    // stay behind. The pointer is null if the dialog went earlier.
    if (working)
        working->finish(std::nullopt);
}

} // namespace quorvel

/*
 * Builds the settings section on where keyword numbers come from: a picker per store for the main
 * source of volume and of difficulty, then a list of the sources with their status, column
 * switches and menu. The section holds a function that makes the groups, and the entries hold
 * functions that make their widgets, so these run after the build and carry what they need in
 * their captures. Counts of kept numbers live in the page controller; while they are absent the
 * rows show without them and a read is started. Switches and deletes go through coroutines that
 * change the settings current at that moment and turn exceptions into notices.
 */
#include "app/ui/settings_numbers/numbers_section.h"

#include "app/core/controllers/settings_page_controller.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/db/local_database.h"
#include "app/core/services/service_container.h"
#include "app/core/settings/notice_service.h"
#include "app/core/settings/settings_store.h"
#include "app/core/util/operation_error.h"
#include "app/keywords/numbers/extra_number_columns.h"
#include "app/keywords/numbers/formula_save.h"
#include "app/keywords/numbers/main_number_source.h"
#include "app/keywords/numbers/number_results.h"
#include "app/keywords/numbers/number_source_names.h"
#include "app/keywords/numbers/number_settings_use_cases.h"
#include "app/keywords/numbers/number_sources.h"
#include "app/keywords/numbers/numbers_section_rows.h"
#include "app/sources/runtime/module_manager.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/app_menu.h"
#include "app/ui/controls/menu_button.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/controls/toggle_switch.h"
#include "app/ui/keywords/history_sparkline.h"
#include "app/ui/settings_numbers/formula_editor.h"
#include "app/ui/settings_page/settings_row.h"
#include "app/ui/core/wrapped_label.h"
#include "app/ui/settings_sources/note_lines.h"
#include "app/ui/settings_sources/source_marks.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>

namespace quorvel {

namespace {

// One width in pixels for the captions, the pickers and the switch cells, so that the columns of
// both groups keep the same width.
constexpr int columnWidth = 150;
// The order here is the order of the store rows in the first group.
const std::vector<EStore> allStores{EStore::appStore, EStore::googlePlay, EStore::ruStore};

// Errors can arrive after a wait, when the services are already disposed; the notice is then
// dropped, as there is nothing left to resolve the notice service from.
void showError(ServiceContainer *services, const std::exception &error)
{
    if (services && !services->isDisposed())
        services->resolve<NoticeService>().showErrorNotice(toOperationError(error).message());
}

// No value means that the counts have not been read yet, while an empty list means that they were
// read and nothing is kept. The status line depends on this difference: blank in the first case, a
// "none yet" text in the second.
std::optional<std::vector<SourceTally>> talliesOf(const SettingsPageController *controller)
{
    if (!controller || !controller->numberSourceStats.value())
        return std::nullopt;
    std::vector<SourceTally> tallies;
    for (const NumberSourceStat &stat : *controller->numberSourceStats.value())
        tallies.push_back({stat.source, stat.phraseCount, stat.latestDay});
    return tallies;
}

// The controller comes as a QPointer held in the coroutine's own frame, because the page can close
// while the database is being read. Exceptions are caught here since callers drop the returned
// task, and nobody else would see them.
QCoro::Task<void> loadTallies(QPointer<SettingsPageController> controller, ServiceContainer *services)
{
    try {
        const std::vector<SourceTally> tallies = co_await readNumberTallies(services->resolve<LocalDatabase>());
        // The pointer is tested after the wait, not before it: a page that closed meanwhile has
        // nowhere to put the result, so it is discarded.
        if (!controller)
            co_return;
        std::vector<NumberSourceStat> stats;
        // The two structs list the same three fields in a different order: phrases, day, source
        // here, but source, phrases, day in talliesOf. The initialisers go by position, so a
        // change to either struct has to be followed in both loops.
        for (const SourceTally &tally : tallies)
            stats.push_back({tally.phrases, tally.newestDay, tally.source});
        controller->numberSourceStats.set(stats);
    } catch (const std::exception &error) {
        showError(services, error);
    }
}

// Starts the read of the kept numbers once the window has drawn the section's first frame:
// the rows show without them meanwhile, as they would until any read returns, and the read
// no longer takes the processor from the frame. A window that draws no frame soon (hidden
// or minimised right after the page opened) has them read all the same. One per page,
// going with it.
class TallyReadAfterFrame : public QObject
{
public:
    // The longest the read waits for a frame.
    static constexpr std::chrono::milliseconds mostWait{300};

    // Called whenever the groups are made without counts, so it must bear being called several
    // times while one read is still waiting.
    static void start(SettingsPageController *controller, ServiceContainer *services, QWidget *screen)
    {
        // A waiting instance is a child of the controller, which makes the children the record of
        // whether one exists. The class has no Q_OBJECT macro, so it is found by dynamic_cast and
        // not by qobject_cast.
        for (QObject *child : controller->children())
            if (dynamic_cast<TallyReadAfterFrame *>(child))
                return; // already waiting for the frame
        // With no visible window there is no frame to wait for, so the read starts at once and no
        // filter or timer is set up.
        if (!screen || !screen->window()->isVisible()) {
            loadTallies(controller, services);
            return;
        }
        // Not stored anywhere: the controller owns it as its parent, and it deletes itself once it
        // has run.
        new TallyReadAfterFrame(controller, services, screen->window());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Several such events can come before the first queued call runs, and each queues one
        // more; read() lets only the first through. With `this` as the context, Qt drops the calls
        // still queued when the object is destroyed.
        if (watched == m_window && (event->type() == QEvent::UpdateRequest || event->type() == QEvent::Paint))
            // Queued behind the frame this event draws.
            QTimer::singleShot(0, this, &TallyReadAfterFrame::read);
        // Returning false lets the window handle the event as usual; true would swallow the very
        // paint that is being waited for.
        return false;
    }

private:
    TallyReadAfterFrame(SettingsPageController *controller, ServiceContainer *services, QWidget *window)
        : QObject(controller)
        , m_services(services)
        , m_window(window)
    {
        // The filter sits on the top-level window. The timer below starts at the same time, and
        // whichever of the two comes first does the read.
        window->installEventFilter(this);
        QTimer::singleShot(mostWait, this, &TallyReadAfterFrame::read);
    }

    void read()
    {
        // Both the frame and the 300 ms timer lead here. The first call finds false, sets true and
        // goes on; a later one finds true and leaves, so there is one read per instance.
        if (std::exchange(m_read, true))
            return;
        if (m_window)
            m_window->removeEventFilter(this);
        // The cast holds because the constructor is private and start(), its one caller, passes a
        // SettingsPageController as the parent.
        auto *controller = static_cast<SettingsPageController *>(parent());
        if (!m_services->isDisposed())
            loadTallies(controller, m_services);
        // Deferred and not immediate, since this runs inside a call made on the object itself.
        deleteLater();
    }

    ServiceContainer *m_services;
    // The window may be destroyed before the timer fires, and the pointer then turns null, so
    // read() skips removing the filter.
    QPointer<QWidget> m_window;
    bool m_read = false;
};

// Takes a function from settings to settings, not a finished value, so that the change is made on
// what the store holds now. Rows are built from a snapshot: if two switches are flipped one after
// the other, saving the snapshot with one change would undo the other. The function is taken by
// value so that it lives in the coroutine's frame.
QCoro::Task<void> saveSettingsOf(ServiceContainer *services, std::function<AppSettings(const AppSettings &)> change)
{
    try {
        SettingsStore &settings = services->resolve<SettingsStore>();
        AppSettings next = change(settings.current());
        co_await settings.saveSettings(std::move(next));
    } catch (const std::exception &error) {
        showError(services, error);
    }
}

// A plain text the label draws itself, taking its colour as it paints; one broken into
// lines of its own is left to the label beneath, which breaks it where it says.
void setLineText(WrappedLabel *label, const QString &text)
{
    if (!NoteLines::fits(text)) {
        label->setTextFormat(Qt::PlainText);
        label->setText(text);
    } else {
        label->setPlainText(text);
    }
}

// The built-in formula the app ships: read from its resources once, as it never changes.
const BuiltInFormula &shippedFormula()
{
    static const BuiltInFormula formula = readShippedBuiltInKit().formula;
    return formula;
}

// The built-in source and the formulas have a text of their own. For the rest the kept count comes
// first; without one the line stays blank until the counts are read, so that it does not say
// "none" too early. Only then does a module that works numbers out itself get its own wording.
QString statusOf(const NumberSourceRow &row, const AppSettings &settings, bool talliesLoaded, bool worksOut,
                 const texts::Translations &texts)
{
    const auto &numbers = texts.settings().numbers();
    switch (row.kind) {
    case SourceRowKind::builtIn:
        return numbers.builtInNote();
    case SourceRowKind::formula:
        return row.formula ? formulaSummary(*row.formula, settings.leads, shippedFormula()) : QString();
    case SourceRowKind::module:
    case SourceRowKind::file:
    case SourceRowKind::gone:
        break;
    }
    if (row.tally)
        return numbers.keptLine(
            {.count = row.tally->phrases,
             .date = row.tally->newestDay.isEmpty() ? QStringLiteral("–") : dayAndMonthText(row.tally->newestDay)});
    if (!talliesLoaded)
        return {};
    return row.kind == SourceRowKind::module && worksOut ? numbers.moduleWorksOut() : numbers.noneYet();
}

// The built-in source gives an empty word, which callers take as "no chip" and leave out of the
// entry's description.
QString kindWord(SourceRowKind kind, const texts::Translations &texts)
{
    const auto &numbers = texts.settings().numbers();
    switch (kind) {
    case SourceRowKind::module:
        return numbers.kindModule();
    case SourceRowKind::file:
        return numbers.kindFile();
    case SourceRowKind::formula:
        return numbers.kindFormula();
    case SourceRowKind::gone:
        return numbers.kindGone();
    case SourceRowKind::builtIn:
        break;
    }
    return {};
}

// The picker of one store's main source of one kind, or a plain text when nothing else
// can be chosen.
QWidget *mainSourcePicker(EStore store, NumberKind kind, const AppSettings &settings,
                          const std::vector<NumberSourceChoice> &entries, ServiceContainer *services,
                          const texts::Translations &texts, bool *gone, QWidget *parent)
{
    // The lead in force for this store and kind. It is then looked up among the choices on offer,
    // where it may be absent because its source is no longer there or does not serve this kind.
    const NumberLead current = kind == NumberKind::volume ? volumeSourceFor(settings.leads, store)
                                                          : difficultySourceFor(settings.leads, store);
    const std::vector<MainSourceChoice> choices = mainSourceChoices(entries, store, kind);
    QString shown;
    bool found = false;
    for (const MainSourceChoice &choice : choices)
        if (choice.source == current) {
            shown = choice.name;
            found = true;
        }
    // The lead in the settings is not on offer: it is still shown by a label, and the caller is
    // told. The flag is only ever set, never cleared, so one flag can serve both pickers of a
    // store.
    if (!found) {
        shown = numberSourceLabel(current, entries, kind);
        *gone = true;
    }
    QWidget *picker = nullptr;
    // A single choice becomes plain text only when it is also the current lead. If the lead is
    // missing and one choice remains, the menu has two items, the missing lead and that choice, so
    // the user can still move to it.
    if (choices.size() == 1 && found) {
        auto *text = new WrappedLabel(13, 400, PaletteRole::textSecondary, 1, parent);
        setLineText(text, shown);
        text->setMinimumHeight(34);
        picker = text;
    } else {
        QList<MenuEntry> items;
        if (!found)
            items.append(MenuEntry{.text = shown, .value = numberLeadText(current)});
        for (const MainSourceChoice &choice : choices)
            items.append(MenuEntry{.text = choice.name, .value = numberLeadText(choice.source)});
        const auto &numbers = texts.settings().numbers();
        const QString tip = kind == NumberKind::volume
            ? numbers.mainVolumeIn({.store = storeDisplayName(store), .name = shown})
            : numbers.mainDifficultyIn({.store = storeDisplayName(store), .name = shown});
        // Menu values travel as text: numberLeadText writes them and numberLeadFromText reads them
        // back in the handler. A text that does not parse is ignored and the lead stays as it was.
        picker = new SettingsRow(
            numberLeadText(current), shown, items,
            [services, store, kind](const QVariant &picked) {
                const auto lead = numberLeadFromText(picked.toString());
                if (!lead || !services || services->isDisposed())
                    return;
                chooseMainNumberSource(services->resolve<SettingsStore>(), store, kind, *lead);
            },
            tip, columnWidth, parent);
    }
    picker->setFixedWidth(columnWidth);
    picker->setObjectName(QStringLiteral("lead/") + storeDisplayName(store) + QLatin1Char('/') +
                          (kind == NumberKind::volume ? QStringLiteral("volume") : QStringLiteral("difficulty")));
    return picker;
}

// The formula and the context are held by value, the context as a QPointer, because the row that
// asked may be rebuilt or destroyed while the dialog is open.
QCoro::Task<void> deleteFormulaAction(QPointer<QWidget> context, ServiceContainer *services, Formula formula)
{
    const auto &texts = texts::currentTranslations();
    const auto &numbers = texts.settings().numbers();
    // Read before the question is asked, so that the dialog can name the stores where this formula
    // leads; with none, the plain wording is used.
    const QStringList places = formulaLeadPlaces(services->resolve<SettingsStore>().current().leads, formula.id);
    auto *body = new WrappedLabel(13, 400, PaletteRole::textSecondary, 1.45);
    body->setTextFormat(Qt::PlainText);
    body->setText(places.isEmpty() ? numbers.deleteBody()
                                   : numbers.deleteLeading({.stores = places.join(QStringLiteral(", "))}));
    body->setObjectName(QStringLiteral("deleteBody"));
    if (!context)
        co_return;
    const ConfirmRequestLabels labels{numbers.deleteTitle({.name = formula.name}), texts.common().delete_(),
                                      texts.common().cancel(), 480};
    const bool yes = co_await askToConfirm(context, body, labels);
    // The context is not needed after the answer, so only the services are checked again: the
    // delete still goes through if the row has gone meanwhile.
    if (!yes || services->isDisposed())
        co_return;
    const QString id = formula.id;
    std::function<AppSettings(const AppSettings &)> change = [id](const AppSettings &current) {
        return settingsWithoutFormula(current, id);
    };
    co_await saveSettingsOf(services, std::move(change));
}

// Asks first, then removes the kept numbers of one source and reads the counts again. The strings
// are copies, since the row they came from may not outlive the dialog.
QCoro::Task<void> forgetNumbersAction(QPointer<QWidget> context, QPointer<SettingsPageController> controller,
                                      ServiceContainer *services, QString id, QString name)
{
    const auto &texts = texts::currentTranslations();
    const auto &numbers = texts.settings().numbers();
    auto *body = new WrappedLabel(13, 400, PaletteRole::textSecondary, 1.45);
    body->setText(numbers.forgetBody());
    if (!context)
        co_return;
    const ConfirmRequestLabels labels{numbers.forgetTitle({.name = name}), numbers.forget(), texts.common().cancel(),
                                      480};
    const bool yes = co_await askToConfirm(context, body, labels);
    if (!yes || services->isDisposed())
        co_return;
    try {
        // The shared pointer keeps the use case alive in this coroutine's frame until the awaited
        // call has ended.
        std::shared_ptr<ForgetSourceNumbersUseCase> forget = services->make<ForgetSourceNumbersUseCase>();
        co_await (*forget)(id);
    } catch (const std::exception &error) {
        showError(services, error);
    }
    // Outside the try block, so the counts are read again after a failed removal too and the page
    // follows what the database holds. With the page closed there is nothing to update.
    if (controller)
        co_await loadTallies(controller, services);
}

// A cell of a column of switches: its widget in the middle of the column's width, at the
// size it asks for.
class ColumnCell : public QWidgetItem
{
public:
    explicit ColumnCell(QWidget *widget) : QWidgetItem(widget) {}

    // The width reported is the column's and only the height is the control's own, so the row
    // layout reserves 150 pixels whatever the control measures.
    QSize sizeHint() const override { return {columnWidth, QWidgetItem::sizeHint().height()}; }
    QSize minimumSize() const override { return {columnWidth, QWidgetItem::minimumSize().height()}; }
    QSize maximumSize() const override { return {columnWidth, QLAYOUTSIZE_MAX}; }
    // No direction expands, which leaves the row's spare width to the name and status, the part
    // added with a stretch.
    Qt::Orientations expandingDirections() const override { return {}; }

    // Centres the control at its own size, never larger than the cell. A 40 by 24 control in a 150
    // by 52 cell at 0, 0 is placed at x (150 - 40) / 2 = 55 and y (52 - 24) / 2 = 14.
    void setGeometry(const QRect &rect) override
    {
        // The base class is named on purpose: this class's own sizeHint gives the column width,
        // and the control would then be stretched across the whole cell.
        const QSize hint = QWidgetItem::sizeHint();
        const int width = std::min(rect.width(), hint.width());
        int height = std::min(rect.height(), hint.height());
        if (hasHeightForWidth())
            height = std::min(height, heightForWidth(width));
        QWidgetItem::setGeometry(
            QRect(rect.x() + (rect.width() - width) / 2, rect.y() + (rect.height() - height) / 2, width, height));
    }
};

// One source row: name, status and kind chip, the two column cells, the menu.
class SourceRowWidget : public QWidget
{
public:
    // Everything is laid out here once from the row's data. The row and settings references are
    // only good during construction, so handlers that run on a click capture copies; the
    // translations are captured by reference and must outlive the widget.
    SourceRowWidget(const NumberSourceRow &row, const QString &status, const AppSettings &settings,
                    QPointer<SettingsPageController> controller, ServiceContainer *services,
                    const texts::Translations &texts, QWidget *parent)
        : QWidget(parent)
        , m_formula(row.formula)
        , m_services(services)
    {
        const auto &numbers = texts.settings().numbers();
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(18, 9, 8, 9);
        layout->setSpacing(8);
        auto *texts_ = new QVBoxLayout;
        texts_->setSpacing(2);
        auto *name = new ElidedLine(row.name, 13, 500, PaletteRole::text, this);
        name->setObjectName(QStringLiteral("sourceName"));
        const QString word = kindWord(row.kind, texts);
        if (!word.isEmpty()) {
            auto *title = new QHBoxLayout;
            title->addWidget(name, 1);
            // An escaped plain text: the label lays it out itself, shaped once.
            auto *chip = new WrappedLabel(11, 500, PaletteRole::muted, 1, this);
            // The word goes in as rich text, so it is escaped first; a "<" or "&" in a translation
            // would otherwise be read as markup.
            chip->setRichText(word.toHtmlEscaped());
            chip->setObjectName(QStringLiteral("sourceKind"));
            title->addWidget(chip);
            texts_->addLayout(title);
        } else {
            texts_->addWidget(name);
        }
        if (!status.isEmpty()) {
            auto *line = new WrappedLabel(12, 400, PaletteRole::textSecondary, 1.3, this);
            line->setTextFormat(Qt::PlainText);
            line->setText(status);
            line->setObjectName(QStringLiteral("sourceStatus"));
            texts_->addWidget(line);
        }
        layout->addLayout(texts_, 1);
        for (NumberKind kind : {NumberKind::volume, NumberKind::difficulty})
            addColumnCell(layout, row, kind, settings, services, texts);
        if (row.kind == SourceRowKind::formula && row.formula) {
            // The menu's handler keeps its own copy, so edit and delete act on the formula this
            // row was built with.
            const Formula formula = *row.formula;
            auto *menu = new MenuButton(
                nullptr,
                [&texts] {
                    const auto &numbers = texts.settings().numbers();
                    return QList<MenuEntry>{MenuEntry{.text = numbers.edit(), .value = QStringLiteral("edit")},
                                            MenuEntry{.text = numbers.deleteFormula(),
                                                      .value = QStringLiteral("delete"),
                                                      .dividerBefore = true}};
                },
                [this, formula](const QVariant &item) {
                    if (!m_services || m_services->isDisposed())
                        return;
                    if (item.toString() == QStringLiteral("edit"))
                        showFormulaEditor(this, *m_services, formula);
                    else
                        deleteFormulaAction(this, m_services, formula);
                },
                MenuOptions{}, texts.common().more(), this);
            menu->setMark(QStringLiteral("\u22EF"));
            menu->setObjectName(QStringLiteral("sourceMenu"));
            menu->setFixedWidth(32);
            layout->addWidget(menu);
            setCursor(Qt::PointingHandCursor);
        } else if (row.offersForget) {
            const QString id = row.id;
            const QString label = row.name;
            auto *menu = new MenuButton(
                nullptr,
                [&texts] {
                    return QList<MenuEntry>{MenuEntry{.text = texts.settings().numbers().forgetNumbers(),
                                                      .value = QStringLiteral("forget")}};
                },
                [this, controller, id, label](const QVariant &) {
                    if (m_services && !m_services->isDisposed())
                        forgetNumbersAction(this, controller, m_services, id, label);
                },
                MenuOptions{}, texts.common().more(), this);
            menu->setMark(QStringLiteral("\u22EF"));
            menu->setObjectName(QStringLiteral("sourceMenu"));
            menu->setFixedWidth(32);
            layout->addWidget(menu);
        } else {
            layout->addSpacing(32);
        }
        setMinimumHeight(34);
        (void)numbers;
    }

protected:
    // A left click on a formula row opens the same editor as the menu's edit item. Rows of other
    // kinds have no m_formula and pass the event on untouched.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (m_formula && event->button() == Qt::LeftButton && m_services && !m_services->isDisposed())
            showFormulaEditor(this, *m_services, *m_formula);
        QWidget::mouseReleaseEvent(event);
    }

private:
    // A column's cell: its control centred in the column, laid out by the row itself; an
    // empty cell keeps the column's room.
    void addColumnCell(QHBoxLayout *layout, const NumberSourceRow &row, NumberKind kind, const AppSettings &settings,
                       ServiceContainer *services, const texts::Translations &texts)
    {
        const auto &numbers = texts.settings().numbers();
        // A source with no kinds leaves the column blank, except a formula, which goes on and gets
        // dashes. Qt's box layout puts no spacing of its own beside a spacer, so it is added by
        // hand: 8 + 150 = 158 pixels.
        if (row.kinds.empty() && row.kind != SourceRowKind::formula) {
            layout->addSpacing(layout->spacing() + columnWidth);
            return;
        }
        if (!row.kinds.contains(kind)) {
            auto *dash = new WrappedLabel(13, 400, PaletteRole::muted, 1, this);
            dash->setPlainText(QStringLiteral("—"));
            dash->setToolTip(numbers.notGiven({.name = row.name}));
            dash->setObjectName(QStringLiteral("notGiven"));
            // addItem hands the layout the item but does not give the widget a parent, which is
            // why each control is created with this row as its parent.
            layout->addItem(new ColumnCell(dash));
            return;
        }
        // A source that leads in this kind shows a switch that is on and disabled, with an empty
        // handler, so nothing can be saved from it. This test must come before the ordinary switch
        // below.
        if (row.mainKinds.contains(kind)) {
            auto *fixed = new ToggleSwitch(
                true, [](bool) {}, this);
            fixed->setEnabled(false);
            fixed->setObjectName(QStringLiteral("mainSwitch"));
            layout->addItem(new ColumnCell(fixed));
            return;
        }
        const bool shown = columnShown(settings.numbersShown, row.id, kind);
        const QString id = row.id;
        auto *toggle = new ToggleSwitch(
            shown,
            [services, id, kind](bool on) {
                if (!services || services->isDisposed())
                    return;
                // Only this source's column of this kind is changed, in the settings as they are
                // at the click. `shown` above merely sets the switch's first position. The
                // returned task is dropped, and QCoro lets the coroutine run on to its end.
                saveSettingsOf(services, [id, kind, on](const AppSettings &current) {
                    AppSettings next = current;
                    next.numbersShown = withNumberColumnShown(current.numbersShown, id, kind, on);
                    return next;
                });
            },
            this);
        toggle->setToolTip(kind == NumberKind::volume ? numbers.showVolume({.name = row.name})
                                                      : numbers.showDifficulty({.name = row.name}));
        toggle->setObjectName(QStringLiteral("columnSwitch"));
        layout->addItem(new ColumnCell(toggle));
    }

    std::optional<Formula> m_formula;
    ServiceContainer *m_services;
};

// The side margins, the label width and the 32 pixels at the end repeat those of the rows beneath,
// so a change to one of them belongs in the others as well.
QWidget *captions(const QString &first, const QString &second, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(18, 4, 8, 0);
    layout->addStretch(1);
    for (const QString &text : {first, second}) {
        auto *label = new WrappedLabel(11, 400, PaletteRole::muted, 1, row);
        setLineText(label, text);
        label->setAlignment(Qt::AlignCenter);
        label->setFixedWidth(columnWidth);
        layout->addWidget(label);
    }
    layout->addSpacing(32);
    return row;
}

} // namespace

// Nothing is drawn here: the result carries titles and a function for the groups. The services and
// translations are kept as bare pointers and must outlive the section, while the controller and
// the screen are watched by QPointer.
SettingsSection buildNumbersSection(const SettingsPageContext &context)
{
    const texts::Translations &texts = *context.texts;
    SettingsSection section;
    section.id = ESettingsSection::numbers;
    section.title = texts.settings().sections().numbers();
    section.icon = settingsSectionIconName(ESettingsSection::numbers);
    section.intro = texts.settings().intros().numbers();
    // Shared by the rows made of it, none copying the settings.
    const auto settings = std::make_shared<const AppSettings>(context.settings);
    ServiceContainer *services = context.services;
    QPointer<SettingsPageController> controller(context.controller);
    QPointer<QWidget> screen(context.screen);
    // A pointer, because [=] would capture the reference `texts` as a copy of the whole
    // Translations object; the function below makes its own reference from it.
    const texts::Translations *textsOf = context.texts;
    // Modules and counts are looked up afresh on each call, but the settings are the snapshot
    // taken when the section was built.
    section.groups = [=]() {
        const texts::Translations &texts = *textsOf;
        const auto &numbers = texts.settings().numbers();
        const auto &columns = texts.keywords().columns();
        ModuleManager *modules = services && !services->isDisposed() ? services->find<ModuleManager>() : nullptr;
        // Shared, as the three store rows keep the list for when their widgets are made, after
        // this function has returned.
        const auto entries = std::make_shared<const std::vector<NumberSourceChoice>>(
            numberSourceChoices(modules, *settings, shippedFormula()));
        const auto tallies = talliesOf(controller);
        // Without a local database no read is started and the counts stay absent. Otherwise the
        // read ends by setting the controller's value, which the next call of this function finds
        // through talliesOf.
        if (!tallies && controller && services && !services->isDisposed() && services->find<LocalDatabase>())
            TallyReadAfterFrame::start(controller, services, screen);
        std::vector<SettingsGroup> groups;

        SettingsGroup leads;
        leads.heading = numbers.leads();
        leads.foot = numbers.leadsNote();
        SettingsEntry head;
        head.key = QStringLiteral("numbers/leads/head");
        const QString volume = columns.volume();
        const QString difficulty = columns.difficulty();
        head.row = [volume, difficulty](QWidget *parent) -> QWidget * { return captions(volume, difficulty, parent); };
        head.noDivider = true;
        leads.entries.push_back(head);
        for (EStore store : allStores) {
            SettingsEntry entry;
            entry.key = QStringLiteral("numbers/leads/") + enumName(store);
            entry.title = storeDisplayName(store);
            // Runs when the widget is wanted, so it holds the shared settings and entries and
            // reaches the texts through the pointer.
            entry.row = [=](QWidget *parent) -> QWidget * {
                auto *row = new QWidget(parent);
                row->setObjectName(QStringLiteral("leads/") + enumName(store));
                auto *layout = new QHBoxLayout(row);
                layout->setContentsMargins(18, 6, 8, 6);
                auto *names = new QVBoxLayout;
                names->addWidget(new ElidedLine(storeDisplayName(store), 13, 500, PaletteRole::text, row));
                // Both pickers write to this flag, so they have to be built before it is tested.
                // One warning line appears under the store's name whether one lead is missing or
                // both.
                bool gone = false;
                QWidget *volumePicker =
                    mainSourcePicker(store, NumberKind::volume, *settings, *entries, services, *textsOf, &gone, row);
                QWidget *difficultyPicker = mainSourcePicker(store, NumberKind::difficulty, *settings, *entries,
                                                             services, *textsOf, &gone, row);
                if (gone) {
                    auto *line = new WrappedLabel(12, 400, PaletteRole::scoreLow, 1.3, row);
                    line->setText(textsOf->settings().numbers().leadGone());
                    line->setObjectName(QStringLiteral("leadGone"));
                    names->addWidget(line);
                }
                layout->addLayout(names, 1);
                layout->addWidget(volumePicker);
                layout->addWidget(difficultyPicker);
                layout->addSpacing(32);
                row->setMinimumHeight(34);
                return row;
            };
            leads.entries.push_back(std::move(entry));
        }
        groups.push_back(std::move(leads));

        SettingsGroup sources;
        sources.heading = numbers.sources();
        sources.foot = numbers.sourcesNote();
        sources.trailing = [screen, services, textsOf](QWidget *parent) -> QWidget * {
            auto *button = new PillButton(
                textsOf->settings().numbers().newFormula(),
                [screen, services] {
                    // The screen is tested at the click since the button's handler may outlive it;
                    // with no formula passed, the editor opens empty.
                    if (screen && services && !services->isDisposed())
                        showFormulaEditor(screen, *services);
                },
                PillButtonOptions{.selected = false, .filled = false, .padding = {14, 7, 14, 7}, .hint = {}}, parent);
            button->setObjectName(QStringLiteral("newFormula"));
            return button;
        };
        SettingsEntry sourcesHead;
        sourcesHead.key = QStringLiteral("numbers/sources/head");
        const QString volumeColumn = numbers.columnVolume();
        const QString difficultyColumn = numbers.columnDifficulty();
        sourcesHead.row = [volumeColumn, difficultyColumn](QWidget *parent) -> QWidget * {
            return captions(volumeColumn, difficultyColumn, parent);
        };
        sourcesHead.noDivider = true;
        sources.entries.push_back(sourcesHead);
        for (const NumberSourceRow &row : numberSourceRows(*entries, *settings, tallies)) {
            // True when the module is loaded and its manifest carries a formula. It only matters
            // in statusOf for a module with no kept numbers.
            bool worksOut = false;
            if (modules && row.kind == SourceRowKind::module)
                if (const LoadedModule *loaded = modules->module(row.id))
                    worksOut = loaded->manifest && loaded->manifest->formula.has_value();
            const QString status = statusOf(row, *settings, tallies.has_value(), worksOut, texts);
            // Kind and status joined without empty parts: the built-in source has no kind word and
            // shows its note alone, with no separator before it.
            QStringList description;
            for (const QString &part : {kindWord(row.kind, texts), status})
                if (!part.isEmpty())
                    description.append(part);
            SettingsEntry entry;
            entry.key = QStringLiteral("numbers/source/") + row.id;
            entry.title = row.name;
            entry.description = description.join(QStringLiteral(" · "));
            // The row is captured as a copy, since the list the loop walks is a temporary that
            // ends with the loop, long before the widget may be made.
            entry.row = [=](QWidget *parent) -> QWidget * {
                auto *widget = new SourceRowWidget(row, status, *settings, controller, services, *textsOf, parent);
                widget->setObjectName(QStringLiteral("source/") + row.id);
                return widget;
            };
            sources.entries.push_back(std::move(entry));
        }
        groups.push_back(std::move(sources));
        return groups;
    };
    return section;
}

} // namespace quorvel

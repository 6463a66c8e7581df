/*
 * Gathers which listing languages to draft, which chosen variant to write them from and the
 * instructions, and hands them back as one result. The constructor settles the state first (market
 * groups, chosen variants, draft times, base, ticks) and then lays out widgets from it. Later
 * clicks go through pickBase and setTicked, which change the state and bring the widgets in line
 * with it. The result is read from that state, with only the instructions coming from their field.
 * The builder puts the form into a dialog layer whose buttons finish it, and the coroutine shows
 * that layer and waits for the finish.
 */
#include "app/ui/drafts/draft_languages_dialog.h"

#include "app/core/util/text_utils.h"
#include "app/keywords/drafts/chosen_export.h"
#include "app/keywords/drafts/draft_labels.h"
#include "app/sources/markets/listing_locales.h"
#include "app/sources/markets/market_names.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/menu_button.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/count_texts.h"
#include "app/ui/drafts/draft_glyph.h"
#include "app/ui/drafts/draft_instructions_field.h"
#include "app/ui/keywords/market_label.h"
#include "app/ui/core/wrapped_label.h"

#include <QCheckBox>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QStyle>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// Whole pixel sizes: the wrapped label draws its font unscaled.
WrappedLabel *textLine(const QString &text, int pixels, int weight, PaletteRole role, double lineHeight,
                       const char *name)
{
    auto *label = new WrappedLabel(pixels, weight, role, lineHeight);
    // The label reads markup, so a plain text holding < or & has to be escaped to appear as
    // written.
    label->setRichText(text.toHtmlEscaped());
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

QString baseVariantSummary(const ChosenVariant &variant, bool isIdea, const QStringList &appMarkets)
{
    const QStringList sameLanguage = marketsOfSameListingLanguage(appMarkets, variant.marketCode);
    return texts::currentTranslations().drafts().all().anchorOption({.variant = draftGoalLabel(variant.goal, isIdea),
                                                                     .locale = countryNamesText(sameLanguage),
                                                                     .name = variant.name});
}

QString draftTimeText(const QDateTime &stamp, const QDate &today)
{
    // The day is taken after the change to local time, so `today` must be a local date too. At two
    // hours ahead of UTC, a stamp of 6 March 23:30 UTC is 7 March 01:30, which reads as today when
    // `today` is 7 March.
    const QDateTime local = stamp.toLocalTime();
    const QDate day = local.date();
    const auto &common = texts::currentTranslations().common();
    QString dayPart;
    // Only these two days get a word. Older days, and also a day after `today`, are written as day
    // and month.
    if (day == today)
        dayPart = common.today();
    else if (day == today.addDays(-1))
        dayPart = common.yesterday();
    else
        dayPart = dayAndMonthText(day.toString(QStringLiteral("yyyy-MM-dd")));
    return dayPart + QStringLiteral(", ") + timeOfDayText(local);
}

// The groups are built from m_inputs and not from the parameter, which has been moved from by
// then. This relies on m_inputs being declared before m_groups.
DraftLanguagesDialog::DraftLanguagesDialog(DraftLanguagesInputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
    , m_groups(groupMarketsByListingKey(m_inputs.app.markets))
{
    // A draft without a chosen variant adds no base choice but still gives its language a draft
    // time. So positions in m_chosen are not positions in the drafts, and every base index refers
    // to m_chosen.
    for (const ListingDraft &draft : m_inputs.drafts) {
        if (std::optional<ChosenVariant> chosen = chosenVariantOf(draft))
            m_chosen.push_back(*chosen);
        // A later draft of a language stands for it.
        m_draftTimes.insert_or_assign(listingKeyOfMarket(draft.marketCode), draft.createdAt);
    }
    // The base starts as the first chosen variant in the page's language. Listing keys are
    // compared instead of market codes, so a variant from another market that shares the page's
    // listing matches as well. With no match there is no base.
    const QString pageKey = listingKeyOfMarket(m_inputs.pageMarket);
    for (int i = 0; i < int(m_chosen.size()); ++i) {
        if (listingKeyOfMarket(m_chosen[size_t(i)].marketCode) == pageKey) {
            m_base = i;
            break;
        }
    }
    const QString baseKey = m_base ? listingKeyOfMarket(m_chosen[size_t(*m_base)].marketCode) : QString();
    // Each group starts ticked except the base's own. With groups A, B and C and a base in B, A
    // and C are ticked; if B is the only group, nothing is ticked and the dialog opens unable to
    // start.
    for (const auto &[key, markets] : m_groups)
        if (!m_base || key != baseKey)
            m_ticked.insert(key);

    const auto &texts = texts::currentTranslations();
    const auto &all = texts.drafts().all();
    const bool idea = m_inputs.app.kind == EAppKind::idea;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Both the callback and the widget it returns may be missing; the spacing is added only along
    // with a real notice.
    if (m_inputs.notice) {
        if (QWidget *notice = m_inputs.notice()) {
            column->addWidget(notice);
            column->addSpacing(12);
        }
    }
    column->addWidget(textLine(all.note(), 13, 400, PaletteRole::textSecondary, 1.45, "languagesNote"));
    column->addSpacing(14);
    column->addWidget(textLine(all.anchor(), 12, 600, PaletteRole::textSecondary, 1, "baseHeading"));
    column->addSpacing(6);

    auto *face = new QWidget;
    auto *faceRow = new QHBoxLayout(face);
    faceRow->setContentsMargins(0, 0, 0, 0);
    faceRow->setSpacing(4);
    m_basePill = new PillButton(
        QString(), {}, PillButtonOptions{.selected = false, .filled = true, .padding = {12, 6, 12, 6}, .hint = {}});
    m_basePill->setObjectName(QStringLiteral("basePill"));
    // The menu button beneath takes the clicks.
    m_basePill->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_basePill->setMaximumWidth(basePillWidth);
    // Needs the pill to exist and m_base to be settled, since it writes the base's text into the
    // pill.
    showBase();
    faceRow->addWidget(m_basePill);
    faceRow->addWidget(new DraftGlyph(AppIcon::dropDown, 16, PaletteRole::textSecondary));
    // Each entry carries its index in m_chosen as its value, and -1 stands for no base. Two chosen
    // variants give the values -1, 0 and 1, which pickBase receives as they are.
    auto *picker = new MenuButton(
        face,
        [this, idea] {
            QList<MenuEntry> entries;
            MenuEntry none;
            none.text = texts::currentTranslations().drafts().all().noAnchor();
            none.value = -1;
            entries.append(none);
            for (int i = 0; i < int(m_chosen.size()); ++i) {
                MenuEntry entry;
                entry.text = baseVariantSummary(m_chosen[size_t(i)], idea, m_inputs.app.markets);
                entry.value = i;
                entries.append(entry);
            }
            return entries;
        },
        [this](const QVariant &value) { pickBase(value.toInt()); });
    picker->setObjectName(QStringLiteral("basePicker"));
    // The current choice uses the same numbering as the entries, -1 included, so that the two can
    // be matched.
    picker->setMenuOptions(MenuOptions{.current = m_base ? QVariant(*m_base) : QVariant(-1), .maxSize = {}});
    column->addWidget(picker, 0, Qt::AlignLeft);
    column->addSpacing(10);

    for (const auto &[key, markets] : m_groups) {
        // The group's first market names the row and is also the code that result() returns for
        // it, so a group must never be empty.
        const QString lead = markets.front();
        const QString title = all.row({.language = marketLanguageLabel(lead),
                                       .country = marketFlag(lead) + QLatin1Char(' ') + countryDisplayName(lead)});
        auto *row = new QCheckBox(title);
        row->setObjectName(QStringLiteral("languageRow"));
        // setTicked finds the row of a language through this property.
        row->setProperty("listingKey", key);
        // Set before the toggled signal is connected, so the starting ticks do not run setTicked.
        row->setChecked(m_ticked.contains(key));
        column->addWidget(row);
        QStringList parts;
        if (markets.size() > 1) {
            QString flags;
            // Starts at 1 because the title already shows the first market: a group of three adds
            // two flags here.
            for (int i = 1; i < markets.size(); ++i)
                flags += marketFlag(markets[i]);
            parts.append(all.shared({.countries = flags}));
        }
        const auto time = m_draftTimes.find(key);
        if (time != m_draftTimes.end())
            parts.append(all.fresh({.date = draftTimeText(time->second, m_inputs.today)}));
        const QString subtitle = parts.join(QStringLiteral(" · "));
        // Empty subtitles are stored too, which keeps the positions here equal to those in m_rows.
        m_subtitles.append(subtitle);
        if (!subtitle.isEmpty()) {
            WrappedLabel *line = textLine(subtitle, 12, 400, PaletteRole::muted, 1.3, "languageRowSubtitle");
            // Lines the subtitle up with the row's text, past the check mark: an indicator 16 wide
            // gives a left margin of 22.
            line->setContentsMargins(row->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 6, 0, 0, 2);
            column->addWidget(line);
        }
        // The lambda runs long after the loop has ended, so it gets its own copy of the key.
        const QString rowKey = key;
        connect(row, &QCheckBox::toggled, this, [this, rowKey](bool on) { setTicked(rowKey, on); });
        m_rows.append(row);
    }

    column->addSpacing(12);
    m_instructions = new DraftInstructionsField(m_inputs.lastInstructions);
    column->addWidget(m_instructions);
    column->addSpacing(6);
    column->addWidget(
        textLine(texts.drafts().launch().notesNote(), 12, 400, PaletteRole::muted, 1.4, "instructionsHint"));
}

QString DraftLanguagesDialog::rowSubtitle(int row) const
{
    // value() gives an empty string for a position out of range, where an index operator would not
    // be allowed.
    return m_subtitles.value(row);
}

QString DraftLanguagesDialog::baseText() const
{
    if (!m_base)
        return texts::currentTranslations().drafts().all().noAnchor();
    return baseVariantSummary(m_chosen[size_t(*m_base)], m_inputs.app.kind == EAppKind::idea, m_inputs.app.markets);
}

// An index outside m_chosen becomes no base, which is how the menu's -1 is handled. Other methods
// use *m_base as an index without checking it and depend on this.
void DraftLanguagesDialog::pickBase(std::optional<int> index)
{
    if (index && (*index < 0 || *index >= int(m_chosen.size())))
        index.reset();
    m_base = index;
    showBase();
    // The picker is found by its object name, so the name given in the constructor must stay the
    // same. Without new options the menu would go on marking the former base.
    if (auto *picker = findChild<MenuButton *>(QStringLiteral("basePicker")))
        picker->setMenuOptions(MenuOptions{.current = m_base ? QVariant(*m_base) : QVariant(-1), .maxSize = {}});
}

// Runs for a click on a row as well as for a direct call. The set changes before the check boxes
// do, so when setChecked sends toggled and this runs again, the set and the row already agree and
// the nested call changes and emits nothing.
void DraftLanguagesDialog::setTicked(const QString &key, bool ticked)
{
    const bool before = canStart();
    if (ticked)
        m_ticked.insert(key);
    else
        m_ticked.remove(key);
    for (QCheckBox *row : std::as_const(m_rows))
        if (row->property("listingKey").toString() == key && row->isChecked() != ticked)
            row->setChecked(ticked);
    // Emits only when the set goes from empty to filled or back. Unticking two ticked rows one
    // after the other emits once, at the second.
    if (before != canStart())
        emit canStartChanged(canStart());
}

void DraftLanguagesDialog::showBase()
{
    // One line: a long name is cut with an ellipsis inside the pill's padding, measured in
    // the pill's label font.
    const QFontMetricsF metrics(LogicalFont(13, 600).font());
    // From 420, the two side paddings of 12 and 4 more are taken off, leaving 392 for the text.
    m_basePill->setText(metrics.elidedText(baseText(), Qt::ElideRight, basePillWidth - 24 - 4));
}

DraftLanguagesResult DraftLanguagesDialog::result() const
{
    DraftLanguagesResult result;
    if (m_base)
        result.base = m_chosen[size_t(*m_base)];
    // Walks the groups and not the set, because a QSet has no dependable order. Ticks made in the
    // order C, A still give A, C.
    for (const auto &[key, markets] : m_groups)
        if (m_ticked.contains(key))
            result.marketCodes.append(markets.front());
    result.instructions = m_instructions->trimmedText();
    return result;
}

DialogLayer *buildDraftLanguagesDialog(QWidget *context, DraftLanguagesInputs inputs)
{
    const auto &texts = texts::currentTranslations();
    auto *body = new DraftLanguagesDialog(std::move(inputs));
    body->setObjectName(QStringLiteral("draftLanguagesDialog"));
    auto *dialog = new AppDialog(texts.drafts().all().title(), body, DraftLanguagesDialog::dialogWidth);
    auto *layer = new DialogLayer(context, dialog);
    // Finishing without a value is what the waiting coroutine takes as no choice.
    auto *cancel = new PillButton(texts.common().cancel(), [layer] { layer->finish(std::nullopt); });
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *start = new PillButton(
        texts.drafts().all().start(),
        [layer, body] {
            // Checks the ticks again at the click, so a result with no languages is not handed
            // over.
            if (body->canStart())
                layer->finish(QVariant::fromValue(body->result()));
        },
        PillButtonOptions{.selected = false, .filled = true, .padding = {12, 6, 12, 6}, .hint = {}});
    start->setObjectName(QStringLiteral("startButton"));
    // Must be set by hand once: canStartChanged tells only of later changes, and the dialog can
    // open with nothing ticked.
    start->setEnabled(body->canStart());
    QObject::connect(body, &DraftLanguagesDialog::canStartChanged, start, &QWidget::setEnabled);
    dialog->addAction(cancel);
    dialog->addAction(start);
    layer->relayout();
    return layer;
}

QCoro::Task<std::optional<DraftLanguagesResult>> showDraftLanguagesDialog(QWidget *context, DraftLanguagesInputs inputs)
{
    if (!context)
        co_return std::nullopt;
    DialogLayer *layer = buildDraftLanguagesDialog(context, std::move(inputs));
    const PendingResult<QVariant> result = layer->result();
    layer->show();
    if (auto *field = layer->findChild<DraftInstructionsField *>())
        field->editor()->setFocus(Qt::OtherFocusReason);
    const std::optional<QVariant> value = co_await result;
    // Covers both a finish without a value and a value of another type.
    if (!value || !value->canConvert<DraftLanguagesResult>())
        co_return std::nullopt;
    co_return value->value<DraftLanguagesResult>();
}

} // namespace quorvel

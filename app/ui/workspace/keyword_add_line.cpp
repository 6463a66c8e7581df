/*
 * Sends the phrases typed in a field to addTypedPhrases for a set of markets worked out at the
 * moment of the add. The menu and setTargetChoice write the choice into the KeywordTargetState
 * handed in by the page, and both the target button's label and targetMarkets read it from there.
 * Each resize runs followWidth, which picks one of the two layouts that placeButtons can build.
 * The add and the menu are coroutines that can outlive the widget, so after a co_await they go
 * through a QPointer and stop once it is null.
 */
#include "app/ui/workspace/keyword_add_line.h"

#include "app/keywords/meanings/phrase_languages.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/app_menu.h"
#include "app/ui/controls/menu_placement.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/app_icons.h"
#include "app/ui/core/overlay.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/glass/text_field.h"
#include "app/ui/keywords/market_label.h"
#include "app/ui/store_widgets/market_multi_select_dialog.h"

#include <QGridLayout>
#include <QPainter>
#include <QPointer>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>

namespace quorvel {

namespace {

constexpr double iconSide = 18;
constexpr double iconInset = 10;
constexpr double textGap = 8;

// The phrase field: a plus before the text.
class PhraseField : public TextField
{
public:
    explicit PhraseField(QWidget *parent) : TextField(parent)
    {
        setObjectName(QStringLiteral("addField"));
        // Keeps the text clear of the icon: 10 + 18 + 8 = 36 pixels, less haloRoom. paintEvent
        // places the icon with the same constants, so a change to them moves both.
        setTextMargins(int(iconInset + iconSide + textGap) - haloRoom, 0, 0, 0);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The base paints first, so that nothing it draws covers the icon.
        TextField::paintEvent(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = boxRect();
        paintIcon(painter, AppIcon::plus,
                  QRectF(box.left() + iconInset, box.center().y() - iconSide / 2, iconSide, iconSide),
                  paletteTextSecondary(this));
    }
};

// The width at which the field shows its hint whole: the text, its margins and the two
// pixels a line edit keeps on either side of its text.
int widthForWholeHint(const QLineEdit *field)
{
    // A hint of 200 pixels with margins of 30 and 0 needs 200 + 30 + 0 + 4 = 234. The margins
    // already hold the room for the plus.
    const QMargins margins = field->textMargins();
    return field->fontMetrics().horizontalAdvance(field->placeholderText()) + margins.left() + margins.right() + 2 * 2;
}

} // namespace

// The targets are not owned and not checked for null: they must outlive the line. Whether there is
// a target button is settled here once, by the number of markets the app has now; m_target stays
// null otherwise, and later code has to allow for that.
KeywordAddLine::KeywordAddLine(KeywordAddInputs inputs, KeywordTargetState *targets, bool autofocus, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
    , m_targets(targets)
    , m_autofocus(autofocus)
{
    setObjectName(QStringLiteral("keywordAddLine"));
    const auto &texts = texts::currentTranslations();
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(8);
    // Only column 0 stretches, so the spare width goes to the field and not to the buttons.
    m_grid->setColumnStretch(0, 1);
    m_field = new PhraseField(this);
    m_field->setPlaceholderText(texts.keywords().add().hint());
    m_field->setMinimumHeight(40);
    // The returned task is dropped here: a QCoro task starts at once and runs on without its
    // handle.
    connect(m_field, &QLineEdit::returnPressed, this, [this] { pastePhrasesFromField(); });

    const std::optional<TrackedApp> app = m_inputs.app ? m_inputs.app() : std::nullopt;
    if (app && app->markets.size() > 1) {
        PillButtonOptions options;
        options.hint = texts.keywords().add().targetHint();
        m_target = new PillButton(
            QString(), [this] { openTargetMenu(); }, options, this);
        m_target->setObjectName(QStringLiteral("addTarget"));
        updateTargetLabel();
    }
    PillButtonOptions addOptions;
    addOptions.filled = true;
    m_add = new PillButton(
        texts.common().add(), [this] { pastePhrasesFromField(); }, addOptions, this);
    m_add->setObjectName(QStringLiteral("addButton"));
    // Only a starting layout, as the final width is not known yet; resizeEvent corrects it.
    placeButtons(false);
}

void KeywordAddLine::placeButtons(bool below)
{
    // Moves the widgets between the two layouts without recreating them, so typed text and focus
    // stay. Each one leaves its old cell before it gets a new one; on the first call there is
    // nothing to remove.
    m_buttonsBelow = below;
    const QList<QWidget *> buttons = {m_target, m_add};
    m_grid->removeWidget(m_field);
    for (QWidget *button : buttons)
        if (button)
            m_grid->removeWidget(button);
    // Below, the field spans three columns and the buttons sit in columns 1 and 2 of the second
    // row. Column 0 is empty there and takes the stretch, which pushes them to the right.
    m_grid->addWidget(m_field, 0, 0, 1, below ? 3 : 1);
    // Counted up only for buttons that exist, so without a target button Add moves into column 1.
    int column = 1;
    for (QWidget *button : buttons)
        if (button)
            m_grid->addWidget(button, below ? 1 : 0, column++);
}

void KeywordAddLine::followWidth()
{
    // The label comes first: its length depends on the width, and the button's size hint measured
    // next depends on the label. With a width of 600 and buttons of 150 and 90, spacing 8 each,
    // 600 - 256 = 344 pixels are left; a hint needing 360 sends the buttons below.
    updateTargetLabel();
    int buttons = 0;
    for (const QWidget *button : {static_cast<QWidget *>(m_target), static_cast<QWidget *>(m_add)})
        if (button)
            buttons += button->sizeHint().width() + m_grid->horizontalSpacing();
    // The hint says how phrases are typed: where the buttons beside the field would cut
    // it, they go to a line of their own under it.
    const bool below = width() - buttons < widthForWholeHint(m_field);
    if (below != m_buttonsBelow) {
        // The label's limit depends on m_buttonsBelow, so it is cut again after the move;
        // updateGeometry then tells the parent layout that the line's height has changed.
        placeButtons(below);
        updateTargetLabel();
        updateGeometry();
    }
}

QStringList KeywordAddLine::targetMarkets() const
{
    const std::optional<TrackedApp> app = m_inputs.app ? m_inputs.app() : std::nullopt;
    const QString current = m_inputs.marketCode ? m_inputs.marketCode() : QString();
    // An empty list means there is nowhere to add to, and pastePhrasesFromField then leaves the
    // text alone.
    if (!app || current.isEmpty())
        return {};
    return targetMarketsForChoice(m_targets->choice, current, app->markets, m_targets->chosen);
}

void KeywordAddLine::setTargetChoice(KeywordTargetChoice choice)
{
    m_targets->choice = choice;
    updateTargetLabel();
}

void KeywordAddLine::updateTargetLabel()
{
    if (!m_target)
        return;
    const std::optional<TrackedApp> app = m_inputs.app();
    const QString current = m_inputs.marketCode();
    const QString label = targetChoiceLabel(m_targets->choice, current, app->markets, m_targets->chosen);
    // Beside the field the label gives way as the line narrows: a width of 700 allows 190 pixels,
    // 500 allows 100, and 300 stops at the lower bound of 80. Below the field it has the full 190.
    const int most = m_buttonsBelow ? 190 : std::clamp(width() - 400, 80, 190);
    m_target->setText(fontMetrics().elidedText(label, Qt::ElideRight, most));
}

QCoro::Task<void> KeywordAddLine::pastePhrasesFromField()
{
    // Text, markets and app are read before anything changes, so the add works on one fixed set
    // even if the user switches market while it runs.
    const QString text = m_field->text();
    const QStringList markets = targetMarkets();
    const std::optional<TrackedApp> app = m_inputs.app ? m_inputs.app() : std::nullopt;
    if (text.trimmed().isEmpty() || markets.isEmpty() || !app)
        co_return; // the text stays
    // Cleared before the wait, so a second Enter finds a blank field and does not add the same
    // phrases again.
    m_field->clear();
    // Asked before the add, because rows written by it change the answer. The flag has to be on
    // before the wait too, as the page may be rebuilt during it.
    const bool fromEmptyPage = m_inputs.showsNoKeywords && m_inputs.showsNoKeywords();
    if (fromEmptyPage && m_inputs.setReopenAdd)
        m_inputs.setReopenAdd(true);
    QPointer<KeywordAddLine> self(this);
    // The page may rebuild (and drop this line) while the phrases go in: keep what the
    // rest of the add needs outside of it.
    const KeywordAddInputs inputs = m_inputs;
    const TypedPhrasesOutcome outcome = co_await addTypedPhrases(inputs.add, inputs.notices, app->id, text, markets);
    // Rows written turn the page full once they are loaded, and its popover opens at once;
    // with nothing written the page stays as it is.
    if (fromEmptyPage && inputs.setReopenAdd && (outcome.failed || outcome.added == 0))
        inputs.setReopenAdd(false);
    if (!self)
        co_return;
    // Anything typed during the add wins over the failed text. The signal comes after this, so its
    // receivers find the field in its final state.
    if (outcome.failed && self->m_field->text().isEmpty())
        self->m_field->setText(text);
    emit self->addFinished(outcome.failed);
}

QCoro::Task<void> KeywordAddLine::openTargetMenu()
{
    const auto &texts = texts::currentTranslations();
    const std::optional<TrackedApp> app = m_inputs.app();
    if (!app)
        co_return;
    const QString current = m_inputs.marketCode();
    const QStringList sharing = marketsSharingLanguage(current, app->markets);
    QList<MenuEntry> entries;
    // The value given to each entry is the string compared after the menu closes; the two places
    // must stay in step.
    const auto entry = [&entries](QString text, QString value, bool dividerBefore = false) {
        MenuEntry made;
        made.text = std::move(text);
        made.value = std::move(value);
        made.dividerBefore = dividerBefore;
        entries.append(made);
    };
    entry(texts.keywords().add().onlyCountry({marketFlagAndName(current)}), QStringLiteral("current"));
    // The sharing list leaves out the current market, hence the + 1: two others make three
    // countries. With no other market in the language the entry would equal the first one, so it
    // is left out.
    if (!sharing.isEmpty())
        entry(texts.keywords().add().languageCountries({marketLanguageLabel(current), qint64(sharing.size() + 1)}),
              QStringLiteral("language"));
    entry(texts.keywords().add().allCountries({qint64(app->markets.size())}), QStringLiteral("all"));
    entry(texts.keywords().add().chooseCountries(), QStringLiteral("choose"), true);
    QPointer<KeywordAddLine> self(this);
    AppOverlay *overlay = AppOverlay::of(this);
    if (!overlay)
        co_return;
    const QRect anchorRect(m_target->mapTo(overlay->window(), QPoint(0, 0)), m_target->size());
    const MenuAnchor anchor = MenuAnchor::ofRect(anchorRect, overlay->area().size());
    const std::optional<QVariant> picked = co_await showMenuAt(this, std::move(entries), anchor);
    // Nothing picked leaves the choice as it was.
    if (!self || !picked)
        co_return;
    const QString value = picked->toString();
    if (value == QLatin1String("current"))
        self->setTargetChoice(KeywordTargetChoice::current);
    else if (value == QLatin1String("language"))
        self->setTargetChoice(KeywordTargetChoice::language);
    else if (value == QLatin1String("all"))
        self->setTargetChoice(KeywordTargetChoice::all);
    else if (value == QLatin1String("choose")) {
        // The dialog starts from what the present choice amounts to: after "language" the markets
        // of that language are already selected.
        const QStringList preselected = self->targetMarkets();
        // Only the app's own markets can take its keywords.
        const std::optional<QStringList> chosen =
            co_await showMarketMultiSelect(self, app->markets, preselected, texts.keywords().add().chooseTitle());
        // Checked again, since the line can also go away while this second dialog is open.
        if (!self || !chosen)
            co_return;
        // The list is stored before the choice, because setTargetChoice rebuilds the label from it
        // at once.
        self->m_targets->chosen = *chosen;
        self->setTargetChoice(KeywordTargetChoice::chosen);
    }
}

void KeywordAddLine::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The flag is used up by the first show, so showing the line again later does not take the
    // focus from elsewhere.
    if (m_autofocus) {
        m_autofocus = false;
        m_field->setFocus(Qt::OtherFocusReason);
    }
}

void KeywordAddLine::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    followWidth();
}

} // namespace quorvel

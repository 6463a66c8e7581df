/*
 * Builds the card of one proposed action: badges, the reason, the arguments, a check of listing
 * texts where it applies, and a footer with the state and its buttons. The card holds a copy of
 * the proposal and reads the rest from shared values of the controller, whose change signals drive
 * it. rebuild replaces the whole content, while rebuildFooter and rebuildCheck swap their own
 * part. The buttons just call the controller; the card changes once setProposal brings another
 * state or a shared value changes.
 */
#include "app/ui/chat/proposal_card.h"

#include "app/ai/actions/tool_catalog.h"
#include "app/core/tasks/task_lines.h"
#include "app/sources/markets/market_names.h"
#include "app/core/controllers/chat_controller.h"
#include "app/sources/routing/listing_field_labels.h"
#include "app/texts/translations.h"
#include "app/ui/chat/chat_look.h"
#include "app/ui/chat/chat_texts.h"
#include "app/ui/chat/proposal_outcome.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/marks/busy_spinner.h"
#include "app/ui/marks/hover_hint.h"
#include "app/ui/marks/placeholders.h"
#include "app/ui/shared/translation_provider.h"

#include <QGraphicsOpacityEffect>

#include <algorithm>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

namespace {

using Json = nlohmann::ordered_json;

constexpr double rejectedOpacity = 0.65;

std::optional<EListingField> listingFieldOf(const QString &name)
{
    return tryEnumFromName<EListingField>(name);
}

// The store the proposal acts in: the app or idea it names, else a store argument.
std::optional<EStore> proposalStore(const ChatProposal &proposal, const ChatApps &apps)
{
    // The first of these keys that holds a string decides. If it matches no tracked app the result
    // is empty, and a "store" argument beside it is not consulted.
    for (const char *key : {"app", "idea"}) {
        const auto found = proposal.arguments.find(key);
        if (found != proposal.arguments.end() && found->is_string()) {
            const auto app = findAppByRef(apps, QString::fromStdString(found->get<std::string>()));
            return app ? std::optional<EStore>(app->store) : std::nullopt;
        }
    }
    const auto store = proposal.arguments.find("store");
    if (store != proposal.arguments.end() && store->is_string())
        return tryEnumFromName<EStore>(QString::fromStdString(store->get<std::string>()));
    return std::nullopt;
}

// The card's face on the faint fill.
class CardFace : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The one pixel border is centred on its path, so the half pixel inset below keeps it
        // inside the widget and sharp.
        painter.setPen(QPen(paletteBorder(this), 1));
        painter.setBrush(paletteFaintFill(this));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

} // namespace

int listingFieldLimit(EStore store, EListingField field)
{
    // The limits differ by store: a name may have 50 characters in ruStore and 30 elsewhere.
    // Keywords outside appStore get 0, so a text of 5 characters there shows as 5/0 and counts as
    // too long.
    switch (field) {
    case EListingField::name:
        return store == EStore::ruStore ? 50 : 30;
    case EListingField::subtitle:
        return store == EStore::appStore ? 30 : 80;
    case EListingField::keywords:
        return store == EStore::appStore ? 100 : 0;
    case EListingField::description:
        return 4000;
    }
    return 0;
}

ProposalCard::ProposalCard(ChatController *chat, const ChatProposal &proposal, QWidget *parent)
    : QWidget(parent)
    , m_chat(chat)
    , m_proposal(proposal)
{
    setObjectName(QStringLiteral("proposal/") + proposal.id);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_content = new CardFace(this);
    outer->addWidget(m_content);
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(14, 12, 14, 12);
    m_column->setSpacing(8);
    // Progress of an apply touches the footer alone. Apps and paid stores also feed the badges and
    // the argument texts, so their changes rebuild the whole card. With the card as receiver, Qt
    // drops these connections when it is destroyed.
    connect(&chat->applyingProposals, &SharedValueBase::changed, this, &ProposalCard::rebuildFooter);
    connect(&chat->appsById, &SharedValueBase::changed, this, &ProposalCard::rebuild);
    connect(&chat->listingChecks, &SharedValueBase::changed, this, &ProposalCard::rebuildCheck);
    connect(&chat->paidSourceStores, &SharedValueBase::changed, this, &ProposalCard::rebuild);
    // The footer lists tasks in the applied state only, so in other states a task change leaves
    // the buttons in place.
    connect(&chat->tasks, &SharedValueBase::changed, this, [this] {
        if (m_proposal.state == EChatProposalState::applied)
            rebuildFooter();
    });
    rebuild();
}

void ProposalCard::setProposal(const ChatProposal &proposal)
{
    // An equal proposal is ignored, which spares the widgets a needless replacement.
    if (proposal == m_proposal)
        return;
    m_proposal = proposal;
    rebuild();
}

double ProposalCard::opacity() const
{
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(graphicsEffect());
    // rebuild sets an effect for a rejected proposal and removes it otherwise, so no effect means
    // fully opaque.
    return effect ? effect->opacity() : 1.0;
}

QStringList ProposalCard::badgeTexts() const
{
    QStringList texts;
    // Badges are read back through their accessible names, which rebuild sets to the badge text.
    for (const QObject *child : m_content->children())
        if (auto *row = qobject_cast<const QWidget *>(child); row && row->objectName() == QLatin1String("badges"))
            for (auto *badge : row->findChildren<TagBadge *>())
                texts << badge->accessibleName();
    return texts;
}

void ProposalCard::rebuild()
{
    // Once the controller is disposed its values are no longer read, and the card keeps what it
    // last showed.
    if (m_chat->isDisposed())
        return;
    while (QLayoutItem *item = m_column->takeAt(0)) {
        // deleteLater waits for the event loop, so the old widget is hidden first or it would show
        // behind the new content. Deleting at once would be risky, as the click of a button in
        // this very content may have led here.
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        // takeAt hands the layout item over to the caller; deleting it does not delete its widget.
        delete item;
    }
    // The old footer and check are already due for deletion. Cleared pointers keep rebuildFooter
    // from removing the footer a second time, and make rebuildCheck do nothing unless a new check
    // area is made below.
    m_footer = nullptr;
    m_check = nullptr;
    const texts::Translations &texts =
        texts::uiTextsOf(parentWidget() ? parentWidget() : const_cast<ProposalCard *>(this));
    // Null for an action the catalogue does not know; the card then shows its title without
    // badges.
    const ToolCatalogEntry *tool = findTool(m_proposal.actionName);

    auto *badges = new QWidget(m_content);
    badges->setObjectName(QStringLiteral("badges"));
    auto *badgeRow = new QHBoxLayout(badges);
    badgeRow->setContentsMargins(0, 0, 0, 0);
    badgeRow->setSpacing(6);
    auto *title = new ChatText(agentToolTitle(m_proposal.actionName, texts), 13.5, 600, &paletteText, badges);
    title->setObjectName(QStringLiteral("proposalTitle"));
    badgeRow->addWidget(title);
    auto addBadge = [&](const QString &text, std::optional<QRgb> colour) {
        auto *badge = new TagBadge(text, colour, badges);
        badge->setAccessibleName(text);
        badgeRow->addWidget(badge);
    };
    if (tool) {
        if (tool->effect == EActionEffect::destroys)
            addBadge(texts.chat().card().destroys(), paletteScoreLow(this).rgba());
        if (tool->spendsAi)
            addBadge(texts.chat().card().spends(), paletteScoreMid(this).rgba());
        const std::set<EStore> &paid = m_chat->paidSourceStores.value();
        const std::optional<EStore> store = proposalStore(m_proposal, m_chat->appsById.value());
        // An unknown store counts as possibly paid. With ruStore as the one paid store, an
        // appStore app gets no badge, while a proposal whose store can't be told does.
        if (tool->asksSources && !paid.empty() && (!store || paid.contains(*store))) {
            addBadge(texts.chat().card().paid(), paletteScoreMid(this).rgba());
            // The hint goes on the badge just added, the last item of the row. This has to happen
            // before addStretch, after which the last item would be a spacer without a widget.
            new HoverHint(badgeRow->itemAt(badgeRow->count() - 1)->widget(), texts.chat().card().paidTip());
        }
        if (tool->startsTask)
            addBadge(texts.chat().card().task(), std::nullopt);
    }
    badgeRow->addStretch(1);
    m_column->addWidget(badges);

    if (!m_proposal.why.isEmpty()) {
        auto *why = new ChatText(m_proposal.why, 12.5, 400, &paletteTextSecondary, m_content);
        why->setObjectName(QStringLiteral("proposalWhy"));
        m_column->addWidget(why);
    }
    if (m_proposal.arguments.is_object() && !m_proposal.arguments.empty())
        m_column->addWidget(argumentList(m_content));
    // The check is of use while the texts can still be applied. That covers proposed, failed and
    // rejected, the states whose footer offers to apply.
    if (m_proposal.actionName == QLatin1String("listing_save") && m_proposal.state != EChatProposalState::applied &&
        m_proposal.state != EChatProposalState::invalid) {
        m_check = new QWidget(m_content);
        m_check->setObjectName(QStringLiteral("check"));
        auto *checkColumn = new QVBoxLayout(m_check);
        checkColumn->setContentsMargins(0, 0, 0, 0);
        checkColumn->setSpacing(4);
        m_column->addWidget(m_check);
        rebuildCheck();
    }
    // The footer is appended to the end of the column, so it has to come after the other parts to
    // stay at the bottom.
    rebuildFooter();

    // The widget owns its effect. Passing null in the other branch deletes it, so a rejected card
    // that is applied later loses its fade.
    if (m_proposal.state == EChatProposalState::rejected) {
        auto *effect = new QGraphicsOpacityEffect(this);
        effect->setOpacity(rejectedOpacity);
        setGraphicsEffect(effect);
    } else {
        setGraphicsEffect(nullptr);
    }
}

QWidget *ProposalCard::argumentList(QWidget *parent) const
{
    const texts::Translations &texts =
        texts::uiTextsOf(parentWidget() ? parentWidget() : const_cast<ProposalCard *>(this));
    const ChatApps &apps = m_chat->appsById.value();
    const ToolCatalogEntry *tool = findTool(m_proposal.actionName);
    // Arguments the catalogue knows come first, in the catalogue's order, then the remaining ones
    // as sent. With a, b, c in the catalogue and c, x, a sent, the card lists a, c, x.
    QStringList order;
    if (tool)
        for (const auto &[name, schema] : toolProperties(*tool))
            if (m_proposal.arguments.contains(name.toStdString()))
                order << name;
    for (const auto &[name, value] : m_proposal.arguments.items())
        if (!order.contains(QString::fromStdString(name)))
            order << QString::fromStdString(name);

    const bool listing = m_proposal.actionName == QLatin1String("listing_save");
    // Needed for the field limits below, which depend on the app's store.
    std::optional<TrackedApp> app;
    if (const auto found = m_proposal.arguments.find("app"); found != m_proposal.arguments.end() && found->is_string())
        app = findAppByRef(apps, QString::fromStdString(found->get<std::string>()));

    auto *list = new QWidget(parent);
    list->setObjectName(QStringLiteral("arguments"));
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    const texts::OrderedTextMap labels = texts.chat().args();
    for (const QString &name : order) {
        // Reading a missing key from a const JSON object is undefined, so the order list may hold
        // only names found in the arguments, as both loops above ensure.
        const Json &value = m_proposal.arguments[name.toStdString()];
        if (value.is_null())
            continue;
        QString label = labels.contains(name) ? labels.value(name) : name;
        PaletteColour labelColour = &paletteMuted;
        QString shown;
        // Only strings of a listing_save are treated as store texts. They are shown word for word,
        // without the word table, which could otherwise translate a listing text that happens to
        // match an entry.
        const auto field = listing && value.is_string() ? listingFieldOf(name) : std::nullopt;
        if (field) {
            shown = QString::fromStdString(value.get<std::string>());
            // Lengths count code points, as the stores do.
            const int length = int(shown.toUcs4().size());
            // Without a known app there is no store to take a limit from, so the length stands
            // alone. With one, a name of 34 characters against a limit of 30 reads 34/30 and its
            // label takes the low score colour.
            if (!app) {
                label += QLatin1Char(' ') + QString::number(length);
            } else {
                const int limit = listingFieldLimit(app->store, *field);
                label = listingFieldLabel(*field, app->store) + QLatin1Char(' ') + QString::number(length) +
                    QLatin1Char('/') + QString::number(limit);
                if (length > limit)
                    labelColour = &paletteScoreLow;
            }
        } else {
            shown = describeActionArgument(name, value, apps, texts);
        }
        auto *labelText = new ChatText(label, 11, 500, labelColour, list);
        labelText->setObjectName(QStringLiteral("argLabel/") + name);
        column->addWidget(labelText);
        auto *valueText = new ChatText(shown, 12.5, 400, &paletteText, list);
        valueText->setObjectName(QStringLiteral("argValue/") + name);
        column->addWidget(valueText);
    }
    return list;
}

void ProposalCard::rebuildFooter()
{
    if (m_chat->isDisposed())
        return;
    // Only the footer is swapped, so the rest of the card does not flicker while progress comes
    // in. It is taken out of the column first, as deletion happens later.
    if (m_footer) {
        m_column->removeWidget(m_footer);
        m_footer->hide();
        m_footer->deleteLater();
    }
    const texts::Translations &texts =
        texts::uiTextsOf(parentWidget() ? parentWidget() : const_cast<ProposalCard *>(this));
    const auto &card = texts.chat().card();
    m_footer = new QWidget(m_content);
    m_footer->setObjectName(QStringLiteral("footer"));
    auto *column = new QVBoxLayout(m_footer);
    column->setContentsMargins(0, 2, 0, 0);
    column->setSpacing(6);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    // The object name is how applyButton and rejectButton find the buttons again, so the retry
    // button is named "apply" as well.
    auto button = [&](const QString &text, bool filled, std::function<void()> action, const char *name) {
        PillButtonOptions options;
        options.filled = filled;
        auto *pill = new PillButton(text, std::move(action), options, m_footer);
        pill->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(pill);
    };
    // An apply under way outranks the stored state: while the id is in this map the footer shows a
    // spinner and no buttons, so the card can't start the same proposal twice. The map's value is
    // a progress text and may be empty.
    const auto applying = m_chat->applyingProposals.value().find(m_proposal.id);
    if (applying != m_chat->applyingProposals.value().end()) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(new BusySpinner(14, m_footer));
        QString text = card.applying();
        if (!applying.value().isEmpty())
            text += QLatin1Char(' ') + applying.value();
        auto *label = new ChatText(text, 12.5, 400, &paletteTextSecondary, m_footer);
        label->setObjectName(QStringLiteral("footerText"));
        row->addWidget(label, 1);
        column->addLayout(row);
    } else {
        auto status = [&](AppIcon icon, const QString &text, PaletteColour colour) {
            auto *line = new StatusLine(icon, text, colour, m_footer);
            line->label()->setObjectName(QStringLiteral("footerText"));
            column->addWidget(line);
        };
        // Each state decides what can still be done. Proposed and failed offer both buttons,
        // rejected can still be applied, and applied and invalid are final here, with a status
        // line and no button.
        switch (m_proposal.state) {
        case EChatProposalState::proposed:
            button(
                card.apply(), true, [this] { apply(); }, "apply");
            button(
                card.reject(), false, [this] { reject(); }, "reject");
            break;
        case EChatProposalState::applied: {
            status(AppIcon::checkCircle,
                   card.applied() + QStringLiteral(" · ") + chatProposalOutcome(m_proposal, texts), &paletteScoreHigh);
            // The tasks it started, while they wait or run.
            const CountryNameOf country = [](const QString &code) { return countryDisplayName(code); };
            // A finished task gets no line: the change of the task list rebuilds the footer of an
            // applied card, and the task then fails the state test.
            for (const QString &id : chatProposalTaskIds(m_proposal))
                for (const TaskRecord &task : m_chat->tasks.value())
                    if (task.id == id && (task.state == ETaskState::queued || task.state == ETaskState::running)) {
                        auto *line = new ChatText(taskDetailLine(task, texts, country) + QStringLiteral(" — ") +
                                                      taskTitleLine(task, texts, country),
                                                  12, 400, &paletteTextSecondary, m_footer);
                        line->setObjectName(QStringLiteral("taskLine"));
                        line->setContentsMargins(22, 0, 0, 0);
                        column->addWidget(line);
                    }
            break;
        }
        case EChatProposalState::failed:
            // The error is optional; without one the line ends after the colon.
            status(AppIcon::alertCircle, card.failed() + QStringLiteral(": ") + m_proposal.error.value_or(QString()),
                   &paletteScoreLow);
            button(
                texts.chat().retry(), true, [this] { apply(); }, "apply");
            button(
                card.reject(), false, [this] { reject(); }, "reject");
            break;
        case EChatProposalState::rejected:
            status(AppIcon::ban, card.rejected(), &paletteTextSecondary);
            button(
                card.apply(), false, [this] { apply(); }, "apply");
            break;
        case EChatProposalState::invalid:
            status(AppIcon::alertTriangle, card.invalid() + QLatin1Char(' ') + m_proposal.error.value_or(QString()),
                   &paletteScoreMid);
            break;
        }
        buttons->addStretch(1);
        column->addLayout(buttons);
    }
    m_column->addWidget(m_footer);
}

void ProposalCard::rebuildCheck()
{
    // Cards without a check area still receive this signal and stop here.
    if (!m_check || m_chat->isDisposed())
        return;
    QLayout *column = m_check->layout();
    // The lines are replaced but the area itself stays, so it keeps its place above the footer.
    while (QLayoutItem *item = column->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const auto found = m_chat->listingChecks.value().find(m_proposal.id);
    // No room taken while the check has not come.
    m_check->setVisible(found != m_chat->listingChecks.value().end());
    if (found == m_chat->listingChecks.value().end())
        return;
    const texts::Translations &texts = texts::uiTextsOf(parentWidget() ? parentWidget() : this);
    const auto &check = texts.chat().card().check();
    const ListingCheckOutcome &outcome = found.value();
    auto line = [&](AppIcon icon, const QString &text, PaletteColour colour) {
        auto *status = new StatusLine(icon, text, colour, m_check);
        status->label()->setObjectName(QStringLiteral("checkLine"));
        column->addWidget(status);
    };
    // A check that could not run is told apart from one that found nothing; its findings would
    // mean nothing, so this test comes first.
    if (outcome.notChecked) {
        line(AppIcon::helpCircle, check.failed({*outcome.notChecked}), &paletteTextSecondary);
        return;
    }
    if (outcome.findings.empty()) {
        line(AppIcon::checkCircle, check.clean(), &paletteScoreHigh);
        return;
    }
    // Whatever is not a violation counts as a warning: 5 findings with 2 violations leave 3
    // warnings. The header always speaks of violations, even to say there are none, and mentions
    // warnings when there are some.
    const int violations = int(std::count_if(outcome.findings.begin(), outcome.findings.end(),
                                             [](const ListingCheckFinding &f) { return f.violation; }));
    const int warnings = int(outcome.findings.size()) - violations;
    QString header =
        check.title() + QStringLiteral(": ") + (violations > 0 ? check.violations({violations}) : check.noViolations());
    if (warnings > 0)
        header += QStringLiteral(" · ") + check.warnings({warnings});
    auto *title = new ChatText(header, 11.5, 500, &paletteMuted, m_check);
    title->setObjectName(QStringLiteral("checkLine"));
    column->addWidget(title);
    for (const ListingCheckFinding &finding : outcome.findings)
        line(finding.violation ? AppIcon::ban : AppIcon::alertTriangle, finding.text,
             finding.violation ? &paletteScoreLow : &paletteScoreMid);
}

QStringList ProposalCard::checkLines() const
{
    QStringList lines;
    // Visibility is asked relative to the card, so the lines can be read while the card itself is
    // not on screen.
    if (!m_check || !m_check->isVisibleTo(const_cast<ProposalCard *>(this)))
        return lines;
    // Walking the layout instead of the children leaves out old lines that wait for deletion,
    // since rebuildCheck has already taken them out.
    for (int i = 0; i < m_check->layout()->count(); ++i) {
        QWidget *widget = m_check->layout()->itemAt(i)->widget();
        if (auto *text = qobject_cast<ChatText *>(widget))
            lines << text->text();
        else if (auto *status = qobject_cast<StatusLine *>(widget))
            lines << status->label()->text();
    }
    return lines;
}

PillButton *ProposalCard::applyButton() const
{
    // Null is a normal answer: applied and invalid cards have no such button, nor does a card
    // whose apply is running.
    return m_footer ? m_footer->findChild<PillButton *>(QStringLiteral("apply")) : nullptr;
}

PillButton *ProposalCard::rejectButton() const
{
    // Found in the proposed and failed states alone, and not while an apply is running.
    return m_footer ? m_footer->findChild<PillButton *>(QStringLiteral("reject")) : nullptr;
}

QString ProposalCard::footerText() const
{
    if (!m_footer)
        return QString();
    // Task lines carry another object name, so this finds the status or progress text even when
    // tasks are listed below it.
    auto *label = m_footer->findChild<ChatText *>(QStringLiteral("footerText"));
    return label ? label->text() : QString();
}

void ProposalCard::apply()
{
    const ToolCatalogEntry *tool = findTool(m_proposal.actionName);
    // The answer to the dialog may come after the card or the controller is gone, so the callback
    // gets a guarded pointer and a copy of the id and does not touch the card.
    QPointer<ChatController> chat(m_chat);
    const QString id = m_proposal.id;
    // Actions the catalogue does not mark as destroying start at once; the dialog below is for
    // those it does.
    if (!tool || tool->effect != EActionEffect::destroys) {
        QCoro::connect(m_chat->applyChatProposal(id), m_chat, [] {});
        return;
    }
    const texts::Translations &texts = texts::uiTextsOf(this);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new ChatText(texts.chat().card().confirmNote(), 13, 400, &paletteTextSecondary, body));
    // Built by the same method as on the card, so the user confirms the very values shown there.
    column->addWidget(argumentList(body));
    ConfirmRequestLabels labels;
    labels.title = texts.chat().card().confirmTitle({agentToolTitle(m_proposal.actionName, texts)});
    labels.confirmLabel = texts.chat().card().apply();
    labels.cancelLabel = texts.common().cancel();
    // Tied to the controller rather than to the card, so replacing the card does not by itself
    // drop the callback.
    QCoro::connect(askToConfirm(this, body, labels), m_chat, [chat, id](bool confirmed) {
        // The controller can still exist but be disposed by the time of the answer, so both are
        // checked before the apply starts.
        if (confirmed && chat && !chat->isDisposed())
            QCoro::connect(chat->applyChatProposal(id), chat.data(), [] {});
    });
}

void ProposalCard::reject()
{
    // No question is asked, because a rejection is not final: the footer of a rejected card still
    // offers to apply it.
    QCoro::connect(m_chat->rejectChatProposal(m_proposal.id), m_chat, [] {});
}

} // namespace quorvel

/*
 * Lays out the controls for one AI role from a snapshot of the settings taken in the constructor.
 * Without a usable connection only the connection box is built; otherwise the model field, the
 * effort box and the check line follow. The callbacks hold a guarded pointer to the settings state
 * and write through it, reading the current settings again where they need them. Nothing here
 * updates controls already built, so a changed choice or a finished check shows only in a newly
 * built editor.
 */
#include "app/ui/settings/ai/ai_role_editor.h"

#include "app/ai/clients/ai_error.h"
#include "app/ai/clients/ai_gateway.h"
#include "app/ai/clients/ai_services.h"
#include "app/ai/settings/ai_role_choices.h"
#include "app/ai/settings/ai_settings_records.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/settings/ai/ai_field_row.h"
#include "app/ui/settings/ai/ai_model_field.h"
#include "app/ui/settings/ai/ai_section_page.h"
#include "app/ui/settings_page/settings_row.h"
#include "app/ui/core/wrapped_label.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace quorvel {

namespace {

MenuEntry menuEntry(const QString &text, const QVariant &value)
{
    MenuEntry entry;
    entry.text = text;
    entry.value = value;
    return entry;
}

} // namespace

QString aiEffortLabel(EAiEffort effort)
{
    // There is no default case, so a compiler can warn about a level without a label. auto_ and a
    // value outside the enum both end at the automatic label.
    switch (effort) {
    case EAiEffort::none:
        return aiText("settings.ai.effortNone");
    case EAiEffort::minimal:
        return aiText("settings.ai.effortMinimal");
    case EAiEffort::low:
        return aiText("settings.ai.effortLow");
    case EAiEffort::medium:
        return aiText("settings.ai.effortMedium");
    case EAiEffort::high:
        return aiText("settings.ai.effortHigh");
    case EAiEffort::xhigh:
        return aiText("settings.ai.effortXhigh");
    case EAiEffort::max:
        return aiText("settings.ai.effortMax");
    case EAiEffort::auto_:
        break;
    }
    return aiText("settings.ai.effortAuto");
}

AiRoleEditor::AiRoleEditor(AiSectionPage &page, EAiRole role, QWidget *parent)
    : QWidget(parent)
    , m_page(&page)
    , m_role(role)
{
    setObjectName(QStringLiteral("aiRoleEditor"));
    AiSettingsState &state = page.state();
    const AppSettings settings = state.currentSettings();
    const std::optional<AiRoleChoice> choice = aiConnectionForRole(settings, role);
    // The choice can name a connection that is not found in the settings. The box then shows the
    // unassigned text, as if nothing had been chosen.
    const std::optional<AiConnection> connection =
        choice ? findAiConnection(settings, choice->connectionId) : std::nullopt;
    QPointer<AiSettingsState> alive(&state);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // An unassigned translation role has a wording of its own. The entry carries an empty string
    // as its value, and that is what pickRoleConnection receives when it is picked.
    const QString unassigned = aiText(role == EAiRole::translation ? "settings.ai.sameAsSmart" : "settings.ai.none");
    QList<MenuEntry> items{menuEntry(unassigned, QString())};
    for (const AiConnection &each : settings.aiConnections)
        items.append(menuEntry(each.name, each.id));
    m_connection = new SettingsRow(
        connection ? connection->id : QString(), connection ? connection->name : unassigned, items,
        [alive, role](const QVariant &value) {
            if (alive && alive->settings())
                pickRoleConnection(*alive->settings(), role, value.toString());
        },
        aiText("settings.ai.chooseConnection"));
    m_connection->setObjectName(QStringLiteral("roleConnection"));
    column->addWidget(new AiFieldRow(aiText("settings.ai.connection"), m_connection, this));
    // From here on both optionals hold a value. After this return the model, effort, check and
    // result pointers stay null, so callers of their getters must test them.
    if (!choice || !connection)
        return;

    // The model field keeps only a weak pointer and this shared one ends with the constructor, so
    // typing is recorded only as long as the page holds the state.
    const std::shared_ptr<ModelFieldState> field = page.modelFieldOf(role, *connection, choice->model);
    m_model = new AiModelField(field, state.gateway(), *connection, choice->model, this);
    column->addWidget(new AiFieldRow(aiText("settings.ai.model"), m_model, this, m_model->field()));

    const std::vector<EAiEffort> levels = effortLevelsOfProvider(connection->service);
    // A provider without levels gets no effort box at all, not one offering only the automatic
    // entry.
    if (!levels.empty()) {
        QList<MenuEntry> efforts{menuEntry(aiEffortLabel(EAiEffort::auto_), int(EAiEffort::auto_))};
        for (const EAiEffort level : levels)
            efforts.append(menuEntry(aiEffortLabel(level), int(level)));
        // What is shown is the stored effort as effortForProvider maps it for this provider, so it
        // can differ from the stored value, which is left unchanged here.
        const EAiEffort shown = effortForProvider(connection->service, choice->effort);
        m_effort = new SettingsRow(
            int(shown), aiEffortLabel(shown), efforts,
            [alive, role](const QVariant &value) {
                if (!alive || !alive->settings())
                    return;
                // The choice is read afresh, since the connection or model may have changed after
                // the box was built; saving the captured one would undo that. The pick is compared
                // with the stored effort, not the shown one, and an equal pick saves nothing.
                auto current = aiConnectionForRole(alive->currentSettings(), role);
                const EAiEffort picked = EAiEffort(value.toInt());
                if (!current || current->effort == picked)
                    return;
                current->effort = picked;
                saveRoleChoice(*alive->settings(), role, current);
            },
            aiText("settings.ai.effortNote"));
        m_effort->setObjectName(QStringLiteral("roleEffort"));
        column->addWidget(new AiFieldRow(aiText("settings.ai.effort"), m_effort, this));
    }

    column->addSpacing(4);
    auto *line = new QHBoxLayout;
    line->setSpacing(12);
    // While a check of this role runs, the button is disabled and reads as asking, which keeps a
    // second check from being started here.
    const bool checking = state.rolesChecking.value().contains(role);
    m_check = new PillButton(
        aiText(checking ? "settings.ai.asking" : "settings.ai.check"),
        [alive, role] {
            if (alive)
                checkRoleOfSection(*alive, role);
        },
        {}, this);
    m_check->setObjectName(QStringLiteral("checkRole"));
    m_check->setEnabled(!checking);
    line->addWidget(m_check);
    // A running check hides the earlier answer, so an old result is not taken for the new one.
    if (const auto result = checking ? std::nullopt : cachedRoleResult(state, role)) {
        m_result =
            new WrappedLabel(12, 400, result->failed ? PaletteRole::scoreLow : PaletteRole::scoreHigh, 1.35, this);
        m_result->setObjectName(QStringLiteral("roleResult"));
        // The label takes rich text, so the message is escaped to keep characters such as < from
        // being read as markup.
        m_result->setRichText(result->message.toHtmlEscaped());
        line->addWidget(m_result, 1);
    } else {
        // With no result the stretch fills the rest of the line and keeps the button at the left.
        line->addStretch(1);
    }
    column->addLayout(line);
}

} // namespace quorvel

/*
 * Keeps the AI section's state alive across rebuilds of the settings page by making it a child of
 * the page's controller. A change of the state is copied into the controller's values and ends in
 * touch(), which raises the revision. Editors and model fields are made on demand and kept in
 * maps; dropFolded erases those that no longer belong to the open connection or role. Closing the
 * page passes through mayClose, registered as a guard in the constructor.
 */
#include "app/ui/settings/ai/ai_section_page.h"

#include "app/ai/clients/ai_error.h"
#include "app/ai/clients/ai_gateway.h"
#include "app/ai/settings/ai_role_choices.h"
#include "app/ai/settings/ai_settings_records.h"
#include "app/ai/settings/ai_use_cases.h"
#include "app/core/controllers/settings_page_controller.h"
#include "app/core/services/service_container.h"
#include "app/core/settings/notice_service.h"
#include "app/core/settings/settings_store.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/core/wrapped_label.h"

namespace quorvel {

AiSectionPage *AiSectionPage::of(SettingsPageController *controller, ServiceContainer *services)
{
    if (!controller)
        return nullptr;
    // An existing page is returned before the services are looked at, so it is still found once
    // they are disposed.
    if (auto *page = controller->findChild<AiSectionPage *>(QString(), Qt::FindDirectChildrenOnly))
        return page;
    if (!services || services->isDisposed() || !services->kindOf<SettingsStore>() || !services->kindOf<AiGateway>())
        return nullptr;
    NoticeService *notices = services->kindOf<NoticeService>() ? &services->resolve<NoticeService>() : nullptr;
    auto *page =
        new AiSectionPage(&services->resolve<SettingsStore>(), &services->resolve<AiGateway>(), notices, controller);
    // The search starts once, with the page. The flag goes up before the task is started, since a
    // task that ends at once would otherwise leave it up. The page is the context of the
    // connection, so a page deleted meanwhile gets no callback.
    if (services->kindOf<DetectLocalAiUseCase>()) {
        const std::shared_ptr<DetectLocalAiUseCase> detect = services->make<DetectLocalAiUseCase>();
        page->m_detecting = true;
        QCoro::connect(refreshFoundLocal(page->state(), [detect] { return (*detect)(); }), page, [page] {
            page->m_detecting = false;
            emit page->localDetectionFinished();
        });
    }
    return page;
}

AiSectionPage::AiSectionPage(SettingsStore *settings, AiGateway *gateway, NoticeService *notices,
                             SettingsPageController *controller)
    : QObject(controller)
    , m_notices(notices)
    , m_state(settings, gateway,
              [this](const QString &text) {
                  if (m_notices)
                      m_notices->showErrorNotice(text);
              })
    , m_controller(controller)
{
    // The page's controller shows what the section holds, and a change of it rebuilds the page.
    connect(&m_state, &AiSettingsState::sectionChanged, this, [this] {
        if (!m_controller || m_controller->isDisposed())
            return;
        // The values are set before touch(), so that a rebuild finds them in place.
        m_controller->editedAiRole.set(m_state.selectedRole.value());
        m_controller->openAiConnection.set(m_state.selectedConnectionId.value());
        m_controller->aiPickerOpen.set(m_state.addPanelOpen.value());
        m_controller->aiKindsFound.set(m_state.foundLocal.value());
        m_controller->aiRolesBusy.set(m_state.rolesChecking.value());
        touch();
    });
    controller->addCloseGuard(this, [self = QPointer<AiSectionPage>(this)]() -> QCoro::Task<bool> {
        if (!self)
            co_return true;
        co_return co_await self->mayClose();
    });
    // QObject emits destroyed before it deletes its children, so the state is marked closed while
    // this page still exists.
    connect(controller, &QObject::destroyed, this, [this] { m_state.closed.set(true); });
}

AiSectionPage::~AiSectionPage()
{
    // The page is going: the commits below rebuild nothing.
    disconnect(&m_state, nullptr, this, nullptr);
    m_state.closed.set(true);
    // The fields go while m_state is whole and a QPointer to this page still holds, so their last
    // picks can reach the settings.
    m_modelFields.clear();
    m_editors.clear();
}

ConnectionEditorState &AiSectionPage::editorOf(const AiConnection &connection, bool isDraft)
{
    // operator[] leaves an empty slot for a new id, filled just below. The connection and isDraft
    // count on that first call alone; the reference holds until dropFolded erases the editor.
    auto &editor = m_editors[connection.id];
    if (!editor)
        editor = std::make_unique<ConnectionEditorState>(&m_state, connection, isDraft);
    return *editor;
}

ConnectionEditorState *AiSectionPage::openEditor() const
{
    const auto open = m_state.selectedConnectionId.value();
    if (!open)
        return nullptr;
    const auto found = m_editors.find(*open);
    return found == m_editors.end() ? nullptr : found->second.get();
}

std::shared_ptr<ModelFieldState> AiSectionPage::modelFieldOf(EAiRole role, const AiConnection &connection,
                                                             const QString &model)
{
    // The model seeds a new field; a kept one ignores it, so unfinished typing survives. The
    // callback holds the id by value and the page weakly, because the field is shared and may
    // outlive the page.
    const QString key = enumName(role) + QLatin1Char('/') + connection.id;
    auto &field = m_modelFields[key];
    if (!field) {
        QPointer<AiSectionPage> self(this);
        const QString connectionId = connection.id;
        field = std::make_shared<ModelFieldState>(model, [self, role, connectionId](const QString &picked) {
            if (self && self->m_state.settings())
                pickRoleModel(*self->m_state.settings(), role, connectionId, picked);
        });
    }
    return field;
}

void AiSectionPage::dropFolded()
{
    const auto open = m_state.selectedConnectionId.value();
    // With nothing open the optional is empty and equals no id, so all editors go.
    std::erase_if(m_editors, [&open](const auto &item) { return item.first != open; });
    const AppSettings settings = m_state.currentSettings();
    const auto role = m_state.selectedRole.value();
    std::erase_if(m_modelFields, [&](const auto &item) {
        if (!role)
            return true;
        // What stays is the field of the selected role on its present connection: a role moved
        // from connection a to b loses its field for a.
        const auto choice = aiConnectionForRole(settings, *role);
        return !choice || item.first != enumName(*role) + QLatin1Char('/') + choice->connectionId;
    });
}

QCoro::Task<bool> AiSectionPage::mayClose()
{
    ConnectionEditorState *editor = openEditor();
    if (!editor || !editor->dirty() || editor->saving)
        co_return true;
    auto *body = new WrappedLabel(13, 400, PaletteRole::textSecondary, 1.45);
    body->setRichText(aiText("settings.connections.unsavedBody").toHtmlEscaped());
    ConfirmRequestLabels labels;
    labels.title = editor->unsavedQuestion();
    labels.confirmLabel = aiText("settings.connections.discard");
    labels.cancelLabel = aiText("settings.connections.keepEditing");
    labels.width = 480;
    co_return co_await askToConfirm(m_screen, body, labels);
}

void AiSectionPage::touch()
{
    if (m_controller && !m_controller->isDisposed())
        m_controller->aiRevision.set(m_controller->aiRevision.value() + 1);
}

} // namespace quorvel

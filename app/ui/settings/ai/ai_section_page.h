#pragma once

// What the AI section keeps while the settings page is open: the section's state, the
// editors of the unfolded connections and the model fields of the unfolded roles. The
// page rebuilds its rows at every change; these live across the rebuilds, so what the
// user typed stays. One per opening of the page, a child of its controller.

#include "app/ai/settings/ai_settings_state.h"
#include "app/ai/settings/connection_editor_state.h"
#include "app/core/controllers/settings_page_controller.h"
#include "app/ai/settings/model_options.h"

#include <QObject>
#include <QPointer>

#include <map>
#include <memory>

namespace quorvel {

class NoticeService;
class ServiceContainer;

class AiSectionPage : public QObject
{
    Q_OBJECT

public:
    // The page's one, made on first use; null without the AI services.
    static AiSectionPage *of(SettingsPageController *controller, ServiceContainer *services);

    AiSectionPage(SettingsStore *settings, AiGateway *gateway, NoticeService *notices,
                  SettingsPageController *controller);
    // A model typed into a field is committed as the fields go.
    ~AiSectionPage() override;

    AiSettingsState &state() { return m_state; }
    SettingsPageController *controller() const { return m_controller; }
    // The widget a question is asked over; the page's rows set it at each build.
    void setScreen(QWidget *screen) { m_screen = screen; }
    QWidget *screen() const { return m_screen; }

    // The editor of the connection while its tile is unfolded, made on first use; the
    // editors of folded tiles are dropped with their edits.
    ConnectionEditorState &editorOf(const AiConnection &connection, bool isDraft);
    ConnectionEditorState *openEditor() const;
    // The model field of a role on a connection: a fresh one for another connection.
    std::shared_ptr<ModelFieldState> modelFieldOf(EAiRole role, const AiConnection &connection, const QString &model);
    // Drops what the folded tiles held.
    void dropFolded();

    // Asks, when the open editor holds unsaved edits, whether they may go.
    QCoro::Task<bool> mayClose();
    // Tells the page to rebuild the section (an editor's own change).
    void touch();
    // Whether the search for the AI on this computer still runs.
    bool isDetecting() const { return m_detecting; }

signals:
    void localDetectionFinished();

private:
    QPointer<NoticeService> m_notices;
    AiSettingsState m_state;
    QPointer<SettingsPageController> m_controller;
    QPointer<QWidget> m_screen;
    std::map<QString, std::unique_ptr<ConnectionEditorState>> m_editors; // by connection id
    std::map<QString, std::shared_ptr<ModelFieldState>> m_modelFields; // "role/connection id"
    bool m_detecting = false;
};

} // namespace quorvel

/*
 * Builds the form for one AI connection and keeps it in step with a ConnectionEditorState that
 * lives outside the widget. The constructor picks the rows from the connection's service; each
 * edit goes to the state first, then refresh() reads the state back into the buttons, hints and
 * answers. Check, save and key deletion hand their coroutine to followEditorRun, which refreshes
 * at the start and at the end and then touches the page. Removal takes a path of its own, since it
 * may need a confirmation first. Both the page and the state are held by QPointer because either
 * can go before this widget does.
 */
#include "app/ui/settings/ai/ai_connection_editor.h"

#include "app/ai/clients/ai_error.h"
#include "app/ai/clients/ai_services.h"
#include "app/ai/settings/ai_labels.h"
#include "app/ai/settings/connection_editor_state.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/controls/toggle_switch.h"
#include "app/ui/core/app_icons.h"
#include "app/ui/core/desktop_opener.h"
#include "app/ui/glass/text_field.h"
#include "app/ui/settings/ai/ai_section_page.h"
#include "app/ui/settings/ai/ai_field_row.h"
#include "app/ui/core/wrapped_label.h"

#include <QAction>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// An example base address for the services that have no default of their own.
const QString placeholderAddress = QStringLiteral("https://api.example.com/v1");

// Decides whether m_key and m_deleteKey are made at all; when it is false both stay null, and
// refresh() skips them.
bool takesKey(EAiService service)
{
    return aiKindOf(service) == EAiKind::service || service == EAiService::lmStudio ||
        service == EAiService::otherLocal;
}

// Changes only the label of the key row, and is asked only for services that takesKey() accepts.
bool keyOptional(EAiService service)
{
    return service == EAiService::otherService || service == EAiService::lmStudio || service == EAiService::otherLocal;
}

// Decides whether m_context and m_contextError exist; they are made together or not at all.
bool hasContextField(EAiService service)
{
    return service == EAiService::ollama || service == EAiService::lmStudio;
}

// The text is set before the caller connects anything, and setText does not emit textEdited, so
// filling a field never counts as an edit.
TextField *textField(const QString &name, const QString &text, const QString &hint, QWidget *parent)
{
    auto *field = new TextField(parent);
    field->setObjectName(name);
    field->setText(text);
    field->setPlaceholderText(hint);
    return field;
}

} // namespace

AiConnectionEditor::AiConnectionEditor(AiSectionPage &page, ConnectionEditorState &editor, QWidget *parent)
    : QWidget(parent)
    , m_page(&page)
    , m_editor(&editor)
{
    setObjectName(QStringLiteral("aiConnectionEditor"));
    const EAiService service = editor.connection().service;
    const EAiKind kind = aiKindOf(service);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_name = textField(QStringLiteral("connectionName"), editor.nameField, aiProviderLabel(service), this);
    // textEdited fires for the user's typing only, so text set by code is not written back to the
    // state. The state is changed before refresh(), which reads the validity and the enabled
    // buttons from it.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_editor->editName(text);
        refresh();
    });
    column->addWidget(new AiFieldRow(aiText("settings.connections.name"), m_name, this));

    // An agent is started by a command, so the same address field holds the command's path there,
    // with a label and a hint to match.
    const bool agent = kind == EAiKind::agent;
    const QString defaultAddress = defaultBaseAddress(service);
    // The hint has three cases: an agent shows the automatic command text, a service with a
    // default address shows that address, and one whose default is empty shows placeholderAddress.
    m_address = textField(QStringLiteral("connectionAddress"), editor.addressField,
                          agent ? aiText("settings.connections.commandAuto")
                                : (defaultAddress.isEmpty() ? placeholderAddress : defaultAddress),
                          this);
    connect(m_address, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_editor->editAddress(text);
        refresh();
    });
    column->addWidget(new AiFieldRow(
        aiText(agent ? "settings.connections.commandPath" : "settings.connections.address"), m_address, this));

    if (takesKey(service)) {
        m_key = textField(QStringLiteral("connectionKey"), editor.keyField, QString(), this);
        // Whether the key is readable is kept in the editor state, so a form built again over the
        // same state opens with the key shown or masked as before.
        m_key->setEchoMode(editor.keyShown ? QLineEdit::Normal : QLineEdit::Password);
        QAction *eye = m_key->addAction(QIcon(iconResource(AppIcon::eye)), QLineEdit::TrailingPosition);
        eye->setObjectName(QStringLiteral("showKey"));
        eye->setToolTip(aiText(editor.keyShown ? "settings.connections.hideKey" : "settings.connections.showKey"));
        connect(eye, &QAction::triggered, this, [this, eye] {
            m_editor->keyShown = !m_editor->keyShown;
            m_key->setEchoMode(m_editor->keyShown ? QLineEdit::Normal : QLineEdit::Password);
            eye->setToolTip(
                aiText(m_editor->keyShown ? "settings.connections.hideKey" : "settings.connections.showKey"));
        });
        connect(m_key, &QLineEdit::textEdited, this, [this](const QString &text) {
            m_editor->editKey(text);
            refresh();
        });
        auto *keyColumn = new QWidget(this);
        auto *keyLines = new QVBoxLayout(keyColumn);
        keyLines->setContentsMargins(0, 0, 0, 0);
        keyLines->setSpacing(4);
        keyLines->addWidget(m_key);
        auto *keyActions = new QHBoxLayout;
        keyActions->setSpacing(8);
        // The service's own page for keys, in the system's browser.
        if (const QString page = aiKeyPageAddress(service); !page.isEmpty()) {
            auto *keyPage = new PillButton(
                aiText("settings.connections.keyPage"), [page] { urlOpener()(QUrl(page)); }, {}, keyColumn);
            keyPage->setObjectName(QStringLiteral("keyPage"));
            keyActions->addWidget(keyPage);
        }
        // Made for every service that takes a key; refresh() then shows it only for a stored
        // connection with a saved key.
        m_deleteKey = new PillButton(
            aiText("settings.connections.deleteKey"), [this] { runDeleteKey(); }, {}, keyColumn);
        m_deleteKey->setObjectName(QStringLiteral("deleteKey"));
        keyActions->addWidget(m_deleteKey);
        keyActions->addStretch(1);
        keyLines->addLayout(keyActions);
        // m_key is passed as the line to level with, so the label stands beside the text field and
        // not beside the middle of the field and its buttons together.
        column->addWidget(new AiFieldRow(
            aiText(keyOptional(service) ? "settings.connections.keyOptional" : "settings.connections.key"), keyColumn,
            this, m_key));
    }

    if (service == EAiService::codex) {
        auto *holder = new QWidget(this);
        auto *lines = new QVBoxLayout(holder);
        lines->setContentsMargins(0, 0, 0, 0);
        // The switch leaves its value to its owner.
        auto shown = std::make_shared<QPointer<ToggleSwitch>>();
        // The callback is written before the switch exists, so it reaches the switch through the
        // shared QPointer, which is filled right after construction.
        auto *toggle = new ToggleSwitch(
            editor.ignoreUserConfig,
            [this, shown](bool on) {
                // The state takes the value first, then the switch is told to show it; without the
                // setValue call it would keep its old position.
                m_editor->setIgnoreUserConfig(on);
                if (*shown)
                    (*shown)->setValue(on);
                refresh();
            },
            holder);
        *shown = toggle;
        toggle->setObjectName(QStringLiteral("ignoreUserConfig"));
        lines->addWidget(toggle, 0, Qt::AlignLeft);
        auto *note = new WrappedLabel(12, 400, PaletteRole::textSecondary, 1.35, holder);
        // The label reads rich text, so plain text is escaped first; otherwise a "<" or "&" in it
        // would be taken as markup. The other labels here do the same.
        note->setRichText(aiText("settings.connections.userConfigNote").toHtmlEscaped());
        lines->addWidget(note);
        column->addWidget(new AiFieldRow(aiText("settings.connections.userConfig"), holder, this, toggle));
    }

    if (hasContextField(service)) {
        m_context = textField(QStringLiteral("connectionContext"), editor.contextField, QString(), this);
        connect(m_context, &QLineEdit::textEdited, this, [this](const QString &text) {
            m_editor->editContext(text);
            refresh();
        });
        auto *holder = new QWidget(this);
        auto *lines = new QVBoxLayout(holder);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(4);
        lines->addWidget(m_context);
        m_contextError = new WrappedLabel(12, 500, PaletteRole::scoreLow, 1.35, holder);
        m_contextError->setObjectName(QStringLiteral("contextError"));
        // The number here is only part of the message; whether the message is seen depends on
        // contextValid(), so the two must agree when the limit changes.
        m_contextError->setRichText(
            aiText("settings.connections.contextLeast", {{QStringLiteral("minimum"), QStringLiteral("4096")}})
                .toHtmlEscaped());
        lines->addWidget(m_contextError);
        auto *note = new WrappedLabel(12, 400, PaletteRole::textSecondary, 1.35, holder);
        note->setRichText(
            aiText("settings.connections.contextNote", {{QStringLiteral("tokens"), QStringLiteral("16384")}})
                .toHtmlEscaped());
        lines->addWidget(note);
        column->addWidget(new AiFieldRow(aiText("settings.connections.context"), holder, this, m_context));
    }

    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    m_check = new PillButton(
        aiText("settings.ai.check"), [this] { runCheck(); }, {}, this);
    m_check->setObjectName(QStringLiteral("checkConnection"));
    actions->addWidget(m_check);
    // There are two labels for one answer because each gets its colour when it is made; refresh()
    // shows at most one of them.
    m_worked = new WrappedLabel(12, 400, PaletteRole::scoreHigh, 1.35, this);
    m_worked->setObjectName(QStringLiteral("connectionWorked"));
    actions->addWidget(m_worked, 3);
    m_failed = new WrappedLabel(12, 400, PaletteRole::scoreLow, 1.35, this);
    m_failed->setObjectName(QStringLiteral("connectionFailed"));
    actions->addWidget(m_failed, 3);
    // The room left over stays between the answer and the buttons at the end.
    actions->addStretch(1);
    // A draft that has been stored counts as an ordinary connection and gets "Delete"; only one
    // that was never stored gets "Cancel".
    const bool draft = editor.isDraft() && !editor.stored();
    m_remove = new PillButton(
        aiText(draft ? "common.cancel" : "common.delete"), [this] { runRemove(); }, {}, this);
    m_remove->setObjectName(QStringLiteral("removeConnection"));
    actions->addWidget(m_remove);
    PillButtonOptions filled;
    filled.filled = true;
    m_save = new PillButton(
        aiText("common.save"), [this] { runSave(); }, filled, this);
    m_save->setObjectName(QStringLiteral("saveConnection"));
    actions->addWidget(m_save);
    column->addSpacing(4);
    column->addLayout(actions);
    // Must stay last: refresh() uses the check, remove and save buttons and both answer labels
    // without a null test, so they all have to exist by now.
    refresh();
}

// Derives the whole display from the editor state and changes nothing in it, so it can be called
// after any edit or action, however often.
void AiConnectionEditor::refresh()
{
    if (!m_editor)
        return;
    ConnectionEditorState &editor = *m_editor;
    // A saved key is announced by the hint alone, which shows while the field is empty.
    if (m_key)
        m_key->setPlaceholderText(
            aiText(editor.savedKeyTime ? "settings.connections.keySavedHint" : "settings.connections.keyHint"));
    if (m_deleteKey)
        m_deleteKey->setVisible(editor.savedKeyTime && editor.stored());
    if (m_deleteKey)
        m_deleteKey->setEnabled(!editor.saving);
    if (m_contextError)
        m_contextError->setVisible(!editor.contextValid());
    // The member is declared as a QLineEdit, but textField() made it, so the cast holds as long as
    // the field comes from that helper.
    if (m_context)
        static_cast<TextField *>(m_context)->setError(!editor.contextValid());
    m_check->setText(aiText(editor.checking ? "settings.ai.asking" : "settings.ai.check"));
    m_check->setEnabled(editor.canCheck());
    // An earlier answer is withheld while a new check runs. After a failed check, pressing the
    // button again hides the failure at once, and both labels stay hidden until the run ends.
    const auto shown = editor.checking ? std::nullopt : editor.shownResult();
    m_worked->setVisible(shown && !shown->failed);
    m_failed->setVisible(shown && shown->failed);
    // Only the label now in use gets the message; the hidden one may still hold older text, so
    // read the answer through resultLabel().
    if (shown)
        (shown->failed ? m_failed : m_worked)->setRichText(shown->message.toHtmlEscaped());
    m_remove->setEnabled(!editor.saving);
    m_save->setEnabled(editor.canSave());
}

WrappedLabel *AiConnectionEditor::resultLabel() const
{
    // isHidden() reports the label's own hidden flag, so the result is right even while a parent
    // of the editor is not on screen; isVisible() would be false then.
    if (!m_worked->isHidden())
        return m_worked;
    return m_failed->isHidden() ? nullptr : m_failed;
}

void AiConnectionEditor::runCheck()
{
    // The button's enabled state dates from the last refresh(), so the state is asked again at the
    // moment of the click.
    if (!m_editor || !m_editor->canCheck())
        return;
    followEditorRun(m_editor->check());
}

void AiConnectionEditor::runSave()
{
    if (!m_editor || !m_editor->canSave())
        return;
    followEditorRun(m_editor->save());
}

void AiConnectionEditor::runRemove()
{
    // Nothing is removed while a save is running, and the page is needed below for its settings
    // state.
    if (!m_editor || m_editor->saving || !m_page)
        return;
    AiSettingsState &state = m_page->state();
    // A connection that was never stored has nothing to delete, so its selection is cleared
    // without a question.
    if (!m_editor->stored()) {
        // A new connection's "Cancel": the draft goes without a trace.
        clearConnectionSelection(state, m_editor->connection().id);
        return;
    }
    auto *body = new WrappedLabel(13, 400, PaletteRole::textSecondary, 1.45);
    body->setRichText(m_editor->deleteQuestion().toHtmlEscaped());
    ConfirmRequestLabels labels;
    labels.title = aiText("settings.connections.deleteTitle");
    labels.confirmLabel = aiText("common.delete");
    labels.cancelLabel = aiText("common.cancel");
    labels.width = 480;
    // The user may leave the question open for a while, so the callback keeps guarded pointers and
    // does not touch this widget.
    QPointer<ConnectionEditorState> editor = m_editor;
    QPointer<AiSectionPage> page = m_page;
    QCoro::connect(askToConfirm(this, body, labels), this, [editor, page](bool yes) {
        if (!yes || !editor)
            return;
        // The follow-up is bound to the page and not to this editor, so the page is still touched
        // if the editor goes away while the removal runs.
        QCoro::connect(editor->remove(), page.data(), [page] {
            if (page)
                page->touch();
        });
    });
}

void AiConnectionEditor::runDeleteKey()
{
    if (!m_editor)
        return;
    // No question is asked here, unlike the removal of a whole connection; refresh() keeps the
    // button disabled during a save.
    followEditorRun(m_editor->deleteKey());
}

// Takes over a task that the caller has already started, and is shared by check, save and key
// deletion so that all three report in the same way.
void AiConnectionEditor::followEditorRun(QCoro::Task<void> running)
{
    // The run has begun (its busy state shows now); when it ends, the editor and the page
    // show its outcome, unless they were closed meanwhile.
    QPointer<AiConnectionEditor> self(this);
    QPointer<AiSectionPage> page = m_page;
    refresh();
    // This widget is the context, so the callback does not run once the editor is destroyed.
    QCoro::connect(std::move(running), this, [self, page] {
        if (self)
            self->refresh();
        // The page comes last and through a captured pointer, so nothing after touch() reads this
        // widget.
        if (page)
            page->touch();
    });
}

} // namespace quorvel

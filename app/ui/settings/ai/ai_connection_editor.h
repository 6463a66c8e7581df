#pragma once

// The body of an unfolded connection tile: the fields the connection's service needs,
// then "Check" with its answer, "Delete" (or "Cancel" for a new one) and "Save". The
// fields and the running actions are the editor state's, kept by the section across
// the page's rebuilds; this widget shows them and hands the user's edits to them.

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class QLineEdit;

namespace quorvel {

class AiSectionPage;
class ConnectionEditorState;
class PillButton;
class WrappedLabel;

class AiConnectionEditor : public QWidget
{
    Q_OBJECT

public:
    AiConnectionEditor(AiSectionPage &page, ConnectionEditorState &editor, QWidget *parent = nullptr);

    QLineEdit *nameField() const { return m_name; }
    QLineEdit *addressField() const { return m_address; }
    QLineEdit *keyField() const { return m_key; } // null when the service takes no key
    QLineEdit *contextField() const { return m_context; } // null but for local servers
    PillButton *checkButton() const { return m_check; }
    PillButton *saveButton() const { return m_save; }
    PillButton *removeButton() const { return m_remove; } // "Delete", or "Cancel" for a new one
    PillButton *deleteKeyButton() const { return m_deleteKey; }
    // The answer shown: in the high-score colour when it worked, else the low-score one; null when none.
    WrappedLabel *resultLabel() const;
    WrappedLabel *contextError() const { return m_contextError; }

private:
    // The buttons' states and the answer shown, after an edit or an action.
    void refresh();
    void runCheck();
    void runSave();
    void followEditorRun(QCoro::Task<void> running);
    void runRemove();
    void runDeleteKey();

    QPointer<AiSectionPage> m_page;
    QPointer<ConnectionEditorState> m_editor;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_address = nullptr;
    QLineEdit *m_key = nullptr;
    QLineEdit *m_context = nullptr;
    WrappedLabel *m_contextError = nullptr;
    PillButton *m_deleteKey = nullptr;
    PillButton *m_check = nullptr;
    WrappedLabel *m_worked = nullptr;
    WrappedLabel *m_failed = nullptr;
    PillButton *m_remove = nullptr;
    PillButton *m_save = nullptr;
};

} // namespace quorvel

#pragma once
// What the drafts tab shows while no connection serves the smart model: the AI mark, why
// the tab is empty and a way to the AI section of the settings.
#include <QWidget>

namespace quorvel {

class EmptyState;
class TextButton;

class NoSmartAiState : public QWidget
{
    Q_OBJECT
public:
    explicit NoSmartAiState(QWidget *parent = nullptr);

    EmptyState *state() const { return m_state; }
    TextButton *settingsButton() const { return m_settings; }

private:
    TextButton *m_settings;
    EmptyState *m_state;
};

} // namespace quorvel

#pragma once

#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;

namespace quorvel {

class ChartsController;
class PillButton;
class SegmentedChoice;
class TaskProgressRow;

// The top of the charts tab: the title, which markets are shown and when the charts were
// read, what the places are compared with, and the control that starts, follows or stops
// a reading.
class ChartsHeader : public QWidget
{
    Q_OBJECT
public:
    explicit ChartsHeader(ChartsController &controller, QWidget *parent = nullptr);

    QLabel *readingLine() const { return m_line; }
    SegmentedChoice *periodChoice() const { return m_period; }
    // The Read charts button, or null while a task shows instead.
    PillButton *readButton() const { return m_read; }
    TaskProgressRow *progressRow() const { return m_progress; }
    // Beside the disabled Read charts when nothing reads the store's charts; null otherwise.
    PillButton *sourcesButton() const { return m_sources; }
    // How "Data sources" opens the settings at the data sources.
    void setOpenSources(std::function<void()> open);

private:
    void refreshLine();
    void refreshControl();

    ChartsController &m_controller;
    QLabel *m_line;
    SegmentedChoice *m_period;
    QHBoxLayout *m_controlRow;
    PillButton *m_read = nullptr;
    TaskProgressRow *m_progress = nullptr;
    PillButton *m_sources = nullptr;
    std::function<void()> m_openSources;
};

} // namespace quorvel

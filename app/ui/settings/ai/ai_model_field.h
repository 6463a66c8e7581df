#pragma once

// The model of a role: a text field in which any model id can be typed, with the
// connection's models listed under it while it has the focus, narrowing as the user
// types. A typed model reaches the role only through the field state's commit.

#include "app/ai/clients/ai_request.h"
#include "app/core/settings/app_settings.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QLineEdit;
class QListView;

namespace quorvel {

class AiGateway;
class ModelFieldState;

// The options shown: the id on one line, the detail under it.
class ModelOptionsModel : public QAbstractListModel
{
    Q_OBJECT

public:
    static constexpr int detailRole = Qt::UserRole + 1;
    using QAbstractListModel::QAbstractListModel;
    void setOptions(std::vector<AiModelEntry> options);
    const std::vector<AiModelEntry> &options() const { return m_options; }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    std::vector<AiModelEntry> m_options;
};

class AiModelField : public QWidget
{
    Q_OBJECT

public:
    static constexpr int listHeightMax = 320;

    // The field state is the section's, kept across the page's rebuilds (the widget
    // leaves it alone once it has gone); the models come from the gateway's list.
    AiModelField(std::weak_ptr<ModelFieldState> state, AiGateway *gateway, AiConnection connection,
                 QString currentModel, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    QListView *list() const { return m_list; }
    const ModelOptionsModel &options() const { return m_options; }
    // The models of the connection once their listing answered.
    const std::vector<AiModelEntry> &models() const { return m_models; }
    bool modelsLoaded() const { return m_loaded; }
    // Picks an option as a click does.
    void pick(const QString &modelId);

signals:
    void modelsArrived();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadModels();
    void showOptions();
    void setListShown(bool shown);

    std::weak_ptr<ModelFieldState> m_state;
    QPointer<AiGateway> m_gateway;
    AiConnection m_connection;
    QString m_currentModel;
    QLineEdit *m_field;
    QListView *m_list;
    ModelOptionsModel m_options;
    std::vector<AiModelEntry> m_models;
    bool m_loaded = false;
    int m_request = 0; // the listing whose answer counts
};

} // namespace quorvel

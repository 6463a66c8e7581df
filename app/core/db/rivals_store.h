#pragma once

#include "app/core/db/local_database.h"
#include "app/core/records/row_records.h"

#include <QCoroTask>
#include <QObject>

#include <vector>

namespace quorvel {

// The apps the user compares each tracked app with.
class RivalsStore : public QObject
{
    Q_OBJECT
public:
    explicit RivalsStore(LocalDatabase &database, QObject *parent = nullptr);

    QCoro::Task<std::vector<DBRivalItem>> rivalsOfApp(QString appId);
    // Inserts or replaces the rival's row; announces its tracked app.
    QCoro::Task<void> saveRival(DBRivalItem rival);
    // Deletes the rival of the tracked app; announces the tracked app either way.
    QCoro::Task<void> removeRival(QString forAppId, QString rivalAppId);
    // Writes the rival's category ids; announces its tracked app when a row changed.
    QCoro::Task<void> setRivalCategories(QString forAppId, QString rivalAppId, QStringList categories);

signals:
    // The id of the tracked app whose rivals changed.
    void rivalsChanged(const QString &appId);

private:
    LocalDatabase &m_database;
};

} // namespace quorvel

#pragma once

#include "app/core/records/row_records.h"
#include "app/keywords/charts/charts_service.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <memory>
#include <vector>

namespace quorvel {

class AppsRepository;
class NoticeService;
class PreferencesAccess;
class RivalsStore;
class SettingsController;

// The rivals of a tracked app, oldest first, ignored ones included.
struct RivalsOfAppUseCase
{
    RivalsStore *store = nullptr;
    QCoro::Task<std::vector<DBRivalItem>> operator()(QString appId) const;
};

// Where the ids of the apps whose rivals changed come from (`RivalsStore::rivalsChanged`).
struct RivalsChangeStreamUseCase
{
    RivalsStore *store = nullptr;
};

// Stores a rival of a tracked app (replacing the one with its id); then, when the app is no
// idea and a source reads its store's charts, queues its charts so the rival's places come.
struct AddRivalUseCase
{
    RivalsStore *store = nullptr;
    AppsRepository *apps = nullptr;
    std::shared_ptr<ChartsService> charts; // none: no charts are queued
    QCoro::Task<void> operator()(DBRivalItem rival) const;
};

struct RemoveRivalUseCase
{
    RivalsStore *store = nullptr;
    QCoro::Task<void> operator()(QString forAppId, QString rivalAppId) const;
};

// Whether the filters strip of the keywords page is open, kept as "filtersOpen". A write
// that fails is an error notice; the strip keeps the state the user gave it for this run.
struct SaveFiltersOpenUseCase
{
    PreferencesAccess *preferences = nullptr;
    SettingsController *settings = nullptr;
    NoticeService *notices = nullptr;
    // Whether the choice was kept.
    bool operator()(bool open) const;
};

} // namespace quorvel

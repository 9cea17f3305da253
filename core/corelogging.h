#pragma once

#include <QLoggingCategory>

// One category per store; log lines also carry the store's tag in brackets
// ("[apiClient] ...") so they read the same in any log viewer.
Q_DECLARE_LOGGING_CATEGORY(lcApiClient)
Q_DECLARE_LOGGING_CATEGORY(lcOfflineCache)
Q_DECLARE_LOGGING_CATEGORY(lcLocalSettings)
Q_DECLARE_LOGGING_CATEGORY(lcSchoolStore)
Q_DECLARE_LOGGING_CATEGORY(lcSecureStorage)
Q_DECLARE_LOGGING_CATEGORY(lcAuthStore)
Q_DECLARE_LOGGING_CATEGORY(lcMutationQueue)
Q_DECLARE_LOGGING_CATEGORY(lcSyncService)
Q_DECLARE_LOGGING_CATEGORY(lcUpdater)
Q_DECLARE_LOGGING_CATEGORY(lcNoticeReads)

/*
 * Defines the logging categories with a warning threshold: debug and info messages, such as the
 * list of moved databases in adoptRoamingData, stay silent until a logging rule enables them by
 * the quoted name, for example quillory.localSettings.info=true.
 */
#include "core/corelogging.h"

Q_LOGGING_CATEGORY(lcApiClient, "quillory.apiClient", QtWarningMsg)
Q_LOGGING_CATEGORY(lcOfflineCache, "quillory.offlineCache", QtWarningMsg)
Q_LOGGING_CATEGORY(lcLocalSettings, "quillory.localSettings", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSchoolStore, "quillory.schoolStore", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSecureStorage, "quillory.secureStorage", QtWarningMsg)
Q_LOGGING_CATEGORY(lcAuthStore, "quillory.authStore", QtWarningMsg)
Q_LOGGING_CATEGORY(lcMutationQueue, "quillory.mutationQueue", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSyncService, "quillory.SyncService", QtWarningMsg)
Q_LOGGING_CATEGORY(lcUpdater, "quillory.updater", QtWarningMsg)
Q_LOGGING_CATEGORY(lcNoticeReads, "quillory.noticeReads", QtWarningMsg)

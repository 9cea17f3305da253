#include "corelogging.h"

Q_LOGGING_CATEGORY(lcApiClient, "quillory.apiClient", QtWarningMsg)
Q_LOGGING_CATEGORY(lcOfflineCache, "quillory.offlineCache", QtWarningMsg)

/*
 * Defines the logging category for views, showing warnings and above by default.
 */
#include "core/views/viewslogging.h"

Q_LOGGING_CATEGORY(lcViews, "quillory.views", QtWarningMsg)

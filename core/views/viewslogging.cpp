#include "viewslogging.h"

Q_LOGGING_CATEGORY(lcViews, "quillory.views", QtWarningMsg)

#include "workspacelogging.h"

Q_LOGGING_CATEGORY(lcWorkspace, "quillory.workspace", QtWarningMsg)

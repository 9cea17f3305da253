/*
 * Defines the workspace log category, silent below warnings unless logging rules say otherwise.
 */
#include "workspace/workspacelogging.h"

Q_LOGGING_CATEGORY(lcWorkspace, "quillory.workspace", QtWarningMsg)

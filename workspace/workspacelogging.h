#pragma once

#include <QLoggingCategory>

// The workspace's log lines carry the tag "[workspaceStore]" or "[workspace]".
Q_DECLARE_LOGGING_CATEGORY(lcWorkspace)

#pragma once

#include <QLoggingCategory>

// Lines carry the "[server]" tag; tokens, passwords and request bodies are never logged.
Q_DECLARE_LOGGING_CATEGORY(serverLog)

/*
 * Defines the shell's log category; by default, messages below warning are dropped.
 */
#include "shell/shelllogging.h"

Q_LOGGING_CATEGORY(lcShell, "quillory.shell", QtWarningMsg)

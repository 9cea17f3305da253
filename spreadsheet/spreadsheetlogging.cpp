/*
 * Defines the spreadsheet log category, which stays silent below warnings by default.
 */
#include "spreadsheet/spreadsheetlogging.h"

Q_LOGGING_CATEGORY(lcSpreadsheet, "quillory.spreadsheet", QtWarningMsg)

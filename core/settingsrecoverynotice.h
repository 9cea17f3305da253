#pragma once

#include "core/salvagereport.h"

#include <QString>

// What the user is told after the settings file was found damaged and salvaged: that it
// happened, and in plain words what could not be recovered (or that nothing was lost).
QString settingsRecoveryNotice(const SalvageReport &report);

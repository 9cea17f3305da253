#pragma once

#include "core/buildconfig.h"

#include <QString>

class QApplication;

namespace ApplicationIdentity {
inline const QString productName = QStringLiteral("Quillory");
inline const QString description = QStringLiteral("Quillory Desktop Application");
// The project's version, set once in the top CMakeLists.txt.
inline const QString version = QString::fromLatin1(Quillory::BuildConfig::version);
inline const QString identifier = QStringLiteral("com.quillory.desktop");
inline const QString windowTitle = QStringLiteral("Quillory - School Management System");
inline const QString fatalMessage = QStringLiteral("error while running Quillory desktop application");

// Names the application for the platform: settings folders, the desktop entry
// and the credential store all follow from these.
void apply();
// The icon of every window. Rendering it at the sizes the platform asks for takes
// a moment, so the program sets it once its first frame is shown.
void applyIcon(QApplication &application);
} // namespace ApplicationIdentity

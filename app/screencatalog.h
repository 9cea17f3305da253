#pragma once

class ScreenRegistry;

// Every feature screen of the program, by the screen its tab ids show.
namespace ScreenCatalog {
void registerAll(ScreenRegistry &screens);
} // namespace ScreenCatalog

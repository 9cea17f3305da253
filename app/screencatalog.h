#pragma once

class ApiClient;
class MutationQueue;
class ScreenRegistry;
class WriteEditors;

// Every feature screen of the program, by the screen its tab ids show.
namespace ScreenCatalog {
void registerAll(ScreenRegistry &screens);
// How each screen's writes look while they wait, and the forms that correct refused ones.
void describeWrites(MutationQueue &queue, WriteEditors &editors, ApiClient &api);
} // namespace ScreenCatalog

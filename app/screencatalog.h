#pragma once

class ApiClient;
class AuthStore;
class MutationQueue;
class ScreenRegistry;
class WriteEditors;

// Every feature screen of the program, by the screen its tab ids show.
namespace ScreenCatalog {
void registerAll(ScreenRegistry &screens);
// How each screen's writes look while they wait, and the forms that correct refused ones (some
// offer only what the user signed in at the time may choose).
void describeWrites(MutationQueue &queue, WriteEditors &editors, ApiClient &api, const AuthStore &auth);
} // namespace ScreenCatalog

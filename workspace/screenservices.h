#pragma once

class ApiClient;
class AuthStore;
class MutationQueue;
class NoticeReadStore;
class PrintHost;
class SchoolStore;
class SyncService;
class UpdaterStore;
class WorkspaceStore;

// What a workspace screen may be built from: the application's stores and the
// workspace's print host. A screen's factory hands on the parts it needs as
// constructor arguments.
struct ScreenServices
{
    ApiClient &api;
    AuthStore &auth;
    SchoolStore &school;
    MutationQueue &queue;
    SyncService &sync;
    WorkspaceStore &workspace;
    UpdaterStore &updater;
    PrintHost &printHost;
    NoticeReadStore &noticeReads;
};

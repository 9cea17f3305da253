#pragma once

#include <QWidget>

class AuthStore;
class MutationQueue;
class SchoolStore;

// The signed-in view until the workspace with its tabs arrives: who is signed
// in, the school context as synced, and signing out.
class InterimWorkspace final : public QWidget
{
    Q_OBJECT

public:
    InterimWorkspace(AuthStore &auth, SchoolStore &school, MutationQueue &queue, QWidget *parent = nullptr);
};

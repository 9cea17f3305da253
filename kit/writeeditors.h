#pragma once

#include "core/mutationqueue.h"
#include "kit/formdialog.h"

#include <QHash>
#include <QJsonObject>
#include <QPointer>

#include <functional>

class SyncService;
class QWidget;

// A write the server refused opens again in the form it was made with, filled with what
// it sent; Save puts the corrected write in its place in the queue and sends the queue.
// Each screen adds an editor for the write kinds its forms make.
class WriteEditors final
{
public:
    WriteEditors(MutationQueue &queue, SyncService &sync);

    // Dialog is the screen's own form class, made on a host window. fill puts the write's
    // payload in it; write turns the corrected form into the write to send.
    template<typename Dialog>
    void add(const QString &kind, std::function<void(Dialog &, const QJsonObject &payload)> fill,
             std::function<WriteDescriptor(const Dialog &)> write)
    {
        m_editors.insert(kind, [fill, write](QWidget *host, const QueuedMutation &refused) {
            auto *dialog = new Dialog(host);
            fill(*dialog, refused.payload.toObject());
            return Editor { dialog, [dialog, write] { return write(*dialog); } };
        });
    }

    bool canEdit(const QueuedMutation &write) const;
    // Opens the form over host; none when no screen edits this kind of write. The form
    // deletes itself once closed.
    FormDialog *edit(const QueuedMutation &write, QWidget *host) const;

private:
    struct Editor
    {
        FormDialog *dialog;
        std::function<WriteDescriptor()> corrected;
    };
    QString kindName(const QueuedMutation &write) const;

    MutationQueue &m_queue;
    SyncService &m_sync;
    QHash<QString, std::function<Editor(QWidget *, const QueuedMutation &)>> m_editors;
};

#pragma once

#include "core/mutationqueue.h"
#include "kit/formdialog.h"

#include <QHash>
#include <QJsonArray>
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
    // What a form needs of a refused write besides its payload: the words it was shown by and
    // the record it changes (the path segment its kind's "*" stands for; empty without one).
    struct Refused
    {
        QJsonObject payload;
        QJsonObject snapshot;
        QString recordId;
        // The payload of a write sent as a bare list (a bulk import); empty otherwise.
        QJsonArray listPayload;
    };

    template<typename Dialog>
    void add(const QString &kind, std::function<void(Dialog &, const QJsonObject &payload)> fill,
             std::function<WriteDescriptor(const Dialog &)> write)
    {
        add<Dialog>(
            kind, [](QWidget *host) { return new Dialog(host); },
            [fill](Dialog &dialog, const Refused &refused) { fill(dialog, refused.payload); },
            [write](const Dialog &dialog, const Refused &) { return write(dialog); });
    }

    // For a form made with more than its host, or one that edits a record named in the path.
    template<typename Dialog>
    void add(const QString &kind, std::function<Dialog *(QWidget *host)> make,
             std::function<void(Dialog &, const Refused &)> fill,
             std::function<WriteDescriptor(const Dialog &, const Refused &)> write)
    {
        m_editors.insert(kind, [make, fill, write](QWidget *host, const Refused &refused) {
            Dialog *dialog = make(host);
            fill(*dialog, refused);
            return Editor { dialog, [dialog, write, refused] { return write(*dialog, refused); } };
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
    Refused refusedOf(const QueuedMutation &write) const;

    MutationQueue &m_queue;
    SyncService &m_sync;
    QHash<QString, std::function<Editor(QWidget *, const Refused &)>> m_editors;
};

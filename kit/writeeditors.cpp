/*
 * Finds a queued write's kind in the catalog and uses the kind's name to look up the editor that
 * rebuilds its form. edit() fills that form from refusedOf(), and on Save replaces the write in
 * the queue before starting a sync. Open forms call back into this object, so it must outlive
 * them.
 */
#include "kit/writeeditors.h"

#include "core/syncservice.h"
#include "kit/modaldialog.h"

using namespace Qt::StringLiterals;

WriteEditors::WriteEditors(MutationQueue &queue, SyncService &sync)
    : m_queue(queue)
    , m_sync(sync)
{ }

QString WriteEditors::kindName(const QueuedMutation &write) const
{
    const WriteKind *kind = m_queue.catalog().kindOf(write);
    return kind ? kind->name : QString();
}

WriteEditors::Refused WriteEditors::refusedOf(const QueuedMutation &write) const
{
    Refused refused {
        write.payload.toObject(), write.displaySnapshot.toObject(), {}, write.payload.toArray()
    };
    const WriteKind *kind = m_queue.catalog().kindOf(write);
    if (!kind)
        return refused;
    const qsizetype record = kind->path.split(u'/').indexOf(u"*"_s);
    if (record >= 0)
        refused.recordId = write.path.section(u'?', 0, 0).split(u'/').value(record);
    return refused;
}

bool WriteEditors::canEdit(const QueuedMutation &write) const
{
    return m_editors.contains(kindName(write));
}

FormDialog *WriteEditors::edit(const QueuedMutation &write, QWidget *host) const
{
    const auto editor = m_editors.constFind(kindName(write));
    if (editor == m_editors.cend())
        return nullptr;
    const Editor opened = (*editor)(host, refusedOf(write));
    FormDialog *dialog = opened.dialog;
    const QString localId = write.localId;
    QObject::connect(dialog, &FormDialog::submitted, dialog, [this, dialog, localId, opened] {
        // On failure the form stays open with its input.
        if (!m_queue.replaceMutation(localId, opened.corrected())) {
            dialog->showError(u"This change is no longer waiting, or the correction could not be saved "
                              "on this computer."_s);
            return;
        }
        dialog->closeAndClear();
        dialog->deleteLater();
        // The pass reports through the queue's signals; nobody waits for it here.
        m_sync.syncUp();
    });
    QObject::connect(dialog->modal(), &ModalDialog::closeRequested, dialog, &QObject::deleteLater);
    dialog->open();
    if (write.errorMessage)
        dialog->showError(m_queue.catalog().inFormWords(write, *write.errorMessage));
    return dialog;
}

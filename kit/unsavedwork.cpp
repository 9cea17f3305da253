/*
 * Puts the choice in a window-modal box, whose finished signal brings the answer after the
 * function has returned.
 */
#include "kit/unsavedwork.h"

#include "kit/messagebox.h"

void askToDiscard(QWidget *screen, bool unsaved, const DiscardQuestion &question, std::function<void()> leave)
{
    if (!unsaved) {
        leave();
        return;
    }
    QMessageBox *box = MessageBox::make(QMessageBox::Question, question.title, question.text,
                                        QMessageBox::Discard | QMessageBox::Cancel, screen);
    box->setObjectName(question.objectName);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setDefaultButton(QMessageBox::Cancel);
    // With screen as context, Qt drops this connection when the screen is destroyed, so leave
    // cannot run afterwards.
    QObject::connect(box, &QMessageBox::finished, screen, [leave = std::move(leave)](int answer) {
        if (answer == QMessageBox::Discard)
            leave();
    });
    box->open();
}

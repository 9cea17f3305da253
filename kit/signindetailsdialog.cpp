/*
 * Shows new sign-in details in a modal panel and lets the user copy them or save them as CSV.
 * m_details is the source for the table, the clipboard text and the file, and show() adds to it
 * until the panel is closed. Done and the panel's own close request both end in close(), which
 * wipes the details and reports the dismissal. The clipboard is emptied by a timer that does not
 * depend on this object, so closing the dialog does not cancel it.
 */
#include "kit/signindetailsdialog.h"

#include "kit/buttons.h"
#include "kit/messagebox.h"
#include "kit/modaldialog.h"
#include "kit/signindetailstext.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Without the editable flag the cell can be selected but not changed, so the table keeps matching
// the details it was filled from.
QTableWidgetItem *cell(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

// The copied passwords leave the clipboard after a while, unless something else replaced them.
void forgetLater(const QString &copied)
{
    // The clipboard is the timer's context, not the dialog, so the text is still cleared if the
    // dialog has been destroyed by then. The comparison leaves alone anything else copied in the
    // meantime.
    QClipboard *clipboard = QGuiApplication::clipboard();
    QTimer::singleShot(SignInDetailsDialog::clipboardLifetimeMs, clipboard, [clipboard, copied] {
        if (clipboard->text() == copied)
            clipboard->clear();
    });
}

} // namespace

SignInDetailsDialog::SignInDetailsDialog(QWidget *host, QObject *parent)
    : QObject(parent)
    , m_modal(new ModalDialog(host, u"New sign-in details"_s, true))
{
    auto *body = new QWidget(m_modal);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    m_warning = new QLabel(u"These temporary passwords are shown only once. Hand them over privately; each "
                           "person must set a new password the first time they sign in."_s,
                           body);
    m_warning->setObjectName(u"signInDetailsWarning"_s);
    m_warning->setWordWrap(true);
    layout->addWidget(m_warning);
    m_table = new QTableWidget(0, 4, body);
    m_table->setObjectName(u"signInDetailsTable"_s);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(false);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // This must follow the call for all columns, which would override it. The last column takes
    // the width of its contents and the other three share the rest.
    m_table->horizontalHeader()->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_table);
    m_modal->setBody(body);

    m_copy = Buttons::secondary(u"Copy"_s);
    m_copy->setObjectName(u"copySignInDetails"_s);
    m_download = Buttons::secondary(u"Download CSV"_s);
    m_download->setObjectName(u"downloadSignInDetails"_s);
    m_done = Buttons::primary(u"Done"_s);
    m_done->setObjectName(u"doneSignInDetails"_s);
    m_modal->addFooterWidget(m_copy);
    m_modal->addFooterWidget(m_download);
    m_modal->addFooterWidget(m_done);
    m_modal->setDefaultButton(m_done);

    connect(m_copy, &QPushButton::clicked, this, &SignInDetailsDialog::onCopyClicked);
    connect(m_download, &QPushButton::clicked, this, &SignInDetailsDialog::onDownloadClicked);
    connect(m_done, &QPushButton::clicked, this, &SignInDetailsDialog::close);
    connect(m_modal, &ModalDialog::closeRequested, this, &SignInDetailsDialog::close);
}

// If the window has already destroyed the panel, the QPointer is null and the delete does nothing.
SignInDetailsDialog::~SignInDetailsDialog()
{
    // The panel lives on the window, which outlives whoever owns this dialog.
    delete m_modal;
}

void SignInDetailsDialog::show(const QList<SignInDetails> &details, const QString &title,
                               const QString &loginLabel)
{
    if (details.isEmpty())
        return;
    // With two people listed and three more passed in, the table is rebuilt with five rows. The
    // title and login label of the latest call apply to all of them.
    m_details.append(details);
    m_loginLabel = loginLabel;
    m_modal->setTitle(title);
    m_table->setHorizontalHeaderLabels({ u"Name"_s, loginLabel, u"Temporary password"_s, u"Emailed"_s });
    m_table->setRowCount(int(m_details.size()));
    for (int row = 0; row < m_details.size(); ++row) {
        const SignInDetails &entry = m_details.at(row);
        m_table->setItem(row, 0, cell(entry.name));
        m_table->setItem(row, 1, cell(entry.login));
        m_table->setItem(row, 2, cell(entry.temporaryPassword));
        m_table->setItem(row, 3, cell(entry.emailSent ? u"Yes"_s : u"No"_s));
    }
    // A "Copied" label would be untrue now, as the clipboard lacks the rows just added.
    m_copy->setText(u"Copy"_s);
    if (!m_modal->isOpen())
        m_modal->open();
}

bool SignInDetailsDialog::isOpen() const
{
    return m_modal && m_modal->isOpen();
}

void SignInDetailsDialog::onCopyClicked()
{
    // Copies the whole list, whatever is selected in the table.
    const QString text = SignInDetailsText::copied(m_details);
    QGuiApplication::clipboard()->setText(text);
    forgetLater(text);
    m_copy->setText(u"Copied"_s);
    // The button is the timer's context, so the callback is dropped if the button is destroyed
    // within that time.
    QTimer::singleShot(copiedLabelMs, m_copy, [copy = m_copy] { copy->setText(u"Copy"_s); });
}

void SignInDetailsDialog::onDownloadClicked()
{
    // The pointer is null again once the closed save dialog has deleted itself, so a second click
    // cannot open another beside it.
    if (m_saveDialog)
        return;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    m_saveDialog = new QFileDialog(m_modal->window(), u"Save sign-in details (passwords in plain text)"_s,
                                   QDir(folder).filePath(fileName), u"CSV files (*.csv)"_s);
    m_saveDialog->setObjectName(u"signInDetailsSaveDialog"_s);
    m_saveDialog->setAcceptMode(QFileDialog::AcceptSave);
    m_saveDialog->setDefaultSuffix(u"csv"_s);
    m_saveDialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_saveDialog, &QFileDialog::fileSelected, this, &SignInDetailsDialog::writeFile);
    m_saveDialog->open();
}

void SignInDetailsDialog::writeFile(const QString &path)
{
    QSaveFile file(path);
    // The text is built when the path is chosen, so it includes people added while the save dialog
    // was open.
    const QByteArray text = SignInDetailsText::csv(m_details, m_loginLabel).toUtf8();
    // QSaveFile writes to a temporary file and puts it in place only on commit(). A failed open or
    // a short write stops the chain before that, and an existing file at the path stays as it was.
    // The size compared is in bytes, after the conversion to UTF-8.
    if (file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit())
        return;
    QMessageBox *box = MessageBox::make(QMessageBox::Warning, u"Download CSV"_s,
                                        u"The file could not be written: %1"_s.arg(file.errorString()),
                                        QMessageBox::Ok, m_modal->window());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void SignInDetailsDialog::close()
{
    // Rejecting the save dialog first keeps it from delivering a path after the details are gone,
    // which would write a file with only the heading row.
    if (m_saveDialog)
        m_saveDialog->reject();
    // The passwords are held twice, in the list and in the table's items, so both are emptied.
    m_details.clear();
    m_table->setRowCount(0);
    if (m_modal->isOpen())
        m_modal->hide();
    // Sent last, so a listener finds the panel hidden and the details already cleared.
    Q_EMIT dismissed();
}

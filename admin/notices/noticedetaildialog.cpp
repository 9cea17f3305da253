/*
 * Shows a single notice in a modal and reports what the user wants done with it. show() stores the
 * notice and the right to manage it, and fill() then derives every changing text and visibility
 * from those two, which is why update() only has to replace the notice and fill again. The buttons
 * for editing, turning off, deleting and viewing the file just emit signals; the caller does the
 * work and passes the changed notice to update().
 */
#include "admin/notices/noticedetaildialog.h"

#include "admin/notices/noticerules.h"
#include "kit/buttons.h"
#include "kit/modaldialog.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The labels start empty and get their text in fill(). Plain text shows any tags in a notice as
// typed and keeps its line breaks.
QLabel *plain(const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

NoticeDetailDialog::NoticeDetailDialog(QWidget *host)
    : QObject(host)
    , m_modal(new ModalDialog(host, u"Notice"_s, true))
{
    m_modal->setObjectName(u"noticeDetail"_s);
    auto *body = new QWidget(m_modal);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    m_header = plain(u"noticeDetailHeader"_s, body);
    QFont font = m_header->font();
    font.setBold(true);
    // The headline is a fifth larger than the normal font: 10 points become 12.
    font.setPointSizeF(font.pointSizeF() * 1.2);
    m_header->setFont(font);
    m_meta = plain(u"mutedText"_s, body);
    m_message = plain(u"noticeDetailMessage"_s, body);
    layout->addWidget(m_header);
    layout->addWidget(m_meta);
    layout->addWidget(m_message);

    // Title and button share one frame, so fill() can hide the whole attachment section with a
    // single call.
    m_file = new QFrame(body);
    m_file->setObjectName(u"noticeAttachment"_s);
    auto *fileLayout = new QVBoxLayout(m_file);
    fileLayout->addWidget(new QLabel(u"Official Attached Document"_s, m_file));
    QPushButton *view = Buttons::secondary(u"View File"_s, m_file);
    view->setObjectName(u"viewFile"_s);
    fileLayout->addWidget(view, 0, Qt::AlignLeft);
    layout->addWidget(m_file);
    m_modal->setBody(body);

    m_delete = Buttons::danger(u"Delete"_s, m_modal);
    m_delete->setObjectName(u"deleteNotice"_s);
    m_toggle = Buttons::secondary(u"Turn off"_s, m_modal);
    m_toggle->setObjectName(u"toggleNotice"_s);
    m_edit = Buttons::secondary(u"Edit"_s, m_modal);
    m_edit->setObjectName(u"editNotice"_s);
    QPushButton *closeButton = Buttons::primary(u"Close"_s, m_modal);
    closeButton->setObjectName(u"closeNotice"_s);
    for (QPushButton *button : { m_delete, m_toggle, m_edit, closeButton })
        m_modal->addFooterWidget(button);
    // Close is the default button, not one of those that change the notice.
    m_modal->setDefaultButton(closeButton);

    connect(m_delete, &QPushButton::clicked, this, &NoticeDetailDialog::deleteRequested);
    connect(m_toggle, &QPushButton::clicked, this, &NoticeDetailDialog::toggleRequested);
    connect(m_edit, &QPushButton::clicked, this, &NoticeDetailDialog::editRequested);
    // The address is read at the click, not when connecting, so it belongs to the notice shown at
    // that moment, also after update().
    connect(view, &QPushButton::clicked, this,
            [this] { Q_EMIT fileRequested(m_notice.value("fileUrl"_L1).toString()); });
    connect(closeButton, &QPushButton::clicked, this, &NoticeDetailDialog::close);
    connect(m_modal, &ModalDialog::closeRequested, this, &NoticeDetailDialog::close);
}

NoticeDetailDialog::~NoticeDetailDialog()
{
    // The modal is created with the host, not with this object, as its parent argument, so it is
    // deleted here. If it was destroyed earlier, the QPointer is null and the delete does nothing.
    delete m_modal;
}

void NoticeDetailDialog::show(const QJsonObject &notice, bool mayManage)
{
    m_notice = notice;
    m_mayManage = mayManage;
    // Filling comes before opening, so the modal never opens with the previous notice's texts.
    fill();
    m_modal->open();
}

void NoticeDetailDialog::update(const QJsonObject &notice)
{
    // A change to another notice, or one that arrives while the modal is closed, must not replace
    // what is shown. The right to manage stays as show() set it.
    if (!isOpen() || notice.value("_id"_L1) != m_notice.value("_id"_L1))
        return;
    m_notice = notice;
    fill();
}

void NoticeDetailDialog::fill()
{
    m_modal->setTitle(NoticeRules::audienceBadge(m_notice.value("notificationType"_L1).toString()));
    m_header->setText(m_notice.value("header"_L1).toString());
    // Date and issuer are always listed, the class and "Turned off" only when they apply; joining
    // the list afterwards puts separators between the parts that exist.
    QStringList meta { NoticeRules::dateTimeText(m_notice),
                       u"Issued by: "_s + NoticeRules::issuer(m_notice) };
    if (const QString className = NoticeRules::className(m_notice); !className.isEmpty())
        meta.append(u"Target Class: "_s + className);
    if (!NoticeRules::isActive(m_notice))
        meta.append(u"Turned off"_s);
    m_meta->setText(meta.join(u"   ·   "_s));
    m_message->setText(m_notice.value("message"_L1).toString());
    m_file->setVisible(!m_notice.value("fileUrl"_L1).toString().isEmpty());
    m_delete->setVisible(m_mayManage);
    m_toggle->setVisible(m_mayManage);
    // The button names what a click asks for, not the present state: an active notice offers "Turn
    // off".
    m_toggle->setText(NoticeRules::isActive(m_notice) ? u"Turn off"_s : u"Turn on"_s);
    m_edit->setVisible(m_mayManage);
}

void NoticeDetailDialog::close()
{
    // Hiding keeps the modal and its widgets for the next show(), and notice() still returns the
    // last one shown. The pointer is tested because the modal can be destroyed before this object.
    if (m_modal)
        m_modal->hide();
}

bool NoticeDetailDialog::isOpen() const
{
    return m_modal && m_modal->isOpen();
}

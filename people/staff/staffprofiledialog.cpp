/*
 * Shows one staff member's profile in a modal panel on the host widget. The constructor builds
 * empty labels once; showFor() copies the record into m_staff, fills the labels, hides the reset
 * and edit buttons from users who may not manage the member, and opens the panel. Those two
 * buttons close the profile and hand the record on by signal.
 */
#include "people/staff/staffprofiledialog.h"

#include "kit/buttons.h"
#include "kit/formfields.h"
#include "kit/modaldialog.h"
#include "kit/plainlabel.h"
#include "kit/statuspill.h"
#include "people/staff/staffrules.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

StaffProfileDialog::StaffProfileDialog(QWidget *host, QJsonObject user)
    : QObject(host)
    , m_user(std::move(user))
    , m_modal(new ModalDialog(host, u"Staff Profile"_s))
{
    m_modal->setObjectName(u"staffProfileDialog"_s);
    auto *body = new QWidget(m_modal);
    auto *layout = new QVBoxLayout(body);
    auto *top = new QHBoxLayout;
    m_initials = PlainLabel::make({}, u"staffInitials"_s, body);
    m_initials->setAlignment(Qt::AlignCenter);
    m_initials->setFixedSize(56, 56);
    top->addWidget(m_initials);
    auto *names = new QVBoxLayout;
    m_name = PlainLabel::make({}, u"profileName"_s, body);
    QFont bold = m_name->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    m_name->setFont(bold);
    names->addWidget(m_name);
    m_role = PlainLabel::make({}, u"mutedText"_s, body);
    names->addWidget(m_role);
    top->addLayout(names, 1);
    layout->addLayout(top);

    auto *facts = new QGridLayout;
    facts->setColumnStretch(1, 1);
    // The row number is taken before either widget is added, so label and value land on the same
    // new row below the last fact.
    const auto fact = [&](const QString &label, const QString &objectName) {
        const int row = facts->rowCount();
        facts->addWidget(FormFields::label(label, body), row, 0, Qt::AlignTop);
        QLabel *value = PlainLabel::make({}, objectName, body);
        value->setWordWrap(true);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        facts->addWidget(value, row, 1);
        return value;
    };
    m_staffNumber = fact(u"Staff ID:"_s, u"profileStaffId"_s);
    m_email = fact(u"Email:"_s, u"profileEmail"_s);
    m_phone = fact(u"Phone:"_s, u"profilePhone"_s);
    m_subjects = fact(u"Assigned Subjects:"_s, u"profileSubjects"_s);
    m_classes = fact(u"Assigned Classes:"_s, u"profileClasses"_s);
    // The status gets a holder instead of a text label, since its pill is built anew on each
    // change; the trailing stretch keeps the pill at the left.
    const int statusRow = facts->rowCount();
    facts->addWidget(FormFields::label(u"Account Status:"_s, body), statusRow, 0);
    m_statusHolder = new QWidget(body);
    auto *statusLayout = new QHBoxLayout(m_statusHolder);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusLayout->addStretch();
    facts->addWidget(m_statusHolder, statusRow, 1);
    layout->addLayout(facts);
    m_modal->setBody(body);

    m_reset = Buttons::secondary(u"Reset Password"_s, m_modal);
    m_reset->setObjectName(u"profileResetPassword"_s);
    m_edit = Buttons::secondary(u"Edit Member"_s, m_modal);
    m_edit->setObjectName(u"profileEdit"_s);
    QPushButton *closeButton = Buttons::primary(u"Close"_s, m_modal);
    closeButton->setObjectName(u"profileClose"_s);
    m_modal->addFooterWidget(m_reset);
    m_modal->addFooterWidget(m_edit);
    m_modal->addFooterWidget(closeButton);
    m_modal->setDefaultButton(closeButton);

    connect(closeButton, &QPushButton::clicked, this, &StaffProfileDialog::close);
    connect(m_modal, &ModalDialog::closeRequested, this, &StaffProfileDialog::close);
    // Each action asks in a dialog of its own, so the profile makes way for it.
    connect(m_reset, &QPushButton::clicked, this, [this] {
        // Copied first, because close() empties m_staff and the signal would otherwise carry an
        // empty record.
        const QJsonObject staff = m_staff;
        close();
        Q_EMIT resetWanted(staff);
    });
    connect(m_edit, &QPushButton::clicked, this, [this] {
        const QJsonObject staff = m_staff;
        close();
        Q_EMIT editWanted(staff);
    });
}

// If the window went first, the QPointer is already null and the delete does nothing.
StaffProfileDialog::~StaffProfileDialog()
{
    delete m_modal;
}

void StaffProfileDialog::showFor(const QJsonObject &staff)
{
    // Stored before the rest, since showStatus() reads the status from m_staff and not from the
    // argument.
    m_staff = staff;
    const auto orDash
        = [](const QString &text, const QString &absent) { return text.isEmpty() ? absent : text; };
    m_initials->setText(StaffRules::initials(staff));
    m_name->setText(StaffRules::fullName(staff));
    m_role->setText(StaffRules::roleText(staff.value("staffType"_L1).toString()));
    m_staffNumber->setText(orDash(staff.value("staffId"_L1).toString(), u"—"_s));
    m_email->setText(orDash(staff.value("email"_L1).toString(), u"—"_s));
    m_phone->setText(orDash(staff.value("phoneNumber"_L1).toString(), u"—"_s));
    m_subjects->setText(orDash(StaffRules::subjectNames(staff).join(u", "_s), u"N/A"_s));
    m_classes->setText(orDash(StaffRules::classLabels(staff).join(u", "_s), u"N/A"_s));
    const bool mayManage = StaffRules::mayManage(m_user, staff);
    m_reset->setVisible(mayManage);
    m_edit->setVisible(mayManage);
    showStatus();
    m_modal->open();
}

// Changes only this copy of the record and sends nothing. The caller must first make sure the
// profile shows that member, as StaffPage::toggleStatus() does by id; on a closed profile it would
// leave a record holding just a status.
void StaffProfileDialog::setStatus(const QString &status)
{
    m_staff.insert(u"status"_s, status);
    showStatus();
}

void StaffProfileDialog::showStatus()
{
    // Deleting the old pill also takes it out of the layout; on the first call the pointer is null
    // and nothing happens.
    delete m_statusPill;
    // Only the exact text active gets the positive tone; inactive, and a missing status shown as
    // unknown, get the negative one.
    const QString status = m_staff.value("status"_L1).toString();
    m_statusPill = StatusPill::make(
        status.isEmpty() ? u"unknown"_s : status,
        status == u"active"_s ? StatusPill::Tone::Positive : StatusPill::Tone::Negative, m_statusHolder);
    qobject_cast<QHBoxLayout *>(m_statusHolder->layout())->insertWidget(0, m_statusPill);
}

// The host may already have destroyed the panel, hence the test before hiding it.
void StaffProfileDialog::close()
{
    m_staff = {};
    if (m_modal)
        m_modal->hide();
}

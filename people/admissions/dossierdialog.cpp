/*
 * Builds the dossier's widgets once, in the constructor, and afterwards only refreshes them from
 * stored state. show() stores the applicant and the waiting decision, setBusy() stores the busy
 * flag, and both then call fill(), which works out texts, visibility and enabled states again from
 * those three fields. The buttons change no record themselves: approve, decline, letter and enrol
 * go out as signals, whose receiver can read the record through applicant(), while Close just
 * hides the modal.
 */
#include "people/admissions/dossierdialog.h"

#include "kit/buttons.h"
#include "kit/formfields.h"
#include "kit/modaldialog.h"
#include "kit/plainlabel.h"
#include "kit/statuspill.h"
#include "people/admissions/admissionsrules.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The text stays empty until fill() sets it. Mouse selection lets a phone number or an e-mail
// address be copied out of the dossier.
QLabel *value(QWidget *parent)
{
    QLabel *label = PlainLabel::make({}, u"dossierValue"_s, parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

DossierDialog::DossierDialog(QWidget *host)
    : QObject(host)
    , m_modal(new ModalDialog(host, u"Applicant Dossier"_s, true))
{
    m_modal->setObjectName(u"dossierDialog"_s);
    auto *body = new QWidget(m_modal);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    auto *heading = new QHBoxLayout;
    auto *names = new QVBoxLayout;
    m_name = PlainLabel::make({}, u"dossierName"_s, body);
    QFont font = m_name->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.25);
    m_name->setFont(font);
    m_tracking = PlainLabel::make({}, u"mutedText"_s, body);
    names->addWidget(m_name);
    names->addWidget(m_tracking);
    heading->addLayout(names, 1);
    // Only the pill's place is made here, since fill() puts in a new pill on each refresh.
    m_pillHolder = new QHBoxLayout;
    heading->addLayout(m_pillHolder);
    layout->addLayout(heading);
    m_waitingLine = PlainLabel::make({}, u"dossierWaiting"_s, body);
    m_waitingLine->setWordWrap(true);
    layout->addWidget(m_waitingLine);

    auto *child = new QGridLayout;
    child->setHorizontalSpacing(16);
    child->setVerticalSpacing(6);
    // The order has to match childTexts in fill(), which pairs texts with rows by index:
    // "Payment:" is row 3 and takes the fourth text, the payment status. A label without a text
    // there would stay blank, and a text without a label here would index past the end of
    // m_childValues.
    const QStringList childLabels = { u"Applied Class:"_s, u"Gender:"_s,          u"Date of Birth:"_s,
                                      u"Payment:"_s,       u"Previous School:"_s, u"Residential Address:"_s };
    for (int row = 0; row < childLabels.size(); ++row) {
        m_childValues.append(value(body));
        addRow(child, row, childLabels.at(row), m_childValues.last());
    }
    layout->addLayout(child);

    auto *parentBox = new QFrame(body);
    parentBox->setObjectName(u"dossierParent"_s);
    auto *parentLayout = new QVBoxLayout(parentBox);
    parentLayout->addWidget(FormFields::label(u"Parent / Guardian Information"_s, parentBox));
    auto *parent = new QGridLayout;
    parent->setHorizontalSpacing(16);
    const QStringList parentLabels = { u"Full Name:"_s, u"Phone:"_s, u"Email:"_s };
    for (int row = 0; row < parentLabels.size(); ++row) {
        m_parentValues.append(value(parentBox));
        addRow(parent, row, parentLabels.at(row), m_parentValues.last());
    }
    // addRow() does not hand back the name label, so it is fetched from the grid: row 2 is
    // "Email:", column 0 the names. fill() needs it to hide the name together with an empty value.
    // If parentLabels is reordered, this row and the indexes in fill() must follow.
    m_emailLabel = qobject_cast<QLabel *>(parent->itemAtPosition(2, 0)->widget());
    parentLayout->addLayout(parent);
    layout->addWidget(parentBox);

    m_notesLabel = FormFields::label(u"Review Notes:"_s, body);
    m_notes = value(body);
    layout->addWidget(m_notesLabel);
    layout->addWidget(m_notes);
    m_modal->setBody(body);

    m_approve = Buttons::primary(u"Approve Admission"_s, m_modal);
    m_approve->setObjectName(u"approveAdmission"_s);
    m_decline = Buttons::danger(u"Decline"_s, m_modal);
    m_decline->setObjectName(u"declineAdmission"_s);
    m_letter = Buttons::secondary(u"Acceptance Letter"_s, m_modal);
    m_letter->setObjectName(u"acceptanceLetter"_s);
    m_enrol = Buttons::secondary(u"Enrol as Student"_s, m_modal);
    m_enrol->setObjectName(u"enrolApplicant"_s);
    QPushButton *closeButton = Buttons::secondary(u"Close"_s, m_modal);
    closeButton->setObjectName(u"closeDossier"_s);
    for (QPushButton *button : { m_decline, m_enrol, m_letter, m_approve, closeButton })
        m_modal->addFooterWidget(button);
    // The default is the button that decides nothing, not "Approve Admission".
    m_modal->setDefaultButton(closeButton);

    connect(m_approve, &QPushButton::clicked, this, &DossierDialog::approveRequested);
    connect(m_decline, &QPushButton::clicked, this, &DossierDialog::declineRequested);
    connect(m_letter, &QPushButton::clicked, this, &DossierDialog::letterRequested);
    connect(m_enrol, &QPushButton::clicked, this, &DossierDialog::enrolRequested);
    connect(closeButton, &QPushButton::clicked, this, &DossierDialog::close);
    // The Close button and the modal's own close request end in the same slot, which hides the
    // modal and keeps its widgets for the next show().
    connect(m_modal, &ModalDialog::closeRequested, this, &DossierDialog::close);
}

// m_modal is a QPointer, so it reads null if the modal was destroyed first, and the delete then
// does nothing.
DossierDialog::~DossierDialog()
{
    delete m_modal;
}

// The name label gets the same parent as the value label, so one helper serves both the body's
// grid and the framed parent box. Top alignment keeps the name beside the first line of a value
// that wraps.
void DossierDialog::addRow(QGridLayout *grid, int row, const QString &label, QLabel *shown)
{
    QLabel *name = PlainLabel::make(label, u"mutedText"_s, shown->parentWidget());
    grid->addWidget(name, row, 0, Qt::AlignTop);
    grid->addWidget(shown, row, 1);
    grid->setColumnStretch(1, 1);
}

// The fields are filled before the modal opens, so the previous applicant is never seen in it.
// When it is open already, the call refreshes it in place. m_busy is left alone: a dossier shown
// during a running request keeps its decision buttons disabled until setBusy(false).
void DossierDialog::show(const QJsonObject &applicant, const std::optional<QString> &waiting)
{
    m_applicant = applicant;
    m_waiting = waiting;
    fill();
    if (!m_modal->isOpen())
        m_modal->open();
}

// A full refill is needed because the buttons depend on the busy flag and the waiting decision
// together: after setBusy(false) they stay disabled if a decision still waits.
void DossierDialog::setBusy(bool busy)
{
    m_busy = busy;
    fill();
}

void DossierDialog::close()
{
    if (m_modal)
        m_modal->hide();
}

bool DossierDialog::isOpen() const
{
    return m_modal && m_modal->isOpen();
}

QString DossierDialog::statusShown() const
{
    return m_pill ? m_pill->text() : QString();
}

// The label keeps its last text when hidden, so visibility has to be asked first. isVisible() is
// also false while the modal around the label is hidden, so a closed dossier gives an empty string
// even with a decision waiting.
QString DossierDialog::waitingShown() const
{
    return m_waitingLine->isVisible() ? m_waitingLine->text() : QString();
}

void DossierDialog::fill()
{
    using namespace AdmissionsRules;
    // Without a "child" object this is an empty one, and the lookups on it below give undefined
    // values for textOr() and dateText() to handle.
    const QJsonObject child = m_applicant.value("child"_L1).toObject();
    m_name->setText(m_applicant.value("childFullName"_L1).toString());
    m_tracking->setText(m_applicant.value("trackingId"_L1).toString());
    const QString status = m_applicant.value("applicationStatus"_L1).toString();
    // Deleting the old pill also takes it out of m_pillHolder, so one pill remains however often
    // fill() runs. On the first run m_pill is null and the delete does nothing.
    delete m_pill;
    m_pill = StatusPill::make(statusText(status), statusTone(status), m_modal);
    m_pillHolder->addWidget(m_pill, 0, Qt::AlignTop);
    m_waitingLine->setVisible(m_waiting.has_value());
    if (m_waiting) {
        // A waiting decision other than "approved" reads as a rejection.
        m_waitingLine->setText(
            u"%1 is saved on this computer and waiting to sync. The dossier changes once the server has recorded it."_s
                .arg(*m_waiting == u"approved"_s ? u"Acceptance"_s : u"Rejection"_s));
    }
    const QStringList childTexts = { textOr(child.value("classToBeEnrolled"_L1), u"—"_s),
                                     textOr(child.value("gender"_L1), u"—"_s),
                                     dateText(child.value("dateOfBirth"_L1)),
                                     textOr(m_applicant.value("paymentStatus"_L1), u"unpaid"_s),
                                     textOr(child.value("previousSchool"_L1), u"N/A"_s),
                                     textOr(child.value("address"_L1), u"—"_s) };
    for (int i = 0; i < childTexts.size(); ++i)
        m_childValues.at(i)->setText(childTexts.at(i));
    const QString email = m_applicant.value("parent"_L1).toObject().value("email"_L1).toString();
    m_parentValues.at(0)->setText(m_applicant.value("parentFullName"_L1).toString());
    m_parentValues.at(1)->setText(m_applicant.value("parentFullPhoneNumber"_L1).toString());
    m_parentValues.at(2)->setText(email);
    m_emailLabel->setVisible(!email.isEmpty());
    m_parentValues.at(2)->setVisible(!email.isEmpty());
    const QString notes = m_applicant.value("reviewNotes"_L1).toString();
    m_notes->setText(notes);
    m_notesLabel->setVisible(!notes.isEmpty());
    m_notes->setVisible(!notes.isEmpty());

    const bool approved = status == u"approved"_s;
    // A queued decision blocks a second one just as a running request does. With an undecided
    // status and "approved" waiting, both decision buttons stay visible but disabled, and the
    // letter and enrolment stay hidden; they appear once show() brings a record whose own status
    // is "approved".
    const bool deciding = m_busy || m_waiting.has_value();
    // A decision stands once recorded (the server refuses a second one), so a decided
    // application offers no other.
    const bool decided = approved || status == u"rejected"_s;
    m_approve->setVisible(!decided);
    m_approve->setEnabled(!deciding);
    m_decline->setVisible(!decided);
    m_decline->setEnabled(!deciding);
    m_letter->setVisible(approved);
    m_enrol->setVisible(approved);
}

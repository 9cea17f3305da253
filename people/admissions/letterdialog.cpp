/*
 * Builds the acceptance letter for one applicant, previews it and prints it. show turns the
 * applicant and the school's name into HTML in m_html, and both the preview and print work from
 * that one string, so the two carry the same letter. With no school name m_html is empty, a notice
 * takes the preview's place and printing is off.
 */
#include "people/admissions/letterdialog.h"

#include "kit/buttons.h"
#include "kit/modaldialog.h"
#include "kit/plainlabel.h"
#include "people/admissions/admissionsrules.h"
#include "workspace/printhost.h"

#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// printHost is kept by reference and must outlive this dialog.
LetterDialog::LetterDialog(QWidget *host, PrintHost &printHost)
    : QObject(host)
    , m_modal(new ModalDialog(host, u"Provisional Acceptance Letter"_s, true))
    , m_printHost(printHost)
{
    m_modal->setObjectName(u"letterDialog"_s);
    auto *body = new QWidget(m_modal);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    m_missingName = PlainLabel::make(
        u"The school's name is not known on this computer yet, so no official letter can be printed. "
        "Connect to the internet and sync, then open the letter again."_s,
        u"letterMissingName"_s, body);
    m_missingName->setWordWrap(true);
    m_preview = new QTextBrowser(body);
    m_preview->setObjectName(u"letterPreview"_s);
    // The letter is built from escaped texts; nothing in it may reach out.
    m_preview->setOpenLinks(false);
    m_preview->setMinimumHeight(420);
    layout->addWidget(m_missingName);
    layout->addWidget(m_preview);
    m_modal->setBody(body);

    QPushButton *closeButton = Buttons::secondary(u"Close"_s, m_modal);
    closeButton->setObjectName(u"closeLetter"_s);
    m_print = Buttons::primary(u"Print Offer Slip"_s, m_modal);
    m_print->setObjectName(u"printLetter"_s);
    m_modal->addFooterWidget(closeButton);
    m_modal->addFooterWidget(m_print);
    m_modal->setDefaultButton(m_print);
    connect(closeButton, &QPushButton::clicked, this, &LetterDialog::close);
    connect(m_modal, &ModalDialog::closeRequested, this, &LetterDialog::close);
    connect(m_print, &QPushButton::clicked, this, &LetterDialog::print);
}

LetterDialog::~LetterDialog()
{
    delete m_modal;
}

void LetterDialog::show(const QJsonObject &applicant, const std::optional<QString> &schoolName)
{
    m_applicant = applicant;
    // Only the presence of the name counts: callers pass none while it is unknown, not an empty
    // string. The letter is built anew on every show and gets that day's date.
    m_html
        = schoolName ? AdmissionsRules::letterHtml(applicant, *schoolName, QDate::currentDate()) : QString();
    m_preview->setHtml(m_html);
    m_preview->setVisible(schoolName.has_value());
    m_missingName->setVisible(!schoolName);
    m_print->setEnabled(schoolName.has_value());
    m_modal->open();
}

void LetterDialog::close()
{
    if (m_modal)
        m_modal->hide();
}

bool LetterDialog::isOpen() const
{
    return m_modal && m_modal->isOpen();
}

void LetterDialog::print()
{
    // There is no letter before the first show or without a school name.
    if (m_html.isEmpty())
        return;
    // A separate document is made from m_html, so the preview's width and scrolling don't affect
    // the print. Shared ownership lets the page hold on to the document after this function
    // returns.
    auto document = std::make_shared<QTextDocument>();
    document->setHtml(m_html);
    m_printHost.print({ PrintHost::documentPage(document) },
                      u"Acceptance letter "_s + m_applicant.value("trackingId"_L1).toString());
}

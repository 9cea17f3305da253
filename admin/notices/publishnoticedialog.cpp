/*
 * Collects and checks what a new notice needs: audience, class, headline, message and an optional
 * file. The page fills the choices through setAudiences() and setClasses(), and reads the answers
 * through the getters once the form is submitted. Nothing is sent or uploaded here; the dialog
 * keeps only the file's path in m_file. The class chooser follows the audience, and problem()
 * combines the form's own checks with those of NoticeRules.
 */
#include "admin/notices/publishnoticedialog.h"

#include "admin/notices/noticerules.h"
#include "kit/buttons.h"
#include "kit/formfields.h"
#include "kit/modaldialog.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// isOffline is kept and called at each check, so a connection lost while the dialog is open still
// counts.
PublishNoticeDialog::PublishNoticeDialog(QWidget *host, std::function<bool()> isOffline)
    : FormDialog(host, u"Publish Campus Announcement"_s, u"Publish Announcement"_s, true)
    , m_isOffline(std::move(isOffline))
{
    modal()->setObjectName(u"publishNoticeDialog"_s);
    saveButton()->setObjectName(u"publishNotice"_s);
    fields()->addWidget(FormFields::hint(u"Dispatch message to students, teachers or all members"_s, body()));

    m_audience = new QComboBox(body());
    m_audience->setObjectName(u"publishAudience"_s);
    fields()->addWidget(FormFields::label(u"Target Audience *"_s, body()));
    fields()->addWidget(m_audience);
    m_classLabel = FormFields::label(u"Target Class *"_s, body());
    m_class = new QComboBox(body());
    m_class->setObjectName(u"publishClass"_s);
    fields()->addWidget(m_classLabel);
    fields()->addWidget(m_class);

    m_header = new QLineEdit(body());
    m_header->setObjectName(u"publishHeader"_s);
    m_header->setPlaceholderText(u"e.g. Mid-Term Resumption Notice"_s);
    m_header->setMaxLength(200);
    fields()->addWidget(FormFields::label(u"Headline / Subject *"_s, body()));
    fields()->addWidget(m_header);
    m_message = new QPlainTextEdit(body());
    m_message->setObjectName(u"publishMessage"_s);
    m_message->setPlaceholderText(u"Write announcement body..."_s);
    // Tab moves on to the next control instead of putting a tab into the message, so the form can
    // be filled from the keyboard.
    m_message->setTabChangesFocus(true);
    m_message->setMaximumHeight(120);
    fields()->addWidget(FormFields::label(u"Detailed Message *"_s, body()));
    fields()->addWidget(m_message);

    fields()->addWidget(FormFields::label(u"Attachment (Optional)"_s, body()));
    auto *fileRow = new QHBoxLayout;
    m_choose = Buttons::secondary(u"Choose file…"_s, body());
    m_choose->setObjectName(u"chooseAttachment"_s);
    m_fileName = new QLabel(u"No file chosen"_s, body());
    m_fileName->setObjectName(u"attachmentName"_s);
    // A label guesses its format by default, and a file name containing tags such as <b> would
    // then be drawn as formatted text.
    m_fileName->setTextFormat(Qt::PlainText);
    m_removeFile = Buttons::secondary(u"Remove"_s, body());
    m_removeFile->setObjectName(u"removeAttachment"_s);
    fileRow->addWidget(m_choose);
    fileRow->addWidget(m_fileName, 1);
    fileRow->addWidget(m_removeFile);
    fields()->addLayout(fileRow);
    fields()->addWidget(
        FormFields::hint(u"PNG, JPEG or GIF pictures and PDF documents up to 5 MB."_s, body()));

    connect(m_audience, &QComboBox::currentIndexChanged, this, &PublishNoticeDialog::showClassChooser);
    connect(m_choose, &QPushButton::clicked, this, &PublishNoticeDialog::chooseFile);
    connect(m_removeFile, &QPushButton::clicked, this, [this] { setFile({}); });
    // These two calls bring the widgets into their starting state. With no audience loaded yet
    // audience() is empty, so the class chooser starts hidden, and the Remove button is hidden
    // until a file is chosen.
    setFile({});
    showClassChooser();
}

// Refilling throws away the audience chosen before and goes back to the user's default. The page
// calls this when it is built and when the user changes, not at each opening, so a choice lasts
// from one notice to the next.
void PublishNoticeDialog::setAudiences(const QJsonObject &user)
{
    m_audience->clear();
    for (const NoticeRules::Audience &audience : NoticeRules::publishAudiences(user))
        m_audience->addItem(audience.label, audience.value);
    // The default is found by its value, not its position: a manager gets "school-to-both", the
    // first of four entries, anybody else the single class broadcast.
    m_audience->setCurrentIndex(m_audience->findData(NoticeRules::defaultAudience(user)));
}

void PublishNoticeDialog::setClasses(const QJsonArray &classes)
{
    // Read before clear(), which would lose it. The choice is looked up by id afterwards, so it
    // survives a refill even when the classes come in another order.
    const QString chosen = classId();
    m_class->clear();
    m_class->addItem(u"Select class"_s, QString());
    // The prompt cannot be chosen back once a class is.
    qobject_cast<QStandardItemModel *>(m_class->model())->item(0)->setEnabled(false);
    for (const QJsonValue &entry : classes) {
        const QJsonObject schoolClass = entry.toObject();
        const QString subclass = schoolClass.value("subclass"_L1).toString();
        // Code "Y7" with subclass "B" reads "Y7 B"; without a subclass it is "Y7" with no space
        // after it.
        const QString label
            = schoolClass.value("code"_L1).toString() + (subclass.isEmpty() ? QString() : u' ' + subclass);
        m_class->addItem(label, schoolClass.value("_id"_L1).toString());
    }
    // findData() gives -1 when the chosen class is gone from the list; qMax() turns that into 0,
    // the prompt, whose empty id makes a class broadcast ask for a class again.
    m_class->setCurrentIndex(qMax(0, m_class->findData(chosen)));
}

// The one place where the file changes, so that path, shown name and Remove button stay in step.
// An empty path means no file. Only the name is shown, while m_file keeps the full path for the
// upload.
void PublishNoticeDialog::setFile(const QString &path)
{
    m_file = path;
    m_fileName->setText(path.isEmpty() ? u"No file chosen"_s : QFileInfo(path).fileName());
    m_removeFile->setVisible(!path.isEmpty());
}

void PublishNoticeDialog::chooseFile()
{
    const QString path
        = QFileDialog::getOpenFileName(modal(), u"Attach a file"_s, {},
                                       u"Pictures and PDF documents (*.png *.jpg *.jpeg *.gif *.pdf);;"
                                       u"All files (*)"_s);
    // A cancelled file dialog gives an empty path; a file chosen earlier is then kept.
    if (!path.isEmpty())
        setFile(path);
}

// Only hides or shows the chooser and leaves its value alone: switching from the class broadcast
// to the whole school and back finds the same class still chosen.
void PublishNoticeDialog::showClassChooser()
{
    const bool broadcast = audience() == NoticeRules::classBroadcast;
    m_classLabel->setVisible(broadcast);
    m_class->setVisible(broadcast);
}

QString PublishNoticeDialog::audience() const
{
    return m_audience->currentData().toString();
}

// Empty while the prompt is selected, which publishProblem() takes as no class chosen. It also
// answers when the chooser is hidden, so a filled id alone does not mean a class broadcast.
QString PublishNoticeDialog::classId() const
{
    return m_class->currentData().toString();
}

QString PublishNoticeDialog::header() const
{
    return m_header->text().trimmed();
}

QString PublishNoticeDialog::message() const
{
    return m_message->toPlainText().trimmed();
}

// Returns the text of the first problem, or an empty string when the form may be sent. Headline
// and message are compared after trimming, so spaces alone count as empty.
QString PublishNoticeDialog::problem()
{
    // Both fields are marked before the first return: with both empty, both show as invalid
    // although the text names only the headline. The same calls remove the mark from a field
    // filled in since the last check.
    markInvalid(m_header, header().isEmpty());
    markInvalid(m_message, message().isEmpty());
    if (header().isEmpty())
        return u"Please fill in the headline."_s;
    if (message().isEmpty())
        return u"Please write the message."_s;
    return NoticeRules::publishProblem(audience(), classId(), !m_file.isEmpty(), m_isOffline());
}

void PublishNoticeDialog::clearFields()
{
    // The audience stays as chosen for the next notice.
    m_header->clear();
    m_message->clear();
    // Clearing leaves both fields empty without that being a mistake yet, so marks left by an
    // earlier check are taken off.
    markInvalid(m_header, false);
    markInvalid(m_message, false);
    // The prompt is disabled for the user, but code can still select it; this makes the next class
    // broadcast name its class anew.
    m_class->setCurrentIndex(0);
    setFile({});
}

/*
 * Shows the general school settings and the grading scale as two cards that both save by a POST to
 * the same address. A reload passes its reply to showSettings, which fills both cards; a save
 * posts, updates the state here and then has the school store fetch the settings again. The flags
 * for loaded, editing and saving, together with the number of rows, decide what is enabled, and
 * showButtons works that out in one place, so a change to any of them has to be followed by a call
 * to it.
 */
#include "workspace/settings/gradingpane.h"

#include "core/apiclient.h"
#include "core/errortext.h"
#include "core/schoolstore.h"
#include "kit/buttons.h"
#include "kit/card.h"
#include "kit/errorbanner.h"
#include "kit/formfields.h"
#include "workspace/settings/settingslabels.h"
#include "workspace/settings/settingsmessage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Both cards must be built before the last three calls: setRows and setEditing end in showButtons,
// which uses widgets of both cards, and those pointers have no value until makeGeneral and
// makeScale set them. As nothing is loaded yet, the pane starts with its fields and buttons
// disabled.
GradingPane::GradingPane(ApiClient &api, SchoolStore &school, SettingsMessage &message, QWidget *parent)
    : QWidget(parent)
    , m_api(api)
    , m_school(school)
    , m_message(message)
{
    setObjectName(u"gradingPane"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    m_error = new ErrorBanner(this);
    layout->addWidget(m_error);
    layout->addWidget(makeGeneral());
    layout->addWidget(makeScale());
    layout->addStretch();
    showGeneral(m_saved);
    setRows(GradeScale::rowsOf({}));
    setEditing(false);
}

QWidget *GradingPane::makeGeneral()
{
    auto *card = new Card(this);
    // The cast is unchecked and relies on Card having a QVBoxLayout as its layout.
    auto *layout = static_cast<QVBoxLayout *>(card->layout());
    auto *top = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->addWidget(SettingsLabels::heading(u"General Settings"_s, card));
    titles->addWidget(FormFields::hint(u"Configure school-wide settings and preferences here."_s, card));
    top->addLayout(titles, 1);
    m_edit = Buttons::secondary(u"Edit Settings"_s, card);
    m_edit->setObjectName(u"editGeneralSettings"_s);
    top->addWidget(m_edit, 0, Qt::AlignTop);
    layout->addLayout(top);

    m_caCount = new QSpinBox(card);
    m_caCount->setObjectName(u"caCount"_s);
    m_caCount->setRange(2, 3);
    m_caCount->setAccessibleName(u"Number of CA"_s);
    m_hasBranches = new QCheckBox(u"Has Branches"_s, card);
    m_hasBranches->setObjectName(u"hasBranches"_s);
    m_branchCount = new QSpinBox(card);
    m_branchCount->setObjectName(u"branchCount"_s);
    m_branchCount->setRange(1, 100);
    m_branchCount->setAccessibleName(u"Number of Branches"_s);
    m_ranking = new QComboBox(card);
    m_ranking->setObjectName(u"rankingMethod"_s);
    // The second argument is the stored value that shown() reads back and showGeneral looks up;
    // the first is just the text on screen.
    m_ranking->addItem(u"Position"_s, u"position"_s);
    m_ranking->addItem(u"Average"_s, u"average"_s);
    m_ranking->setAccessibleName(u"Ranking Method"_s);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(6);
    grid->addWidget(FormFields::label(u"Number of CA *"_s, card), 0, 0);
    grid->addWidget(FormFields::label(u"Number of Branches *"_s, card), 0, 1);
    grid->addWidget(m_caCount, 1, 0);
    grid->addWidget(m_branchCount, 1, 1);
    grid->addWidget(m_hasBranches, 2, 0);
    grid->addWidget(FormFields::label(u"Ranking Method"_s, card), 3, 0);
    grid->addWidget(m_ranking, 4, 0);
    layout->addLayout(grid);

    auto *buttons = new QHBoxLayout;
    m_cancel = Buttons::secondary(u"Cancel"_s, card);
    m_cancel->setObjectName(u"cancelGeneralSettings"_s);
    m_saveGeneral = Buttons::primary(u"Save Settings"_s, card);
    m_saveGeneral->setObjectName(u"saveGeneralSettings"_s);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_saveGeneral);
    layout->addLayout(buttons);

    connect(m_edit, &QPushButton::clicked, this, [this] {
        // Leaving edit mode puts the loaded values back, whichever button does it.
        if (m_editing)
            showGeneral(m_saved);
        setEditing(!m_editing);
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        showGeneral(m_saved);
        setEditing(false);
    });
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    connect(m_saveGeneral, &QPushButton::clicked, this, [this] { saveGeneral(); });
    return card;
}

QWidget *GradingPane::makeScale()
{
    auto *card = new Card(this);
    auto *layout = static_cast<QVBoxLayout *>(card->layout());
    layout->setSpacing(8);
    layout->addWidget(SettingsLabels::heading(u"Grading scale"_s, card));
    layout->addWidget(
        FormFields::hint(u"The grade each total score gets on report cards. The lowest grade must "
                         u"start at 0."_s,
                         card));
    auto *headings = new QHBoxLayout;
    headings->addWidget(FormFields::label(u"Grade"_s, card), 1);
    headings->addWidget(FormFields::label(u"From score"_s, card), 1);
    headings->addWidget(FormFields::label(u"Remark"_s, card), 3);
    // Keeps the space above the Remove buttons free, which addRow fixes at 84 wide, so that the
    // headings, stretched 1:1:3 like the fields, stay roughly over their columns.
    headings->addSpacing(90);
    layout->addLayout(headings);
    // The rows have a layout of their own, so a row added later lands below the others but above
    // the buttons.
    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setSpacing(6);
    layout->addLayout(m_rowsLayout);

    auto *buttons = new QHBoxLayout;
    m_addGrade = Buttons::secondary(u"Add grade"_s, card);
    m_addGrade->setObjectName(u"addGrade"_s);
    m_standard = Buttons::secondary(u"Use standard scale"_s, card);
    m_standard->setObjectName(u"useStandardScale"_s);
    m_saveScale = Buttons::primary(u"Save grading scale"_s, card);
    m_saveScale->setObjectName(u"saveGradingScale"_s);
    buttons->addWidget(m_addGrade);
    buttons->addStretch();
    buttons->addWidget(m_standard);
    buttons->addWidget(m_saveScale);
    layout->addLayout(buttons);
    connect(m_addGrade, &QPushButton::clicked, this, [this] {
        // addRow leaves the buttons alone, so they are refreshed here: going from 2 rows to 3
        // enables the Remove buttons, and reaching 12 disables Add grade.
        addRow({});
        showButtons();
    });
    connect(m_saveScale, &QPushButton::clicked, this, [this] {
        const std::variant<QJsonArray, QString> scale = GradeScale::checked(rows());
        if (const QString *problem = std::get_if<QString>(&scale)) {
            m_message.showError(*problem);
            return;
        }
        saveScale(std::get<QJsonArray>(scale), u"Grading scale saved"_s);
    });
    // Sends null instead of an array and does not look at the rows, so a half-typed grid cannot
    // block the reset. The rows change when saveScale reloads.
    connect(m_standard, &QPushButton::clicked, this,
            [this] { saveScale(QJsonValue::Null, u"Grading reset to the standard scale"_s); });
    return card;
}

void GradingPane::showGeneral(const SettingsRules::GeneralSettings &settings)
{
    // The fields bend values they cannot hold: the CA box shows 5 as 3, and an unknown ranking
    // method makes findData return -1, which max raises to 0, the Position entry.
    m_caCount->setValue(settings.noOfCa);
    m_hasBranches->setChecked(settings.hasBranches);
    m_branchCount->setValue(settings.numberOfBranches);
    m_ranking->setCurrentIndex(std::max(0, m_ranking->findData(settings.rankingMethod)));
}

SettingsRules::GeneralSettings GradingPane::shown() const
{
    return { m_caCount->value(), m_hasBranches->isChecked(), m_branchCount->value(),
             m_ranking->currentData().toString() };
}

void GradingPane::setEditing(bool editing)
{
    m_editing = editing;
    m_edit->setText(editing ? u"Cancel Edit"_s : u"Edit Settings"_s);
    showButtons();
}

void GradingPane::showButtons()
{
    // One flag covers both saves, so while either is under way the general save, the scale save
    // and the reset are all disabled and their posts do not overlap.
    const bool mayEdit = m_loaded && !m_saving;
    m_edit->setEnabled(m_loaded);
    for (QWidget *field :
         std::initializer_list<QWidget *> { m_caCount, m_hasBranches, m_branchCount, m_ranking })
        field->setEnabled(m_editing && m_loaded);
    m_cancel->setVisible(m_editing);
    m_saveGeneral->setVisible(m_editing);
    m_saveGeneral->setEnabled(mayEdit);
    m_saveScale->setEnabled(mayEdit);
    m_standard->setEnabled(mayEdit);
    m_addGrade->setEnabled(m_loaded && m_rows.size() < GradeScale::maxBands);
    // findChild finds the Remove button because it is the one push button in a row. With 2 rows
    // left they are all disabled.
    for (QWidget *row : m_rows)
        row->findChild<QPushButton *>()->setEnabled(m_loaded && m_rows.size() > GradeScale::minRows);
}

void GradingPane::setRows(const QList<GradeScale::Row> &rows)
{
    // Deleting at once is fine here because setRows is not called from a row's own button; the
    // destroyed widget also leaves the layout by itself. Compare removeRow.
    for (QWidget *row : std::as_const(m_rows))
        delete row;
    m_rows.clear();
    for (const GradeScale::Row &row : rows)
        addRow(row);
    showButtons();
}

void GradingPane::addRow(const GradeScale::Row &values)
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // Grade, score and remark must be created in this order: rows() and gradeField() find them by
    // their position among the row's children, 0, 1 and 2.
    auto *grade = new QLineEdit(values.grade, row);
    grade->setMaxLength(GradeScale::maxGradeLength);
    grade->setAccessibleName(u"Grade"_s);
    connect(grade, &QLineEdit::textEdited, grade, [grade](const QString &text) {
        // setText moves the cursor to the end, which would disturb typing in the middle of a
        // grade, so the position is put back. setText does not emit textEdited, so this handler
        // does not call itself.
        const int cursor = grade->cursorPosition();
        grade->setText(text.toUpper());
        grade->setCursorPosition(cursor);
    });
    auto *score = new QLineEdit(values.minScore, row);
    // The validator limits typing but lets unfinished input stand, such as an empty field, so
    // GradeScale::checked still has to judge the text.
    score->setValidator(new QDoubleValidator(0, 100, 2, score));
    score->setAccessibleName(u"From score"_s);
    auto *remark = new QLineEdit(values.remark, row);
    remark->setMaxLength(GradeScale::maxRemarkLength);
    remark->setAccessibleName(u"Remark"_s);
    QPushButton *remove = Buttons::secondary(u"Remove"_s, row);
    remove->setToolTip(u"Remove grade"_s);
    remove->setAccessibleName(u"Remove grade"_s);
    remove->setFixedWidth(84);
    layout->addWidget(grade, 1);
    layout->addWidget(score, 1);
    layout->addWidget(remark, 3);
    layout->addWidget(remove);
    // Adding the row to the layout also moves it from the pane to the card as its parent.
    m_rowsLayout->addWidget(row);
    m_rows.append(row);
    connect(remove, &QPushButton::clicked, this, [this, row] { removeRow(row); });
}

void GradingPane::removeRow(QWidget *row)
{
    if (m_rows.size() <= GradeScale::minRows)
        return;
    // The row leaves the list first, so rows() and showButtons stop counting it although the
    // widget lives a little longer. It has to be deleteLater, since this runs inside the clicked
    // signal of a button that the row owns.
    m_rows.removeOne(row);
    row->deleteLater();
    showButtons();
}

QList<GradeScale::Row> GradingPane::rows() const
{
    QList<GradeScale::Row> rows;
    for (QWidget *row : m_rows) {
        const QList<QLineEdit *> fields = row->findChildren<QLineEdit *>(Qt::FindDirectChildrenOnly);
        rows.append({ fields.at(0)->text(), fields.at(1)->text(), fields.at(2)->text() });
    }
    return rows;
}

QLineEdit *GradingPane::gradeField(int row, int column) const
{
    return m_rows.at(row)->findChildren<QLineEdit *>(Qt::FindDirectChildrenOnly).at(column);
}

QPushButton *GradingPane::removeButton(int row) const
{
    return m_rows.at(row)->findChild<QPushButton *>();
}

void GradingPane::showSettings(const ApiResult &result)
{
    const QJsonObject settings = SettingsRules::recordOf(result, { u"data"_s });
    // An empty record counts as a failed load. After an earlier success that locks the pane again,
    // while m_saved and the rows keep their last values.
    m_loaded = !settings.isEmpty();
    m_error->setMessage(
        m_loaded ? QString()
                 : SettingsRules::loadError(result, u"The school settings could not be loaded."_s));
    if (m_loaded) {
        m_saved = SettingsRules::generalFrom(settings);
        setRows(GradeScale::rowsOf(settings.value("gradeBands"_L1)));
    }
    // Runs on failure too: a reload ends an open edit and puts the general fields back to m_saved.
    showGeneral(m_saved);
    setEditing(false);
}

QCoro::Task<> GradingPane::reload()
{
    // The pane can be destroyed while the request is under way. The pointer then turns null, and
    // the coroutine must end before it touches a member; the saves below do the same.
    QPointer<GradingPane> self(this);
    auto reading = m_api.get(u"/school-settings"_s);
    const ApiResult result = co_await reading;
    if (!self)
        co_return;
    showSettings(result);
}

QCoro::Task<> GradingPane::saveGeneral()
{
    QPointer<GradingPane> self(this);
    // Taken before the wait, so what becomes m_saved below is exactly what was sent, even if the
    // fields have changed since.
    const SettingsRules::GeneralSettings settings = shown();
    const QString problem = SettingsRules::generalProblem(settings);
    if (!problem.isEmpty()) {
        m_message.showError(problem);
        co_return;
    }
    m_saving = true;
    m_saveGeneral->setText(u"Saving..."_s);
    showButtons();
    auto sending = m_api.post(u"/school-settings"_s, QJsonValue(SettingsRules::generalPayload(settings)));
    const ApiResult result = co_await sending;
    if (!self)
        co_return;
    m_saving = false;
    m_saveGeneral->setText(u"Save Settings"_s);
    // On failure the form stays in edit mode with the typed values, ready for another try, and
    // m_saved is untouched, so Cancel still returns to the older settings.
    if (!result) {
        showButtons();
        m_message.showError(errorText(result.error(), u"Failed to save school settings"_s));
        co_return;
    }
    m_saved = settings;
    setEditing(false);
    m_message.showSuccess(u"School settings updated successfully"_s);
    // The success message is already up, so it does not wait for this second request.
    auto refreshing = m_school.fetchSettings();
    co_await refreshing;
}

// The scale goes with the general settings as last saved: an edit of the general form
// that was not saved (or was cancelled) never rides along.
QCoro::Task<> GradingPane::saveScale(QJsonValue gradeBands, QString success)
{
    QPointer<GradingPane> self(this);
    QJsonObject payload = SettingsRules::generalPayload(m_saved);
    payload.insert(u"gradeBands"_s, gradeBands);
    m_saving = true;
    // The reset to the standard scale comes through here too, so this button shows the progress
    // for both.
    m_saveScale->setText(u"Saving..."_s);
    showButtons();
    auto sending = m_api.post(u"/school-settings"_s, QJsonValue(payload));
    const ApiResult result = co_await sending;
    if (!self)
        co_return;
    m_saving = false;
    m_saveScale->setText(u"Save grading scale"_s);
    showButtons();
    if (!result) {
        m_message.showError(errorText(result.error(), u"Failed to save grading scale"_s));
        co_return;
    }
    m_message.showSuccess(success);
    // Reads back the stored scale, so the grid shows what the server holds. As this goes through
    // showSettings, it also closes an open edit of the general form.
    auto reloading = reload();
    co_await reloading;
    // Needed a second time: the check inside reload ends that coroutine alone, and this one
    // resumes afterwards even if the pane is gone.
    if (!self)
        co_return;
    auto refreshing = m_school.fetchSettings();
    co_await refreshing;
}

#include "assessment/results/resultspage.h"

#include "assessment/reportcards/reportcardprint.h"
#include "assessment/reportcards/reportcardrules.h"
#include "assessment/scoresheet/scoresheetrules.h"
#include "core/apiclient.h"
#include "core/errortext.h"
#include "core/schoolstore.h"
#include "kit/buttons.h"
#include "kit/errorbanner.h"
#include "kit/pageheader.h"
#include "kit/pageshell.h"
#include "kit/plainlabel.h"
#include "kit/recordchooser.h"
#include "kit/recordtable.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

QString capitalised(const QString &text)
{
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1);
}

QString classLabel(const QJsonObject &row)
{
    const QJsonObject info = row.value("classInfo"_L1).toObject();
    return QString(info.value("code"_L1).toString() + u' ' + info.value("subclass"_L1).toString()).trimmed();
}

QWidget *rowButton(const QString &text, const QString &name, QWidget *parent, std::function<void()> action)
{
    QPushButton *button = Buttons::secondary(text, parent);
    button->setObjectName(name);
    QObject::connect(button, &QPushButton::clicked, button, std::move(action));
    return button;
}

QJsonArray listAt(const QJsonObject &body, const QString &key)
{
    const QJsonValue value = body.value(key).isArray() ? body.value(key) : body.value("data"_L1);
    QJsonArray records;
    for (const QJsonValue &entry : value.toArray()) {
        // The class list comes grouped by section.
        if (entry["classes"_L1].isArray()) {
            for (const QJsonValue &schoolClass : entry["classes"_L1].toArray())
                records.append(schoolClass);
        } else {
            records.append(entry);
        }
    }
    return records;
}

} // namespace

ResultsPage::ResultsPage(ApiClient &api, SchoolStore &school, PrintHost &printHost, const QJsonObject &user,
                         QWidget *parent)
    : QWidget(parent)
    , m_api(api)
    , m_school(school)
    , m_printHost(printHost)
    , m_user(user)
{
    setObjectName(u"resultsPage"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *shell = new PageShell(this);
    layout->addWidget(shell);

    auto *header = new PageHeader(
        u"★"_s, u"Results & Report Cards"_s,
        u"Open a subject's score sheet from Subjects → Teacher Allocations to enter scores."_s, this);
    m_refresh = Buttons::secondary(u"Refresh"_s, header);
    m_refresh->setObjectName(u"refreshResults"_s);
    header->addAction(m_refresh);
    m_generate = Buttons::primary(u"Generate Result"_s, header);
    m_generate->setObjectName(u"generateResult"_s);
    m_generate->setVisible(ReportCardRules::writesEveryComment(m_user.value("staffType"_L1).toString()));
    header->addAction(m_generate);
    shell->addWidget(header);

    m_error = new ErrorBanner(this);
    shell->addWidget(m_error);
    m_classNote = PlainLabel::make({}, u"classNote"_s, this);
    m_classNote->hide();
    shell->addWidget(m_classNote);
    m_generateMessage = PlainLabel::make({}, u"generateMessage"_s, this);
    m_generateMessage->setWordWrap(true);
    m_generateMessage->hide();
    shell->addWidget(m_generateMessage);

    const QList<RecordColumn> columns {
        { u"Section"_s,
          [](const QJsonObject &r) -> QString { return capitalised(r.value("_section"_L1).toString()); } },
        { u"Result Ref"_s,
          [](const QJsonObject &r) -> QString { return r.value("resultReference"_L1).toString(); } },
        { u"Student"_s,
          [](const QJsonObject &r) -> QString {
              return r.value("studentInfo"_L1)["name"_L1].toString() + u" · "_s
                  + r.value("studentInfo"_L1)["registrationNumber"_L1].toString();
          },
          nullptr, true },
        { u"Class"_s, [](const QJsonObject &r) -> QString { return classLabel(r); } },
        { u"Session / Term"_s,
          [](const QJsonObject &r) -> QString {
              return r.value("session"_L1)["session"_L1].toString() + u" / "_s
                  + r.value("term"_L1)["term"_L1].toString();
          } },
        { u"Average"_s,
          [](const QJsonObject &r) -> QString {
              return ScoreSheetRules::decimalText(r.value("academicInfo"_L1)["average"_L1].toDouble(), 1)
                  + u'%';
          } },
        { u"Position"_s,
          [](const QJsonObject &r) -> QString {
              const QJsonObject academic = r.value("academicInfo"_L1).toObject();
              return academic.value("rankingMethod"_L1).toString() == "position"_L1
                      && academic.value("position"_L1).toInt() > 0
                  ? QString::number(academic.value("position"_L1).toInt())
                  : u"—"_s;
          } },
        { u"Action"_s, nullptr,
          [this](const QJsonObject &r, QWidget *parent) -> QWidget * {
              auto *box = new QWidget(parent);
              auto *row = new QHBoxLayout(box);
              row->setContentsMargins(0, 0, 0, 0);
              row->addWidget(rowButton(u"View"_s, u"viewCard"_s, box, [this, r] { openCard(r); }));
              QWidget *all = rowButton(u"Class"_s, u"printClass"_s, box, [this, r] { printClass(r); });
              all->setToolTip(u"Print all report cards of this class"_s);
              row->addWidget(all);
              return box;
          } },
    };
    m_table = new RecordTable({ u"Loading results…"_s, u"No generated results yet"_s,
                                u"Use \"Generate Result\" after score sheets are completed."_s },
                              columns, this);
    shell->addWidget(m_table, 1);

    connect(m_refresh, &QPushButton::clicked, this, [this] { reload(); });
    connect(m_generate, &QPushButton::clicked, this, [this] { openGenerateDialog(); });
    reload();
}

QCoro::Task<> ResultsPage::reload()
{
    QPointer<ResultsPage> self(this);
    ++m_loadsRunning;
    m_error->setMessage({});
    m_table->showLoading();
    auto reading = m_api.get(u"/result/results"_s, RequestOptions { { { u"limit"_s, 200 } } });
    const ApiResult result = co_await reading;
    if (!self)
        co_return;
    --m_loadsRunning;
    QJsonArray rows;
    if (!result) {
        // A list that could not be read is never shown as "no results".
        m_error->setMessage(errorText(result.error(), u"Could not load the results."_s));
    } else {
        for (const QJsonValue &group : result.value().payload().toArray()) {
            for (const QJsonValue &schoolClass : group["classes"_L1].toArray()) {
                for (const QJsonValue &entry : schoolClass["results"_L1].toArray()) {
                    QJsonObject row = entry.toObject();
                    row.insert(u"_section"_s, group["section"_L1].toString());
                    row.insert(u"_classId"_s, schoolClass["_id"_L1].toString());
                    rows.append(row);
                }
            }
        }
    }
    m_table->setRecords(rows);
}

QString ResultsPage::schoolNameFor(const QJsonObject &row) const
{
    return ReportCardRules::schoolName(m_user, row);
}

QCoro::Task<QJsonArray> ResultsPage::classCards(QJsonObject row)
{
    QPointer<ResultsPage> self(this);
    const QString classId = row.value("classInfo"_L1)["_id"_L1].toString().isEmpty()
        ? row.value("_classId"_L1).toString()
        : row.value("classInfo"_L1)["_id"_L1].toString();
    const QString sessionId = row.value("session"_L1)["_id"_L1].toString();
    const QString termId = row.value("term"_L1)["_id"_L1].toString();
    QJsonArray cards;
    qint64 total = 0;
    QString problem;
    for (int page = 1;; ++page) {
        auto reading = m_api.get(
            ReportCardRules::classResultsPath(),
            RequestOptions { ReportCardRules::classResultsQuery(classId, sessionId, termId, page) });
        const ApiResult result = co_await reading;
        if (!self)
            co_return {};
        if (!result || (result.value().fromOfflineCache && result.value().offlineApproximate)) {
            problem = result ? u"not saved on this computer"_s
                             : errorText(result.error(), u"could not be read"_s);
            break;
        }
        const QJsonArray rows = ReportCardRules::resultRows(result.value().payload());
        for (const QJsonValue &card : rows)
            cards.append(card);
        total = result.value().data["total"_L1].toInteger(cards.size());
        if (rows.isEmpty() || cards.size() >= total)
            break;
    }
    const bool complete = problem.isEmpty() && cards.size() >= total;
    m_classNote->setVisible(!complete);
    m_classNote->setText(complete
                             ? QString()
                             : u"Only %1 of %2 report cards of %3 could be read (%4)."_s.arg(cards.size())
                                   .arg(std::max<qint64>(total, cards.size()))
                                   .arg(classLabel(row), problem));
    co_return ReportCardRules::inCardOrder(cards);
}

QCoro::Task<> ResultsPage::printClass(QJsonObject row)
{
    QPointer<ResultsPage> self(this);
    auto fetching = classCards(row);
    const QJsonArray cards = co_await fetching;
    if (!self || cards.isEmpty())
        co_return;
    m_printHost.print(ReportCardPrint::pages(cards, schoolNameFor(row)),
                      u"Report cards %1"_s.arg(classLabel(row)));
}

void ResultsPage::openCard(const QJsonObject &row)
{
    auto *dialog = new QDialog(this);
    dialog->setObjectName(u"reportCardDialog"_s);
    dialog->setWindowTitle(u"Report card"_s);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(dialog);
    auto *card = new QTextBrowser(dialog);
    card->setObjectName(u"reportCard"_s);
    card->setOpenLinks(false);
    card->setHtml(ReportCardRules::cardHtml(row, schoolNameFor(row), false));
    layout->addWidget(card);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    QPushButton *print = buttons->addButton(u"Print"_s, QDialogButtonBox::ActionRole);
    connect(print, &QPushButton::clicked, this, [this, row] {
        m_printHost.print(ReportCardPrint::pages({ row }, schoolNameFor(row)), u"Report card"_s);
    });
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::close);
    layout->addWidget(buttons);
    dialog->resize(760, 720);
    dialog->open();
}

QCoro::Task<> ResultsPage::openGenerateDialog()
{
    QPointer<ResultsPage> self(this);
    if (m_generateDialog)
        m_generateDialog->deleteLater();
    m_generateDialog = new QDialog(this);
    QDialog *dialog = m_generateDialog;
    dialog->setObjectName(u"generateDialog"_s);
    dialog->setWindowTitle(u"Generate Result"_s);
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(PlainLabel::make(u"Works out totals, averages and class positions from the saved score "
                                       u"sheets. Run it again after scores change."_s,
                                       u"generateIntro"_s, dialog));
    auto *form = new QFormLayout;
    auto *session = new QComboBox(dialog);
    auto *term = new QComboBox(dialog);
    auto *schoolClass = new QComboBox(dialog);
    session->setObjectName(u"generateSession"_s);
    term->setObjectName(u"generateTerm"_s);
    schoolClass->setObjectName(u"generateClass"_s);
    form->addRow(u"Session"_s, session);
    form->addRow(u"Term"_s, term);
    form->addRow(u"Class"_s, schoolClass);
    layout->addLayout(form);
    layout->addWidget(m_generateMessage);
    m_generateMessage->hide();
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    QPushButton *run = buttons->addButton(u"Generate"_s, QDialogButtonBox::AcceptRole);
    run->setObjectName(u"runGenerate"_s);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::close);
    connect(run, &QPushButton::clicked, this, [this, session, term, schoolClass] {
        generate(RecordChooser::chosenId(session), RecordChooser::chosenId(term),
                 RecordChooser::chosenId(schoolClass));
    });
    dialog->open();

    auto sessions = m_api.get(u"/session"_s, RequestOptions { { { u"limit"_s, 100 } } });
    auto terms = m_api.get(u"/term"_s, RequestOptions { { { u"limit"_s, 100 } } });
    auto classes = m_api.get(u"/class"_s, RequestOptions { { { u"limit"_s, 200 } } });
    const ApiResult sessionList = co_await sessions;
    const ApiResult termList = co_await terms;
    const ApiResult classList = co_await classes;
    if (!self || dialog != m_generateDialog)
        co_return;
    const auto records = [](const ApiResult &result, const QString &key) {
        return result ? listAt(result.value().data.toObject(), key) : QJsonArray();
    };
    RecordChooser::fill(session, u"Select session"_s, records(sessionList, u"sessions"_s),
                        [](const QJsonObject &r) -> QString { return r.value("session"_L1).toString(); }, {});
    RecordChooser::fill(term, u"Select term"_s, records(termList, u"terms"_s),
                        [](const QJsonObject &r) -> QString {
                            return r.value("term"_L1).toString() + u" · "_s
                                + r.value("session"_L1).toString();
                        },
                        {});
    RecordChooser::fill(schoolClass, u"Select class"_s, records(classList, u"data"_s),
                        [](const QJsonObject &r) -> QString {
                            const QString code = r.value("code"_L1).toString();
                            return QString((code.isEmpty() ? r.value("name"_L1).toString() : code) + u' '
                                           + r.value("subclass"_L1).toString())
                                .trimmed();
                        },
                        {});
}

QCoro::Task<> ResultsPage::generate(QString sessionId, QString termId, QString classId)
{
    QPointer<ResultsPage> self(this);
    m_generateMessage->show();
    if (sessionId.isEmpty() || termId.isEmpty() || classId.isEmpty()) {
        m_generateMessage->setText(u"Choose a session, term and class."_s);
        co_return;
    }
    if (m_school.isOfflineMode()) {
        m_generateMessage->setText(
            u"Generating results needs an internet connection. Connect and try again."_s);
        co_return;
    }
    m_generateMessage->setText(u"Generating…"_s);
    const QJsonObject body { { u"session"_s, sessionId }, { u"term"_s, termId }, { u"classId"_s, classId } };
    auto sending = m_api.post(u"/result/generate-result"_s, QJsonValue(body));
    const ApiResult result = co_await sending;
    if (!self)
        co_return;
    if (!result) {
        m_generateMessage->setText(errorText(result.error(), u"Could not generate results."_s));
        co_return;
    }
    m_generateMessage->setText(u"Results and class positions generated."_s);
    reload();
}

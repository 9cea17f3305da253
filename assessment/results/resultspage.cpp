/*
 * Lists generated results and opens them as report cards, singly or for a class. reload flattens
 * the server's nested answer into m_rows, which feeds the table and the class chooser; a class
 * view instead fetches its cards afresh through classCards. Saved comments and fetched logos
 * travel back into the cards on screen, which are found through m_dialog. The network methods are
 * coroutines that outlive the call that started them, so each checks a QPointer to the page after
 * waiting, before it touches a member.
 */
#include "assessment/results/resultspage.h"

#include "assessment/reportcards/reportcardrules.h"
#include "assessment/reportcards/reportcardview.h"
#include "assessment/results/generateresultdialog.h"
#include "assessment/scoresheet/scoresheetrules.h"
#include "core/apiclient.h"
#include "core/errortext.h"
#include "core/picturedownload.h"
#include "core/schoolstore.h"
#include "kit/buttons.h"
#include "kit/clickablecard.h"
#include "kit/errorbanner.h"
#include "kit/modaldialog.h"
#include "kit/pageheader.h"
#include "kit/pageshell.h"
#include "kit/plainlabel.h"
#include "kit/recordchooser.h"
#include "kit/recordtable.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// The threshold is warning, so the info message about a logo that was not drawn stays silent
// unless this category is switched on.
Q_LOGGING_CATEGORY(lcResults, "quillory.results", QtWarningMsg)

QString capitalised(const QString &text)
{
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1);
}

QWidget *rowButton(const QString &text, const QString &name, QWidget *parent, std::function<void()> action)
{
    QPushButton *button = Buttons::secondary(text, parent);
    button->setObjectName(name);
    // The button is its own context object, so the action is dropped together with the button when
    // its row goes away.
    QObject::connect(button, &QPushButton::clicked, button, std::move(action));
    return button;
}

QJsonArray listAt(const QJsonObject &body, const QString &key)
{
    // Falls back to "data" when the key holds no array. A body of {"data": [{"classes": [A, B]},
    // C]} comes out as A, B, C: groups are opened one level deep and plain entries are kept in
    // place.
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

ResultsPage::ResultsPage(ApiClient &api, MutationQueue &queue, SchoolStore &school, PrintHost &printHost,
                         const QJsonObject &user, QWidget *parent)
    : QWidget(parent)
    , m_api(api)
    , m_queue(queue)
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
    m_classCards = Buttons::secondary(u"Class report cards"_s, header);
    m_classCards->setObjectName(u"classReportCards"_s);
    // Stays off until reload has rows, because the chooser builds its groups from m_rows.
    m_classCards->setEnabled(false);
    header->addAction(m_classCards);
    m_generate = Buttons::primary(u"Generate Result"_s, header);
    m_generate->setObjectName(u"generateResult"_s);
    // The same rule decides here who may generate and, in cardView, who may write every comment,
    // so a change to it affects both.
    m_generate->setVisible(ReportCardRules::writesEveryComment(m_user.value("staffType"_L1).toString()));
    header->addAction(m_generate);
    shell->addWidget(header);

    m_error = new ErrorBanner(this);
    shell->addWidget(m_error);
    m_classNote = PlainLabel::make({}, u"classNote"_s, this);
    m_classNote->hide();
    shell->addWidget(m_classNote);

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
        { u"Class"_s, [](const QJsonObject &r) -> QString { return ReportCardRules::classLabel(r); } },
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
              // A number appears only when the class is ranked by position and the position is
              // above zero. A missing position reads as 0 and gives the dash, as does any other
              // ranking method.
              const QJsonObject academic = r.value("academicInfo"_L1).toObject();
              return academic.value("rankingMethod"_L1).toString() == "position"_L1
                      && academic.value("position"_L1).toInt() > 0
                  ? QString::number(academic.value("position"_L1).toInt())
                  : u"—"_s;
          } },
        { u"Action"_s, nullptr,
          [this](const QJsonObject &r, QWidget *parent) -> QWidget * {
              // The buttons capture the row by value, since the reference is good only for this
              // call while a click comes later. They therefore act on the row as it was when the
              // cell was built.
              auto *box = new QWidget(parent);
              auto *row = new QHBoxLayout(box);
              row->setContentsMargins(0, 0, 0, 0);
              row->addWidget(rowButton(u"View"_s, u"viewCard"_s, box, [this, r] { openCard(r); }));
              QWidget *all = rowButton(u"Class"_s, u"classCards"_s, box, [this, r] { openClassView(r); });
              all->setToolTip(u"All report cards for this class"_s);
              row->addWidget(all);
              return box;
          } },
    };
    m_table = new RecordTable({ u"Loading results…"_s, u"No generated results yet"_s,
                                u"Use \"Generate Result\" after score sheets are completed."_s },
                              columns, this);
    shell->addWidget(m_table, 1);

    connect(m_refresh, &QPushButton::clicked, this, [this] { reload(); });
    connect(m_classCards, &QPushButton::clicked, this, &ResultsPage::openChooser);
    connect(m_generate, &QPushButton::clicked, this, [this] { openGenerateDialog(); });
    // Comes last because reload uses the banner and the table before its first wait.
    reload();
}

ResultsPage::~ResultsPage()
{
    // Destroys the open dialog and its cards while the page's members still exist. If the dialog
    // has already closed and deleted itself the QPointer is null, and deleting null does nothing.
    delete m_dialog;
}

QCoro::Task<> ResultsPage::reload()
{
    // The page can be closed while the request is under way. This guard lives in the coroutine's
    // own frame, so it can still be read afterwards, when the members cannot.
    QPointer<ResultsPage> self(this);
    // A counter and not a flag, since a second load, for example after a generation, may start
    // before the first has ended.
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
        // The answer is nested as sections, classes, results. Each result becomes one flat row
        // that takes along its section for the table and its class id, which classCards falls back
        // on. The underscore sets these added keys apart from the result's own.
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
    // Reached after a failure too, with no rows: the old list is then dropped and the class button
    // disabled, so nothing outdated can be opened under the error message.
    m_rows = rows;
    m_table->setRecords(rows);
    m_classCards->setEnabled(!rows.isEmpty());
}

QString ResultsPage::schoolNameFor(const QJsonObject &row) const
{
    return ReportCardRules::schoolName(m_user, row);
}

QCoro::Task<QJsonArray> ResultsPage::classCards(QJsonObject row)
{
    QPointer<ResultsPage> self(this);
    // The result's own class id is preferred; the one reload added serves when the result carries
    // none.
    const QString classId = row.value("classInfo"_L1)["_id"_L1].toString().isEmpty()
        ? row.value("_classId"_L1).toString()
        : row.value("classInfo"_L1)["_id"_L1].toString();
    const QString sessionId = row.value("session"_L1)["_id"_L1].toString();
    const QString termId = row.value("term"_L1)["_id"_L1].toString();
    QJsonArray cards;
    qint64 total = 0;
    QString problem;
    // Reads page after page until the total is reached. With a total of 45 and pages of 20 the
    // count goes 20, 40, 45 and stops after page 3. An empty page ends the loop as well, so a
    // total larger than what is really delivered cannot keep it running.
    for (int page = 1;; ++page) {
        auto reading = m_api.get(
            ReportCardRules::classResultsPath(),
            RequestOptions { ReportCardRules::classResultsQuery(classId, sessionId, termId, page) });
        const ApiResult result = co_await reading;
        if (!self)
            co_return {};
        // An offline answer that is only approximate counts as a failure, because it could pass
        // off part of a class as the whole. Cards from earlier pages are kept and returned, and
        // the note tells how many are there.
        if (!result || (result.value().fromOfflineCache && result.value().offlineApproximate)) {
            problem = result ? u"not saved on this computer"_s
                             : errorText(result.error(), u"could not be read"_s);
            break;
        }
        const QJsonArray rows = ReportCardRules::resultRows(result.value().payload());
        for (const QJsonValue &card : rows)
            cards.append(card);
        // Without a total in the answer, the number read so far stands in for it, which ends the
        // loop after this page.
        total = result.value().data["total"_L1].toInteger(cards.size());
        if (rows.isEmpty() || cards.size() >= total)
            break;
    }
    // Both tests matter. A failure on page 1 leaves 0 cards of a total of 0, which the count alone
    // would accept; an early empty page reports no problem but leaves the count short.
    const bool complete = problem.isEmpty() && cards.size() >= total;
    m_classNote->setVisible(!complete);
    m_classNote->setText(complete
                             ? QString()
                             : u"Only %1 of %2 report cards of %3 could be read (%4)."_s.arg(cards.size())
                                   .arg(std::max<qint64>(total, cards.size()))
                                   .arg(ReportCardRules::classLabel(row), problem));
    co_return ReportCardRules::inCardOrder(cards);
}

void ResultsPage::print(const QJsonArray &rows, const QString &documentName)
{
    // The school name is taken from the first row and used for the whole batch, so the rows are
    // expected to belong to one school. An empty list prints nothing.
    if (!rows.isEmpty())
        m_printHost.print(ReportCardPrint::pages(rows, schoolNameFor(rows.first().toObject()), m_logos),
                          documentName);
}

ModalDialog *ResultsPage::newDialog(const QString &title)
{
    // Later: the chooser that asks for the class view is still emitting its click.
    if (m_dialog) {
        m_dialog->hide();
        m_dialog->deleteLater();
    }
    // The new dialog takes over m_dialog at once, so openDialog and cardViews no longer see the
    // one being replaced, even though it still exists until the event loop deletes it.
    m_dialog = new ModalDialog(this, title, true);
    ModalDialog *dialog = m_dialog;
    // Closing destroys the dialog, and the QPointer then turns null by itself; openDialog returns
    // null and cardViews an empty list.
    connect(dialog, &ModalDialog::closeRequested, dialog, &QObject::deleteLater);
    return dialog;
}

ReportCardView *ResultsPage::cardView(const QJsonObject &row, bool withHeading, QWidget *parent)
{
    const ReportCardView::Context context { m_api, m_queue, schoolNameFor(row),
                                            ReportCardRules::writesEveryComment(
                                                m_user.value("staffType"_L1).toString()) };
    auto *view = new ReportCardView(context, row, withHeading, parent);
    // A known logo is set straight away. Otherwise the card appears without one and fetchLogo adds
    // it later, looking the card up through the open dialog instead of holding a pointer to this
    // view, which may be gone by then.
    const QString logo = row.value("schoolInfo"_L1)["schoolLogo"_L1].toString();
    if (m_logos.contains(logo))
        view->setLogo(m_logos.value(logo));
    else if (!logo.isEmpty())
        fetchLogo(logo);
    connect(view, &ReportCardView::commentsSaved, this, &ResultsPage::onCommentsSaved);
    connect(view, &ReportCardView::printRequested, this,
            [this](const QJsonObject &result) { print({ result }, u"Report card"_s); });
    return view;
}

ModalDialog *ResultsPage::openDialog() const
{
    return m_dialog;
}

QList<ReportCardView *> ResultsPage::cardViews() const
{
    return m_dialog ? m_dialog->findChildren<ReportCardView *>() : QList<ReportCardView *>();
}

void ResultsPage::openCard(const QJsonObject &row)
{
    // Replaces whatever dialog is open. The card gets no heading of its own, since the dialog's
    // footer holds the Print button.
    ModalDialog *dialog = newDialog(u"Report card"_s);
    dialog->setObjectName(u"reportCardDialog"_s);
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cardView(row, false, body));
    dialog->setBody(body);
    QPushButton *print = Buttons::primary(u"Print"_s);
    print->setObjectName(u"printCard"_s);
    // Prints what the view holds at the moment of the click and not the row passed in, so comments
    // saved while the dialog is open are on the paper too.
    connect(print, &QPushButton::clicked, this, [this, dialog] {
        if (const QList<ReportCardView *> views = dialog->findChildren<ReportCardView *>(); !views.isEmpty())
            this->print({ views.first()->result() }, u"Report card"_s);
    });
    dialog->addFooterWidget(print);
    dialog->open();
}

void ResultsPage::openChooser()
{
    ModalDialog *dialog = newDialog(u"Class report cards"_s);
    dialog->setObjectName(u"classChooser"_s);
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PlainLabel::make(u"Pick a class to see and print every student's report card."_s,
                                       u"chooserIntro"_s, body));
    // Built from the rows already loaded, without a request. The count is of cards listed, which
    // may be fewer than the class has, as reload asks for at most 200 results.
    for (const ReportCardRules::ClassGroup &group : ReportCardRules::classGroups(m_rows)) {
        auto *entry = new ClickableCard(body);
        entry->setObjectName(u"classGroup"_s);
        QLayout *lines = entry->layout();
        QLabel *label = PlainLabel::make(group.classLabel.isEmpty() ? u"Class"_s : group.classLabel,
                                         u"groupClass"_s, entry);
        label->setStyleSheet(u"font-weight: 600;"_s);
        lines->addWidget(label);
        lines->addWidget(PlainLabel::make(group.session + u" · "_s + group.term, u"groupPeriod"_s, entry));
        lines->addWidget(
            PlainLabel::make(u"%1 cards listed"_s.arg(group.rows.size()), u"groupCount"_s, entry));
        // One row is enough to open the class, as it carries the class, session and term that
        // classCards queries by. It is copied because the group ends with this loop pass.
        const QJsonObject first = group.rows.first().toObject();
        connect(entry, &ClickableCard::clicked, this, [this, first] { openClassView(first); });
        layout->addWidget(entry);
    }
    layout->addStretch(1);
    dialog->setBody(body);
    dialog->open();
}

// The row is taken by value because the coroutine still needs it after the caller's copy may be
// gone. Until the cards have arrived, any dialog already open, such as the chooser, stays in
// place.
QCoro::Task<> ResultsPage::openClassView(QJsonObject row)
{
    QPointer<ResultsPage> self(this);
    // The panel takes the size of what it holds when it opens: the cards come first.
    auto fetching = classCards(row);
    const QJsonArray cards = co_await fetching;
    if (!self)
        co_return;
    ModalDialog *dialog = newDialog(u"Class report cards"_s);
    dialog->setObjectName(u"classView"_s);
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PlainLabel::make(
        QStringList { ReportCardRules::classLabel(row), row.value("session"_L1)["session"_L1].toString(),
                      row.value("term"_L1)["term"_L1].toString(), u"%1 students"_s.arg(cards.size()) }
            .join(u" · "_s),
        u"classSummary"_s, body));
    // classCards has just set or hidden this note. It is repeated inside the dialog so that an
    // incomplete class is marked as such next to its cards and the print button.
    if (m_classNote->isVisible()) {
        QLabel *note = PlainLabel::make(m_classNote->text(), u"classViewNote"_s, body);
        note->setWordWrap(true);
        note->setStyleSheet(u"color: #b91c1c;"_s);
        layout->addWidget(note);
    }
    for (const QJsonValue &card : cards)
        layout->addWidget(cardView(card.toObject(), true, body));
    dialog->setBody(body);
    QPushButton *printAll = Buttons::primary(u"Print all (%1)"_s.arg(cards.size()));
    printAll->setObjectName(u"printAll"_s);
    printAll->setEnabled(!cards.isEmpty());
    // Gathers the results from the views when clicked, which includes comments saved since the
    // class was opened. The row serves only to name the document.
    connect(printAll, &QPushButton::clicked, this, [this, dialog, row] {
        QJsonArray rows;
        for (const ReportCardView *view : dialog->findChildren<ReportCardView *>())
            rows.append(view->result());
        print(rows, u"Report cards %1"_s.arg(ReportCardRules::classLabel(row)));
    });
    dialog->addFooterWidget(printAll);
    dialog->open();
}

void ResultsPage::onCommentsSaved(const QString &resultId, const QJsonObject &fields)
{
    // Lays the saved fields over a copy of the row: keys in fields are added or replaced, the
    // others stay as they were.
    const auto merged = [&fields](QJsonObject row) {
        for (auto field = fields.begin(); field != fields.end(); ++field)
            row.insert(field.key(), field.value());
        return row;
    };
    // The list is updated as well as the open cards. The table gets the new rows because its View
    // buttons hold copies, and a card opened from an old copy would show the earlier comments.
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i)["resultId"_L1].toString() == resultId)
            m_rows[i] = merged(m_rows.at(i).toObject());
    }
    m_table->setRecords(m_rows);
    // The view that reported the save is among these. Its sheet is laid out again with the new
    // comments, while setResult decides whether its comments box can stay.
    for (ReportCardView *view : cardViews()) {
        if (view->result().value("resultId"_L1).toString() == resultId)
            view->setResult(merged(view->result()));
    }
}

QCoro::Task<> ResultsPage::fetchLogo(QString address)
{
    if (m_logosAsked.contains(address))
        co_return;
    // Noted before the wait, so a class of 30 cards with the same logo sends one request and not
    // 30. A failed address stays in the set and is not asked for again as long as this page lives.
    m_logosAsked.insert(address);
    QPointer<ResultsPage> self(this);
    auto fetching = PictureDownload::fetch(m_api, address);
    const Result<QByteArray, QString> bytes = co_await fetching;
    if (!self)
        co_return;
    // A failed download and bytes that cannot be decoded both end as a null image, so one test
    // covers them.
    const QImage logo = bytes ? QImage::fromData(bytes.value()) : QImage();
    // Anything that is not a picture is simply not drawn.
    if (logo.isNull()) {
        qCInfo(lcResults) << "school logo not drawn:" << (bytes ? u"not a picture"_s : bytes.error());
        co_return;
    }
    m_logos.insert(address, logo);
    // The dialog open now need not be the one that asked, so each card's logo address is compared.
    // The image is already in m_logos for cards opened later and for printing.
    for (ReportCardView *view : cardViews()) {
        if (view->result().value("schoolInfo"_L1)["schoolLogo"_L1].toString() == address)
            view->setLogo(logo);
    }
}

QCoro::Task<> ResultsPage::openGenerateDialog()
{
    QPointer<ResultsPage> self(this);
    // Built on first use and kept. The connection is made in the same block, because connecting at
    // each opening would run generate several times for one submit.
    if (!m_generateDialog) {
        m_generateDialog = new GenerateResultDialog(this);
        connect(m_generateDialog, &FormDialog::submitted, this, [this] { generate(); });
    }
    GenerateResultDialog *dialog = m_generateDialog;
    dialog->closeAndClear();
    // Opened before the lists are requested, so the user sees the dialog without waiting; fill
    // puts the choices in once all three answers are there.
    dialog->open();
    // All three are started before the first wait, so they can overlap instead of each waiting for
    // the one before.
    auto sessions = m_api.get(u"/session"_s, RequestOptions { { { u"limit"_s, 100 } } });
    auto terms = m_api.get(u"/term"_s, RequestOptions { { { u"limit"_s, 100 } } });
    auto classes = m_api.get(u"/class"_s, RequestOptions { { { u"limit"_s, 200 } } });
    const ApiResult sessionList = co_await sessions;
    const ApiResult termList = co_await terms;
    const ApiResult classList = co_await classes;
    // If the dialog was closed in the meantime, the answers are dropped.
    if (!self || !dialog->isOpen())
        co_return;
    // A list that failed to load becomes an empty one, so the other choosers can still be filled.
    const auto records = [](const ApiResult &result, const QString &key) {
        return result ? listAt(result.value().data.toObject(), key) : QJsonArray();
    };
    dialog->fill(records(sessionList, u"sessions"_s), records(termList, u"terms"_s),
                 records(classList, u"data"_s));
}

QCoro::Task<> ResultsPage::generate()
{
    QPointer<ResultsPage> self(this);
    GenerateResultDialog *dialog = m_generateDialog;
    // Checked before anything is sent, so an offline attempt ends with a message in the dialog and
    // leaves no request behind.
    if (m_school.isOfflineMode()) {
        dialog->showError(u"Generating results needs an internet connection. Connect and try again."_s);
        co_return;
    }
    dialog->setSaving(true, u"Generating…"_s);
    // The ids are read before the wait, so the request matches what was chosen when the form was
    // submitted.
    const QJsonObject body { { u"session"_s, dialog->sessionId() },
                             { u"term"_s, dialog->termId() },
                             { u"classId"_s, dialog->classId() } };
    auto sending = m_api.post(u"/result/generate-result"_s, QJsonValue(body));
    const ApiResult result = co_await sending;
    if (!self)
        co_return;
    // Ends the saving state ahead of both outcomes, so the form can be used again after a failure
    // as well as after a success.
    dialog->setSaving(false);
    if (!result) {
        dialog->showError(errorText(result.error(), u"Could not generate results."_s));
        co_return;
    }
    dialog->showDone(u"Results and class positions generated."_s);
    // Not awaited: the dialog reports success right away while the list loads on its own. If that
    // load fails, the message appears in the page's banner and not in the dialog.
    reload();
}

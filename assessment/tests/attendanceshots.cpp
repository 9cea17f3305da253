// Pictures of the attendance screen for the documentation: signs in to a freshly seeded
// reference server as the demo teacher and saves the register, the summary and the
// comparison of a refused save as PNG.
//     attendanceshots <folder>      (with QT_QPA_PLATFORM=offscreen)
#include "assessment/attendance/attendancepage.h"
#include "assessment/attendance/registerreviewdialog.h"
#include "kit/recordtable.h"
#include "testsupport/shotrig.h"
#include "testsupport/waitfor.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    // Declared first, so it is destroyed last, after the page and the dialog that belongs to it.
    ShotRig rig(argc, argv);
    // A result other than 0 ends the run and becomes the exit code.
    if (const int failed = rig.start("usage: attendanceshots <folder>\n"))
        return failed;
    CoreStores *teacher = rig.signIn(u"teacher"_s);
    if (!teacher)
        return 1;
    AttendancePage page(teacher->api, teacher->queue, teacher->auth.user().value_or(QJsonObject()));
    page.resize(1366, 768);
    page.show();
    const auto shoot = [&rig, &page](const QString &name) {
        ShotRig::settle(page, 500);
        rig.save(page, name);
    };
    shoot(u"attendance-choose.png"_s);
    // Setting the index from code does not emit activated, which QComboBox keeps for a choice by
    // the user, so the signal is emitted by hand.
    page.classChooser()->setCurrentIndex(1);
    Q_EMIT page.classChooser()->activated(1);
    ShotRig::settle(page, 0);
    const QJsonArray lines = page.currentRegister().lines;
    const QStringList marks {
        u"present"_s, u"present"_s, u"late"_s, u"present"_s, u"absent"_s, u"excused"_s
    };
    // Stops at the shorter of the two lists: with four students the marks are present, present,
    // late, present, and with more than six the rest get no mark here.
    for (int index = 0; index < lines.size() && index < marks.size(); ++index)
        page.setMark(lines.at(index).toObject().value("studentId"_L1).toString(), marks.at(index));
    page.registerTable()->setRecords(lines);
    shoot(u"attendance-register.png"_s);

    // A save refused because the head took the register meanwhile, as the teacher compares it.
    const QDate yesterday = page.date().addDays(-1);
    // No write is really refused: the teacher's side is made up here for the day before the page's
    // date. Rows 1, 5, 9 and so on, counted from 0, are absent and the others present.
    QJsonArray sent;
    for (qsizetype index = 0; index < lines.size(); ++index)
        sent.append(QJsonObject { { u"studentId"_s, lines.at(index).toObject().value("studentId"_L1) },
                                  { u"status"_s, index % 4 == 1 ? u"absent"_s : u"present"_s } });
    auto *review = new RegisterReviewDialog(&page);
    review->fill({ { u"classId"_s, page.classId() },
                   { u"date"_s, AttendanceRules::isoDate(yesterday) },
                   { u"records"_s, sent } });
    auto reading = teacher->api.get(u"/attendance/register"_s,
                                    { AttendanceRules::registerParams(page.classId(), yesterday) });
    const ApiResult current = QuilloryTest::waitFor(std::move(reading));
    // If the read fails, the dialog is still opened and pictured, with the teacher's side alone.
    if (current)
        review->setServerRegister(AttendanceRules::registerFrom(current.value(), page.classId(), yesterday),
                                  page.classChooser()->currentText(), {});
    review->open();
    shoot(u"attendance-compare.png"_s);
    review->closeAndClear();

    page.markAllButton()->click();
    page.saveButton()->click();
    // The save ends in the event loop, so this waits up to ten seconds for the page to have
    // nothing unsaved. A timeout is reported, and the summary is pictured all the same.
    if (!QTest::qWaitFor([&page] { return !page.hasUnsavedWork(); }, 10000))
        std::fputs("the register was not saved\n", stderr);
    page.summaryModeButton()->click();
    shoot(u"attendance-summary.png"_s);
    return 0;
}

#pragma once

#include "assessment/attendance/attendancerules.h"
#include "kit/unsavedwork.h"

#include <QCoroTask>
#include <QDate>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>

#include <functional>

class ApiClient;
class DateField;
class EmptyState;
class ErrorBanner;
class LoadingIndicator;
class MutationQueue;
class OfflineNotice;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class RecordTable;
class WriteNotice;

// The daily register of a class (marked present, late, absent or excused, saved through the
// queue, built from the cached students when it was never read) and the class's attendance
// over a range of days.
class AttendancePage final : public QWidget, public UnsavedWork
{
    Q_OBJECT

public:
    enum class Mode { Register, Summary };

    // user: the signed-in staff member, whose role decides which classes are offered.
    // today: the day the page opens on (the computer's calendar day).
    AttendancePage(ApiClient &api, MutationQueue &queue, const QJsonObject &user,
                   const QDate &today = AttendanceRules::today(), QWidget *parent = nullptr);

    bool hasUnsavedWork() const override { return m_unsaved; }
    void askBeforeLeaving(std::function<void()> leave) override;

    int loadsRunning() const { return m_loadsRunning; }
    Mode mode() const { return m_mode; }
    QString classId() const { return m_classId; }
    QDate date() const { return m_date; }
    QDate from() const { return m_from; }
    QDate to() const { return m_to; }
    const AttendanceRules::Register &currentRegister() const { return m_register; }
    const QHash<QString, QString> &marks() const { return m_marks; }
    const QJsonArray &summaryLines() const { return m_summary; }
    void setMark(const QString &studentId, const QString &status);

    QComboBox *classChooser() const { return m_classes; }
    QPushButton *registerModeButton() const { return m_registerMode; }
    QPushButton *summaryModeButton() const { return m_summaryMode; }
    DateField *dateField() const { return m_dateField; }
    DateField *fromField() const { return m_fromField; }
    DateField *toField() const { return m_toField; }
    QLabel *statusLineLabel() const { return m_statusLine; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *markAllButton() const { return m_markAll; }
    QPushButton *reloadButton() const { return m_reload; }
    RecordTable *registerTable() const { return m_registerTable; }
    RecordTable *summaryTable() const { return m_summaryTable; }
    ErrorBanner *errorBanner() const { return m_error; }
    WriteNotice *successNotice() const { return m_success; }
    OfflineNotice *offlineNotice() const { return m_offline; }
    // The face shown under the bar, by its object name ("registerFace", "selectClass", ...).
    QString faceShown() const;

private:
    QWidget *makeBar();
    QWidget *makeRegisterFace();
    // Runs change now, or once the user agreed to lose the marks not saved; else puts the
    // choosers back on what the marks belong to.
    void afterDiscardQuestion(const std::function<void()> &change);
    void onClassActivated();
    void onDateEdited();
    void onRangeEdited();
    void setMode(Mode mode);
    void showChoice();
    void showRegister();
    void showFace(QWidget *face);
    void markAllPresent();
    void reload();
    // Clears what the last read showed; false, with the face that asks for a class, when none is chosen.
    bool startLoading();

    QCoro::Task<> loadClasses();
    QCoro::Task<> loadRegister();
    QCoro::Task<> loadSummary();
    QCoro::Task<> save();

    ApiClient &m_api;
    MutationQueue &m_queue;
    const bool m_allClasses;
    const QDate m_today;

    QComboBox *m_classes;
    QPushButton *m_registerMode;
    QPushButton *m_summaryMode;
    QWidget *m_dateBox;
    QWidget *m_rangeBox;
    DateField *m_dateField;
    DateField *m_fromField;
    DateField *m_toField;
    ErrorBanner *m_error;
    WriteNotice *m_success;
    OfflineNotice *m_offline;
    QStackedWidget *m_faces;
    LoadingIndicator *m_loadingClasses;
    EmptyState *m_noClasses;
    EmptyState *m_selectClass;
    QWidget *m_registerFace;
    QWidget *m_registerTools;
    QLabel *m_statusLine;
    QPushButton *m_reload;
    QPushButton *m_markAll;
    QPushButton *m_save;
    RecordTable *m_registerTable;
    RecordTable *m_summaryTable;

    QJsonArray m_classList;
    bool m_classesLoaded = false;
    QString m_classId;
    Mode m_mode = Mode::Register;
    QDate m_date;
    QDate m_from;
    QDate m_to;
    AttendanceRules::Register m_register;
    QHash<QString, QString> m_marks;
    QJsonArray m_summary;
    bool m_unsaved = false;
    bool m_saving = false;
    int m_loadsRunning = 0;
    // Which read is the latest: an answer for an earlier class, day or range is dropped.
    int m_registerRead = 0;
    int m_summaryRead = 0;
};

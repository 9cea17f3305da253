#pragma once

#include "kit/formdialog.h"

#include <QJsonArray>
#include <QSet>

class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;

// "Academic Promotion & Class Transfer" and "Graduate students": a class, its active
// students in a checklist, and the button that counts whom the write will move.
// Promotion ticks the students to leave behind; graduation unticks them.
class ClassMoveDialog final : public FormDialog
{
    Q_OBJECT

public:
    enum class Kind { Promotion, Graduation };

    ClassMoveDialog(Kind kind, QWidget *host);

    // Lists read again keep the students set aside.
    void setLists(const QJsonArray &students, const QJsonArray &classes, const QJsonArray &sessions);
    // Opens with no student set aside; the classes chosen before stay chosen.
    void openForClass();
    // The form as a write sent before chose it (a refused one corrected); it opens with open().
    void fill(const QString &fromClassId, const QString &toClassId, const QString &sessionId,
              const QStringList &excluded);

    QString fromClassId() const;
    QString toClassId() const;
    QString sessionId() const;
    // The students the write leaves out, and (graduation) those it takes.
    QStringList excluded() const;
    QStringList included() const;
    int movedCount() const;

    QComboBox *fromChooser() const { return m_from; }
    QComboBox *toChooser() const { return m_to; }
    QListWidget *checklist() const { return m_students; }

private:
    QString problem() override;
    void clearFields() override;
    void showStudents();
    void showCount();
    void onStudentTicked(QListWidgetItem *item);

    Kind m_kind;
    QJsonArray m_allStudents;
    QJsonArray m_classes;
    QSet<QString> m_excluded;
    QComboBox *m_from;
    QComboBox *m_to = nullptr;
    QComboBox *m_session = nullptr;
    QLabel *m_listTitle;
    QListWidget *m_students;
};

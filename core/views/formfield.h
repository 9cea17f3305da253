#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QLineEdit;

// A labelled text field with room under it for what is wrong with its value,
// as a browser shows for a required field.
class FormField final : public QWidget
{
    Q_OBJECT

public:
    FormField(const QString &label, QLineEdit *edit, QWidget *parent = nullptr);

    QLineEdit *edit() const { return m_edit; }
    // Puts a widget (such as a "Show" button) at the right end of the label row.
    void addLabelAction(QWidget *action);
    void showProblem(const QString &message);
    void clearProblem();
    QString problem() const;

private:
    QLineEdit *m_edit;
    QHBoxLayout *m_labelRow;
    QLabel *m_problem;
};

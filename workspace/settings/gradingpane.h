#pragma once

#include "core/apitypes.h"
#include "workspace/settings/gradescale.h"
#include "workspace/settings/settingsrules.h"

#include <QCoroTask>
#include <QWidget>

class ApiClient;
class ErrorBanner;
class QCheckBox;
class QComboBox;
class QVBoxLayout;
class QLineEdit;
class QPushButton;
class QSpinBox;
class SchoolStore;
class SettingsMessage;

// "Grading & Ranking": the number of continuous assessments, branches, the ranking
// method and the grading scale. Nothing can be saved until the school's own settings
// have loaded, so no default is ever saved over them.
class GradingPane final : public QWidget
{
    Q_OBJECT

public:
    GradingPane(ApiClient &api, SchoolStore &school, SettingsMessage &message, QWidget *parent = nullptr);

    // The reply of GET /school-settings.
    void showSettings(const ApiResult &result);
    QCoro::Task<> reload();

    bool isEditing() const { return m_editing; }
    // The general settings as last loaded or saved: what the grading save sends.
    const SettingsRules::GeneralSettings &saved() const { return m_saved; }
    SettingsRules::GeneralSettings shown() const;
    QList<GradeScale::Row> rows() const;

    ErrorBanner *errorBanner() const { return m_error; }
    QPushButton *editButton() const { return m_edit; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *saveGeneralButton() const { return m_saveGeneral; }
    QSpinBox *caCountField() const { return m_caCount; }
    QCheckBox *branchesField() const { return m_hasBranches; }
    QSpinBox *branchCountField() const { return m_branchCount; }
    QComboBox *rankingField() const { return m_ranking; }
    QPushButton *addGradeButton() const { return m_addGrade; }
    QPushButton *saveScaleButton() const { return m_saveScale; }
    QPushButton *standardScaleButton() const { return m_standard; }
    QLineEdit *gradeField(int row, int column) const;
    QPushButton *removeButton(int row) const;

private:
    QWidget *makeGeneral();
    QWidget *makeScale();
    void showGeneral(const SettingsRules::GeneralSettings &settings);
    void setEditing(bool editing);
    void setRows(const QList<GradeScale::Row> &rows);
    void addRow(const GradeScale::Row &row);
    void removeRow(QWidget *row);
    void showButtons();

    QCoro::Task<> saveGeneral();
    QCoro::Task<> saveScale(QJsonValue gradeBands, QString success);

    ApiClient &m_api;
    SchoolStore &m_school;
    SettingsMessage &m_message;
    ErrorBanner *m_error;
    bool m_loaded = false;
    bool m_editing = false;
    bool m_saving = false;
    SettingsRules::GeneralSettings m_saved;
    QPushButton *m_edit;
    QPushButton *m_cancel;
    QPushButton *m_saveGeneral;
    QSpinBox *m_caCount;
    QCheckBox *m_hasBranches;
    QSpinBox *m_branchCount;
    QComboBox *m_ranking;
    QVBoxLayout *m_rowsLayout;
    QList<QWidget *> m_rows;
    QPushButton *m_addGrade;
    QPushButton *m_saveScale;
    QPushButton *m_standard;
};

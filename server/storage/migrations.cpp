#include "storage/migrations.h"

#include "storage/database.h"
#include "storage/storageerror.h"
#include "storage/transaction.h"

#include <array>
#include <string>

namespace {

// Every record belongs to one school; every query filters on school_id so that no
// staff member reaches another school's rows. Times are ISO 8601 UTC texts, money
// is whole naira.
constexpr const char *InitialSchema = R"sql(
CREATE TABLE schools (
    id TEXT PRIMARY KEY, name TEXT NOT NULL, email TEXT, address TEXT, phone TEXT, motto TEXT,
    state TEXT, lga TEXT, logo TEXT, subscription_plan_period TEXT, features TEXT NOT NULL DEFAULT '[]',
    created_at TEXT NOT NULL);
CREATE TABLE staff (
    id TEXT PRIMARY KEY, school_id TEXT NOT NULL REFERENCES schools(id),
    first_name TEXT NOT NULL, other_name TEXT, surname TEXT NOT NULL,
    email TEXT NOT NULL COLLATE NOCASE UNIQUE, phone TEXT, gender TEXT, staff_type TEXT NOT NULL,
    staff_number TEXT, status TEXT NOT NULL DEFAULT 'active', permissions TEXT NOT NULL DEFAULT '[]',
    is_universal_director INTEGER NOT NULL DEFAULT 0, password_hash TEXT NOT NULL,
    password_update_required INTEGER NOT NULL DEFAULT 0, image TEXT, created_at TEXT NOT NULL);
CREATE INDEX staff_school ON staff(school_id, staff_type);
CREATE TABLE sessions (
    id TEXT PRIMARY KEY, school_id TEXT NOT NULL REFERENCES schools(id), name TEXT NOT NULL,
    open_date TEXT, close_date TEXT, status TEXT NOT NULL, created_by TEXT REFERENCES staff(id),
    created_at TEXT NOT NULL);
CREATE TABLE terms (
    id TEXT PRIMARY KEY, school_id TEXT NOT NULL REFERENCES schools(id),
    session_id TEXT NOT NULL REFERENCES sessions(id), term TEXT NOT NULL, open_date TEXT, close_date TEXT,
    status TEXT NOT NULL, created_by TEXT REFERENCES staff(id), created_at TEXT NOT NULL);
CREATE TABLE sections (
    id TEXT PRIMARY KEY, school_id TEXT NOT NULL REFERENCES schools(id), name TEXT NOT NULL,
    status TEXT NOT NULL, created_by TEXT REFERENCES staff(id), created_at TEXT NOT NULL);
CREATE TABLE classes (
    id TEXT PRIMARY KEY, school_id TEXT NOT NULL REFERENCES schools(id),
    section_id TEXT NOT NULL REFERENCES sections(id), code TEXT NOT NULL, subclass TEXT,
    status TEXT NOT NULL DEFAULT 'active', position INTEGER NOT NULL DEFAULT 0,
    created_by TEXT REFERENCES staff(id), created_at TEXT NOT NULL);
CREATE TABLE form_masters (
    id TEXT PRIMARY KEY, school_id TEXT NOT NULL REFERENCES schools(id),
    class_id TEXT NOT NULL REFERENCES classes(id), teacher_id TEXT NOT NULL REFERENCES staff(id),
    session_id TEXT REFERENCES sessions(id), term_id TEXT REFERENCES terms(id),
    is_current INTEGER NOT NULL, created_at TEXT NOT NULL);
CREATE TABLE subjects (
    id TEXT PRIMARY KEY, school_id TEXT NOT NULL REFERENCES schools(id),
    section_id TEXT REFERENCES sections(id), name TEXT NOT NULL, code TEXT,
    status TEXT NOT NULL DEFAULT 'active', created_by TEXT REFERENCES staff(id), created_at TEXT NOT NULL);
CREATE TABLE subject_classes (
    id TEXT PRIMARY KEY, school_id TEXT NOT NULL REFERENCES schools(id),
    subject_id TEXT NOT NULL REFERENCES subjects(id), class_id TEXT NOT NULL REFERENCES classes(id),
    teacher_id TEXT REFERENCES staff(id), session_id TEXT REFERENCES sessions(id),
    term_id TEXT REFERENCES terms(id), status TEXT NOT NULL DEFAULT 'active', created_at TEXT NOT NULL);
CREATE TABLE students (
    id TEXT PRIMARY KEY, school_id TEXT NOT NULL REFERENCES schools(id),
    first_name TEXT NOT NULL, middle_name TEXT, last_name TEXT NOT NULL,
    registration_number TEXT NOT NULL, email TEXT, gender TEXT, status TEXT NOT NULL DEFAULT 'active',
    class_id TEXT REFERENCES classes(id), section_id TEXT REFERENCES sections(id),
    kin_name TEXT, kin_phone TEXT, kin_relationship TEXT, kin_email TEXT,
    address TEXT, city TEXT, state TEXT, created_at TEXT NOT NULL,
    UNIQUE (school_id, registration_number));
CREATE TABLE enrollments (
    id TEXT PRIMARY KEY, school_id TEXT NOT NULL REFERENCES schools(id),
    student_id TEXT NOT NULL REFERENCES students(id), class_id TEXT NOT NULL REFERENCES classes(id),
    session_id TEXT REFERENCES sessions(id), status TEXT NOT NULL, created_at TEXT NOT NULL);
CREATE INDEX enrollments_student ON enrollments(student_id);
CREATE TABLE school_settings (
    school_id TEXT PRIMARY KEY REFERENCES schools(id), id TEXT NOT NULL UNIQUE,
    no_of_ca INTEGER NOT NULL DEFAULT 2, has_branches INTEGER NOT NULL DEFAULT 0,
    number_of_branches INTEGER NOT NULL DEFAULT 3, ranking_method TEXT NOT NULL DEFAULT 'position',
    grade_bands TEXT);
CREATE TABLE exam_settings (
    id TEXT PRIMARY KEY, school_id TEXT NOT NULL REFERENCES schools(id),
    session_id TEXT NOT NULL REFERENCES sessions(id), term_id TEXT NOT NULL REFERENCES terms(id),
    ca_open TEXT, ca_close TEXT, ca_is_open INTEGER NOT NULL DEFAULT 0,
    exam_open TEXT, exam_close TEXT, exam_is_open INTEGER NOT NULL DEFAULT 0);
CREATE TABLE score_entries (
    id TEXT PRIMARY KEY, school_id TEXT NOT NULL REFERENCES schools(id),
    subject_class_id TEXT NOT NULL REFERENCES subject_classes(id),
    student_id TEXT NOT NULL REFERENCES students(id),
    first_ca REAL, second_ca REAL, third_ca REAL, exam REAL,
    UNIQUE (subject_class_id, student_id));
CREATE TABLE results (
    id TEXT PRIMARY KEY, school_id TEXT NOT NULL REFERENCES schools(id),
    student_id TEXT NOT NULL REFERENCES students(id), class_id TEXT NOT NULL REFERENCES classes(id),
    session_id TEXT NOT NULL REFERENCES sessions(id), term_id TEXT NOT NULL REFERENCES terms(id),
    reference TEXT NOT NULL, total_marks REAL NOT NULL, average REAL NOT NULL, position INTEGER NOT NULL,
    class_size INTEGER NOT NULL, teacher_feedback TEXT, head_teacher_comment TEXT,
    subjects TEXT NOT NULL, created_at TEXT NOT NULL);
CREATE TABLE school_fees (
    id TEXT PRIMARY KEY, school_id TEXT NOT NULL REFERENCES schools(id),
    session_id TEXT NOT NULL REFERENCES sessions(id), term_id TEXT NOT NULL REFERENCES terms(id),
    section_id TEXT NOT NULL REFERENCES sections(id), amount INTEGER NOT NULL, late_fees INTEGER NOT NULL,
    open_date TEXT, close_date TEXT, status TEXT NOT NULL, created_at TEXT NOT NULL);
CREATE TABLE payments (
    id TEXT PRIMARY KEY, school_id TEXT NOT NULL REFERENCES schools(id), reference TEXT NOT NULL UNIQUE,
    student_id TEXT NOT NULL REFERENCES students(id),
    school_fees_id TEXT NOT NULL REFERENCES school_fees(id), amount INTEGER NOT NULL,
    status TEXT NOT NULL, created_at TEXT NOT NULL);
CREATE TABLE expenses (
    id TEXT PRIMARY KEY, school_id TEXT NOT NULL REFERENCES schools(id), reason TEXT NOT NULL,
    amount_spent INTEGER NOT NULL, section_id TEXT REFERENCES sections(id),
    term_id TEXT REFERENCES terms(id), session_id TEXT REFERENCES sessions(id),
    status TEXT NOT NULL DEFAULT 'pending', note TEXT, created_by TEXT REFERENCES staff(id),
    approved_by TEXT REFERENCES staff(id), rejected_by TEXT REFERENCES staff(id), created_at TEXT NOT NULL);
CREATE TABLE inventory_items (
    id TEXT PRIMARY KEY, school_id TEXT NOT NULL REFERENCES schools(id), item_name TEXT NOT NULL,
    category TEXT NOT NULL, quantity INTEGER NOT NULL, min_threshold INTEGER NOT NULL, unit TEXT NOT NULL,
    unit_cost INTEGER NOT NULL, location TEXT, supplier TEXT, status TEXT NOT NULL, created_at TEXT NOT NULL);
CREATE TABLE inventory_movements (
    id TEXT PRIMARY KEY, item_id TEXT NOT NULL REFERENCES inventory_items(id) ON DELETE CASCADE,
    type TEXT NOT NULL, quantity INTEGER NOT NULL, issued_to TEXT, note TEXT, date TEXT NOT NULL);
CREATE TABLE notifications (
    id TEXT PRIMARY KEY, school_id TEXT NOT NULL REFERENCES schools(id), header TEXT NOT NULL,
    message TEXT NOT NULL, notification_type TEXT NOT NULL, target_class_id TEXT REFERENCES classes(id),
    status TEXT NOT NULL DEFAULT 'active', sender TEXT, file_url TEXT, created_at TEXT NOT NULL);
CREATE TABLE complaints (
    id TEXT PRIMARY KEY, school_id TEXT NOT NULL REFERENCES schools(id), subject TEXT NOT NULL,
    message TEXT NOT NULL, complain_type TEXT NOT NULL, sender_id TEXT REFERENCES staff(id),
    status TEXT NOT NULL DEFAULT 'pending', created_at TEXT NOT NULL);
CREATE TABLE complaint_replies (
    id TEXT PRIMARY KEY, complaint_id TEXT NOT NULL REFERENCES complaints(id) ON DELETE CASCADE,
    message TEXT NOT NULL, sender_model TEXT, created_at TEXT NOT NULL);
CREATE TABLE calendar_events (
    id TEXT PRIMARY KEY, school_id TEXT NOT NULL REFERENCES schools(id), title TEXT NOT NULL,
    description TEXT NOT NULL DEFAULT '', category TEXT NOT NULL, start_date TEXT NOT NULL, end_date TEXT,
    created_by TEXT REFERENCES staff(id), created_at TEXT NOT NULL);
CREATE TABLE attendance_marks (
    school_id TEXT NOT NULL REFERENCES schools(id), class_id TEXT NOT NULL REFERENCES classes(id),
    student_id TEXT NOT NULL REFERENCES students(id), date TEXT NOT NULL, status TEXT NOT NULL,
    PRIMARY KEY (class_id, date, student_id));
)sql";

// The first successful reply of each write sent with an Idempotency-Key, per staff member,
// so that a repeat of the key is answered with it instead of applying the write again.
// The fingerprint is a keyed hash of the request, never the request itself.
constexpr const char *IdempotentReplies = R"sql(
CREATE TABLE idempotent_replies (
    staff_id TEXT NOT NULL REFERENCES staff(id) ON DELETE CASCADE, idempotency_key TEXT NOT NULL,
    fingerprint TEXT NOT NULL, status INTEGER NOT NULL, body TEXT NOT NULL, created_at TEXT NOT NULL,
    PRIMARY KEY (staff_id, idempotency_key));
CREATE INDEX idempotent_replies_age ON idempotent_replies(created_at);
)sql";

// The look-ups that refuse a second session, term or section of the same name, so that
// a create does not read every row the school has made before.
constexpr const char *DuplicateNameIndexes = R"sql(
CREATE INDEX IF NOT EXISTS sessions_name ON sessions(school_id, name);
CREATE INDEX IF NOT EXISTS terms_name ON terms(session_id, term);
CREATE INDEX IF NOT EXISTS sections_name ON sections(school_id, name COLLATE NOCASE);
)sql";

// One row per sign-in: the id of its only refresh token still usable, and when the sign-in
// ends. Deleting the row ends the sign-in. A password reset (a temporary password) and a
// deactivation end every sign-in of the account here, whichever route makes them.
constexpr const char *SignInSessions = R"sql(
CREATE TABLE IF NOT EXISTS sign_in_sessions (
    id TEXT PRIMARY KEY, staff_id TEXT NOT NULL REFERENCES staff(id) ON DELETE CASCADE,
    live_token_id TEXT NOT NULL, expires_at INTEGER NOT NULL, created_at TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS sign_in_sessions_staff ON sign_in_sessions(staff_id);
CREATE INDEX IF NOT EXISTS sign_in_sessions_expiry ON sign_in_sessions(expires_at);
CREATE TRIGGER IF NOT EXISTS staff_credentials_revoked AFTER UPDATE OF password_hash, status ON staff
WHEN NEW.status <> 'active' OR NEW.password_update_required <> 0
BEGIN
    DELETE FROM sign_in_sessions WHERE staff_id = NEW.id;
END;
)sql";

// The look-ups that refuse a second subject of one name in a section and a second allocation
// of one subject to an arm for a term.
constexpr const char *CurriculumLookups = R"sql(
CREATE INDEX IF NOT EXISTS subjects_name ON subjects(school_id, name COLLATE NOCASE);
CREATE INDEX IF NOT EXISTS subject_classes_arm ON subject_classes(class_id, subject_id, session_id, term_id);
)sql";

// A class's weekly timetable for one session and term: its slots, replaced as a whole, and a
// version that each replace raises, so that a replace based on an older version is refused.
// The arm index serves the duplicate-arm check of every class write.
constexpr const char *Timetables = R"sql(
CREATE TABLE IF NOT EXISTS timetables (
    id TEXT PRIMARY KEY, school_id TEXT NOT NULL REFERENCES schools(id),
    session_id TEXT NOT NULL REFERENCES sessions(id), term_id TEXT NOT NULL REFERENCES terms(id),
    class_id TEXT NOT NULL REFERENCES classes(id), section_id TEXT NOT NULL REFERENCES sections(id),
    version INTEGER NOT NULL, updated_at TEXT NOT NULL, UNIQUE (class_id, session_id, term_id));
CREATE TABLE IF NOT EXISTS timetable_slots (
    id TEXT PRIMARY KEY, timetable_id TEXT NOT NULL REFERENCES timetables(id) ON DELETE CASCADE,
    day_of_week TEXT NOT NULL, start_time TEXT NOT NULL, end_time TEXT NOT NULL,
    subject_id TEXT NOT NULL REFERENCES subjects(id), position INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS timetable_slots_timetable ON timetable_slots(timetable_id, position);
CREATE INDEX IF NOT EXISTS classes_arm ON classes(school_id, section_id, code COLLATE NOCASE);
)sql";

// The files this server issued, so that a record may only point at an upload of its own
// school; and who published a notice, so that teachers manage only their own broadcasts.
constexpr const char *UploadsAndNoticeAuthors = R"sql(
CREATE TABLE IF NOT EXISTS uploads (
    name TEXT PRIMARY KEY, school_id TEXT NOT NULL REFERENCES schools(id), content_type TEXT NOT NULL,
    size INTEGER NOT NULL, uploaded_by TEXT REFERENCES staff(id), created_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS notice_authors (
    notice_id TEXT PRIMARY KEY REFERENCES notifications(id) ON DELETE CASCADE,
    staff_id TEXT NOT NULL REFERENCES staff(id));
)sql";

// The school's audit trail, read newest first and filtered by area and outcome; and the
// school's campuses, of which at most one is the main one, with the students and staff
// each campus holds (one campus each). Written to run again over its own tables.
constexpr const char *ActivityAndBranches = R"sql(
CREATE TABLE IF NOT EXISTS activity_logs (
    id TEXT PRIMARY KEY, school_id TEXT NOT NULL REFERENCES schools(id), staff_id TEXT REFERENCES staff(id),
    module TEXT NOT NULL, action TEXT NOT NULL, details TEXT NOT NULL, status TEXT NOT NULL,
    created_at TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS activity_logs_school ON activity_logs(school_id, created_at);
CREATE INDEX IF NOT EXISTS activity_logs_module ON activity_logs(school_id, module, status, created_at);
CREATE TABLE IF NOT EXISTS branches (
    id TEXT PRIMARY KEY, school_id TEXT NOT NULL REFERENCES schools(id), branch_name TEXT NOT NULL,
    branch_code TEXT NOT NULL, address TEXT NOT NULL DEFAULT '', city TEXT NOT NULL DEFAULT '',
    state TEXT NOT NULL DEFAULT '', lga TEXT NOT NULL DEFAULT '', phone_number TEXT NOT NULL DEFAULT '',
    email TEXT NOT NULL DEFAULT '', description TEXT NOT NULL DEFAULT '',
    status TEXT NOT NULL DEFAULT 'pending_verification', is_main_branch INTEGER NOT NULL DEFAULT 0,
    branch_manager_id TEXT REFERENCES staff(id), created_at TEXT NOT NULL,
    UNIQUE (school_id, branch_code));
CREATE UNIQUE INDEX IF NOT EXISTS branches_one_main ON branches(school_id) WHERE is_main_branch = 1;
CREATE TABLE IF NOT EXISTS branch_students (
    student_id TEXT PRIMARY KEY REFERENCES students(id) ON DELETE CASCADE,
    branch_id TEXT NOT NULL REFERENCES branches(id));
CREATE INDEX IF NOT EXISTS branch_students_branch ON branch_students(branch_id);
CREATE TABLE IF NOT EXISTS branch_staff (
    staff_id TEXT PRIMARY KEY REFERENCES staff(id) ON DELETE CASCADE,
    branch_id TEXT NOT NULL REFERENCES branches(id));
CREATE INDEX IF NOT EXISTS branch_staff_branch ON branch_staff(branch_id);
)sql";

// Settlement bank accounts of a school, and the look-up that refuses a second exam-settings
// record for the same term.
constexpr const char *SettlementAccounts = R"sql(
CREATE TABLE IF NOT EXISTS bank_accounts (
    id TEXT PRIMARY KEY, school_id TEXT NOT NULL REFERENCES schools(id), bank_name TEXT NOT NULL,
    bank_code TEXT NOT NULL, account_number TEXT NOT NULL, account_name TEXT NOT NULL,
    auto_settlement INTEGER NOT NULL, created_by TEXT REFERENCES staff(id), created_at TEXT NOT NULL,
    UNIQUE (school_id, bank_code, account_number));
CREATE INDEX IF NOT EXISTS exam_settings_term ON exam_settings(school_id, term_id);
)sql";

// Who saved each attendance mark and when, so a save made from an older copy of a register
// than the server's can be told from one made from the latest.
constexpr const char *AttendanceAuthors = R"sql(
CREATE TABLE IF NOT EXISTS attendance_mark_authors (
    class_id TEXT NOT NULL, date TEXT NOT NULL, student_id TEXT NOT NULL, taken_by TEXT REFERENCES staff(id),
    updated_at TEXT NOT NULL, PRIMARY KEY (class_id, date, student_id));
CREATE INDEX IF NOT EXISTS attendance_marks_student ON attendance_marks(student_id, date);
)sql";

// The version of each allocation's score sheet, raised by every save, so that a whole-sheet save
// based on an older version is refused (none yet: version 0); and the look-up of one class's results
// for one term. Written to run again over its own tables.
constexpr const char *ScoreSheetVersions = R"sql(
CREATE TABLE IF NOT EXISTS score_sheet_versions (
    subject_class_id TEXT PRIMARY KEY REFERENCES subject_classes(id) ON DELETE CASCADE,
    version INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS results_class_term ON results(school_id, class_id, session_id, term_id, student_id);
)sql";

// Admission cycles and the applications the public sends into them; the staff number looked
// up when a new member's number must be unused in the school.
constexpr const char *Admissions = R"sql(
CREATE TABLE IF NOT EXISTS admission_cycles (
    id TEXT PRIMARY KEY, school_id TEXT NOT NULL REFERENCES schools(id), title TEXT NOT NULL,
    description TEXT NOT NULL, session_id TEXT REFERENCES sessions(id), application_fee REAL NOT NULL,
    start_date TEXT NOT NULL, end_date TEXT NOT NULL, max_applications INTEGER, status TEXT NOT NULL,
    created_by TEXT REFERENCES staff(id), created_at TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS admission_cycles_school ON admission_cycles(school_id);
CREATE TABLE IF NOT EXISTS applications (
    id TEXT PRIMARY KEY, school_id TEXT NOT NULL REFERENCES schools(id),
    cycle_id TEXT NOT NULL REFERENCES admission_cycles(id), tracking_id TEXT NOT NULL UNIQUE,
    child_full_name TEXT NOT NULL, gender TEXT, class_to_be_enrolled TEXT, date_of_birth TEXT,
    previous_school TEXT, address TEXT, parent_full_name TEXT NOT NULL, parent_phone TEXT NOT NULL,
    parent_email TEXT, payment_status TEXT NOT NULL DEFAULT 'unpaid',
    application_status TEXT NOT NULL DEFAULT 'submitted', review_notes TEXT,
    reviewed_by TEXT REFERENCES staff(id), reviewed_at TEXT, created_at TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS applications_cycle ON applications(cycle_id, created_at);
CREATE INDEX IF NOT EXISTS staff_number ON staff(school_id, staff_number);
)sql";

// The payment gateway's side as the simulator keeps it (amounts in kobo), the moment a payment
// was credited, the school's subscription payments and how far its coverage runs.
constexpr const char *PaymentGateway = R"sql(
CREATE TABLE IF NOT EXISTS gateway_sim (
    reference TEXT PRIMARY KEY, status TEXT NOT NULL, amount_kobo INTEGER NOT NULL, currency TEXT NOT NULL,
    paid_at TEXT, checkout_token TEXT, created_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS payment_verifications (
    payment_id TEXT PRIMARY KEY REFERENCES payments(id) ON DELETE CASCADE, verified_at TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS payments_school_totals ON payments(school_id, status, amount);
CREATE INDEX IF NOT EXISTS payments_school_created ON payments(school_id, created_at DESC, id);
CREATE INDEX IF NOT EXISTS school_fees_period ON school_fees(school_id, section_id, session_id, term_id);
CREATE TABLE IF NOT EXISTS subscription_payments (
    id TEXT PRIMARY KEY, school_id TEXT NOT NULL REFERENCES schools(id), reference TEXT NOT NULL UNIQUE,
    amount INTEGER NOT NULL, subscription_period TEXT NOT NULL, branch_count INTEGER NOT NULL,
    status TEXT NOT NULL, created_at TEXT NOT NULL, verified_at TEXT);
CREATE INDEX IF NOT EXISTS subscription_payments_school ON subscription_payments(school_id, created_at);
CREATE TABLE IF NOT EXISTS school_subscriptions (
    school_id TEXT PRIMARY KEY REFERENCES schools(id) ON DELETE CASCADE, paid_until TEXT);
)sql";

// Each student's portal account: login is the registration number; the password is a
// temporary one until the student sets their own.
constexpr const char *StudentPortalAccounts = R"sql(
CREATE TABLE IF NOT EXISTS student_accounts (
    student_id TEXT PRIMARY KEY REFERENCES students(id) ON DELETE CASCADE,
    password_hash TEXT NOT NULL, password_update_required INTEGER NOT NULL DEFAULT 1);
CREATE INDEX IF NOT EXISTS students_school_order ON students(school_id, created_at);
)sql";

// Index i brings the schema from version i to i + 1. New steps are appended, never edited.
constexpr std::array Steps
    = { InitialSchema,      IdempotentReplies,    DuplicateNameIndexes,    SignInSessions,
        CurriculumLookups,  Timetables,           UploadsAndNoticeAuthors, ActivityAndBranches,
        SettlementAccounts, AttendanceAuthors,    ScoreSheetVersions,      Admissions,
        PaymentGateway,     StudentPortalAccounts };

} // namespace

namespace Migrations {

int latestVersion()
{
    return int(Steps.size());
}

void apply(Database &database)
{
    const qint64 current = database.scalar("PRAGMA user_version");
    if (current > latestVersion())
        throw StorageError("the database was written by a newer server (schema version "
                           + std::to_string(current) + ")");
    for (qint64 version = current; version < latestVersion(); ++version) {
        Transaction transaction(database);
        database.executeScript(Steps[size_t(version)]);
        // PRAGMA takes no bound parameters; the value is our own loop counter.
        database.executeScript(("PRAGMA user_version = " + std::to_string(version + 1)).c_str());
        transaction.commit();
    }
}

} // namespace Migrations

/*
 * Creates the skeleton of the demo school: the school itself, staff, sessions and terms, classes,
 * subjects and students. Each step inserts its rows and records the new ids in m_school, where the
 * later steps find them and which seed() finally returns to the other seeders. Sections, classes
 * and subjects refer to one another by list index, so the order of those lists matters. Names,
 * phone numbers and ids come from the shared generator, so an added or moved draw changes what
 * follows it.
 */
#include "seed/demostructureseeder.h"

#include "auth/passwordhasher.h"
#include "seed/demonames.h"
#include "seed/seedrandom.h"
#include "storage/database.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::Literals::StringLiterals;

namespace {

// One account for each staff role the program knows, in the order of its role table.
const QStringList EveryRole
    = { u"director"_s,     u"principal"_s,       u"head-master"_s, u"head-mistress"_s, u"admin-officer"_s,
        u"exam-officer"_s, u"finance-officer"_s, u"teacher"_s,     u"non-academic"_s,  u"librarian"_s,
        u"counselor"_s,    u"proprietor"_s,      u"chairman"_s };
// Together with the demo teacher, the newcomer and the teacher with exam duties this makes 20
// entries in m_teachers. The subject allocation in addSubjects spreads evenly over that size.
constexpr int ExtraTeachers = 17;
const QString CreatedAt = u"2024-08-26T09:00:00.000Z"_s;

// The position here is the section index used throughout: 0 and 1 are nursery and primary, 2 and 3
// are junior and senior secondary. SubjectsBySection and the class list in addClasses must follow
// the same order.
const QStringList SectionNames
    = { u"Nursery"_s, u"Primary School"_s, u"Junior Secondary School"_s, u"Senior Secondary School"_s };

// The outer index is the section. Mathematics must stay first in the junior secondary list,
// because addSubjects gives subject 0 of that section to the demo teacher.
const QList<QStringList> SubjectsBySection = {
    { u"Numeracy"_s, u"Literacy"_s, u"Rhymes and Songs"_s, u"Creative Arts"_s, u"Health Habits"_s },
    { u"Mathematics"_s, u"English Language"_s, u"Basic Science"_s, u"Social Studies"_s, u"Civic Education"_s,
      u"Yoruba Language"_s, u"Verbal Reasoning"_s, u"Quantitative Reasoning"_s },
    { u"Mathematics"_s, u"English Language"_s, u"Basic Science"_s, u"Basic Technology"_s,
      u"Business Studies"_s, u"Social Studies"_s, u"Civic Education"_s, u"Computer Studies"_s,
      u"Agricultural Science"_s, u"French"_s },
    { u"Mathematics"_s, u"English Language"_s, u"Physics"_s, u"Chemistry"_s, u"Biology"_s, u"Economics"_s,
      u"Government"_s, u"Literature in English"_s, u"Further Mathematics"_s, u"Geography"_s },
};

// Takes three letters of the first capitalised word if it has more than four, otherwise one, and
// one letter of each later capitalised word, up to four in total. Mathematics becomes MAT, English
// Language ENGL, and Literature in English LITE, as the lower-case "in" is skipped.
QString subjectCode(const QString &name)
{
    QString code;
    for (const QString &word : name.split(u' ', Qt::SkipEmptyParts)) {
        if (word.front().isUpper())
            code += word.left(word.size() > 4 && code.isEmpty() ? 3 : 1).toUpper();
    }
    return code.left(4);
}

// Joins the lower-cased words with hyphens: Greenfield Heritage Academy becomes
// greenfield-heritage-academy.
QString slug(const QString &name)
{
    QString text;
    for (const QString &word : name.toLower().split(u' ', Qt::SkipEmptyParts))
        text += (text.isEmpty() ? QString() : u"-"_s) + word;
    return text;
}

} // namespace

DemoStructureSeeder::DemoStructureSeeder(Database &database, SeedRandom &random, int schoolNumber)
    : m_database(database)
    , m_random(random)
    , m_schoolNumber(schoolNumber)
{ }

// Call it once per object, since the steps append to the lists in m_school and m_teachers rather
// than resetting them.
DemoSchool DemoStructureSeeder::seed(const QString &password)
{
    // Every demo account shares the one demo password, so one hash serves them all; a
    // password changed later gets a hash (and salt) of its own.
    m_passwordHash = PasswordHasher::hash(password);
    // The order is fixed by what each step reads: staff need the school's domain and initials, the
    // calendar needs the director, classes need the teachers and the current term, and subjects
    // and students need the classes.
    addSchool();
    addStaffOfEveryRole();
    addCalendarYears();
    addClasses();
    addSubjects();
    addStudents();
    return m_school;
}

void DemoStructureSeeder::addSchool()
{
    // The number must not be negative, because % keeps the sign and at() needs a valid index.
    // addStudents uses the same town formula, so the pupils live where the school is.
    const QString name = DemoNames::SchoolNames.at(m_schoolNumber % DemoNames::SchoolNames.size());
    const DemoNames::Town &town = DemoNames::Towns.at(m_schoolNumber % DemoNames::Towns.size());
    m_school.id = m_random.recordId();
    // The reserved .example domain: demo addresses can never reach a real mailbox.
    m_school.domain = slug(name) + u".example"_s;
    // Greenfield Heritage Academy gives GHA, the prefix of staff and registration numbers. front()
    // needs a non-empty piece, hence the single spaces in the school names.
    for (const QString &word : name.split(u' '))
        m_school.initials += word.front();
    const QJsonArray features { u"COMPLAIN_MANAGEMENT"_s,    u"EXPENSE_TRACKING"_s,
                                u"FORM_MASTER_MANAGEMENT"_s, u"RESULT_MANAGEMENT"_s,
                                u"SCHOOL_FEES_PAYMENT"_s,    u"SUBJECT_TEACHER_MANAGEMENT"_s };
    // The features are stored as compact JSON text in one column.
    m_database.execute(
        "INSERT INTO schools (id, name, email, address, phone, motto, state, lga, logo, "
        "subscription_plan_period, features, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        { m_school.id, name, u"info@"_s + m_school.domain,
          u"%1 %2, %3"_s.arg(m_random.between(2, 120))
              .arg(m_random.pick(DemoNames::Streets), QString::fromLatin1(town.city)),
          u"0803%1"_s.arg(m_random.between(1000000, 9999999)), m_random.pick(DemoNames::Mottos),
          QString::fromLatin1(town.state), QString::fromLatin1(town.lga), QString(), u"Term"_s,
          QString::fromUtf8(QJsonDocument(features).toJson(QJsonDocument::Compact)), CreatedAt });
    // Two continuous assessments are configured, which matches the score sheets of
    // DemoScoreSeeder, where third_ca stays NULL.
    m_database.execute(
        "INSERT INTO school_settings (school_id, id, no_of_ca, has_branches, number_of_branches, "
        "ranking_method, grade_bands) VALUES (?, ?, 2, 0, 3, 'position', NULL)",
        { m_school.id, m_random.recordId() });
}

// Builds text such as ngozi.okafor@ followed by the school's domain. It doesn't look for clashes;
// addStaff does that for staff against m_usedEmails.
QString DemoStructureSeeder::personEmail(const QString &firstName, const QString &surname) const
{
    return (firstName + u'.' + surname).toLower() + u'@' + m_school.domain;
}

// Inserts one staff member with a random name and returns the new id. An empty email means that
// the address is made from the name; a given one is kept unless it is already taken, in which case
// a name-based address replaces it.
QString DemoStructureSeeder::addStaff(const QString &email, const QString &staffType,
                                      const QStringList &permissions, bool passwordUpdateRequired)
{
    const bool female = m_random.chance(0.5);
    const QString firstName = m_random.pick(female ? DemoNames::FemaleFirstNames : DemoNames::MaleFirstNames);
    const QString surname = m_random.pick(DemoNames::Surnames);
    const QString id = m_random.recordId();
    // A second Ngozi Okafor gets ngozi.okafor2, a third finds that taken as well and gets
    // ngozi.okafor3.
    QString address = email.isEmpty() ? personEmail(firstName, surname) : email;
    // Two staff members with the same names get numbered addresses, as a school's mail would.
    for (int suffix = 2; m_usedEmails.contains(address); ++suffix)
        address = personEmail(firstName, surname + QString::number(suffix));
    // Recorded after the loop has settled on the final address, so that later calls see it as
    // taken.
    m_usedEmails.insert(address);
    // The staff number is the count of staff so far plus one, padded to three digits: the first is
    // GHA/STF/001 for a school with the initials GHA. The id is therefore appended to staffIds
    // only after this insert.
    m_database.execute(
        "INSERT INTO staff (id, school_id, first_name, other_name, surname, email, phone, gender, "
        "staff_type, "
        "staff_number, status, permissions, password_hash, password_update_required, created_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'active', ?, ?, ?, ?)",
        { id, m_school.id, firstName, QString(), surname, address,
          u"080%1"_s.arg(m_random.between(10000000, 99999999)), female ? u"Female"_s : u"Male"_s, staffType,
          u"%1/STF/%2"_s.arg(m_school.initials).arg(m_school.staffIds.size() + 1, 3, 10, QLatin1Char('0')),
          QString::fromUtf8(
              QJsonDocument(QJsonArray::fromStringList(permissions)).toJson(QJsonDocument::Compact)),
          m_passwordHash, qint64(passwordUpdateRequired ? 1 : 0), CreatedAt });
    m_school.staffIds.append(id);
    return id;
}

// Creates the staff and keeps the ids that later steps need by role. The accounts list receives
// the role accounts and the newcomer, whose addresses are predictable; the other staff get
// name-based addresses and stay off it.
void DemoStructureSeeder::addStaffOfEveryRole()
{
    for (const QString &role : EveryRole) {
        // The role name doubles as the mailbox name, as in director@ plus the domain. The account
        // entry repeats this text instead of reading it back, so it relies on the address being
        // unused when addStaff runs.
        const QString email = role + u'@' + m_school.domain;
        const QString id = addStaff(email, role);
        m_school.accounts.append({ email, role, false });
        if (role == u"director"_s)
            m_school.directorId = id;
        else if (role == u"principal"_s)
            m_school.principalId = id;
        else if (role == u"finance-officer"_s)
            m_school.financeOfficerId = id;
        else if (role == u"teacher"_s)
            m_school.teacherId = id;
    }
    // The demo teacher must be entry 0: addClasses and addSubjects start at index 1 to pass over
    // this account when they spread work among the others.
    m_teachers.append(m_school.teacherId);
    for (int i = 0; i < ExtraTeachers; ++i)
        m_teachers.append(addStaff(QString(), u"teacher"_s));
    // A newly hired teacher who must choose a password at first sign-in.
    const QString newcomer = u"new.teacher@"_s + m_school.domain;
    m_teachers.append(addStaff(newcomer, u"teacher"_s, {}, true));
    m_school.accounts.append({ newcomer, u"teacher"_s, true });
    // A teacher who also keeps the exam records, by delegated permission.
    m_teachers.append(addStaff(QString(), u"teacher"_s, { u"exam-officer"_s }));
    for (int i = 0; i < 3; ++i)
        addStaff(QString(), u"non-academic"_s);
}

// Adds two sessions, oldest first, so that sessionIds.last() is the current one, as later steps
// and DemoSchool assume. The first term falls in the starting year and the other two in the next:
// session 2025/2026 has its second term from 2026-01-05 to 2026-04-02.
void DemoStructureSeeder::addCalendarYears()
{
    struct Year
    {
        QString name;
        int startYear;
    };
    for (const Year &year : { Year { u"2024/2025"_s, 2024 }, Year { u"2025/2026"_s, 2025 } }) {
        const QString id = m_random.recordId();
        const bool current = year.startYear == 2025;
        const QString first = QString::number(year.startYear);
        const QString next = QString::number(year.startYear + 1);
        m_database.execute(
            "INSERT INTO sessions (id, school_id, name, open_date, close_date, status, created_by, "
            "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            { id, m_school.id, year.name, first + u"-09-08T00:00:00.000Z"_s, next + u"-07-24T00:00:00.000Z"_s,
              current ? u"active"_s : u"inactive"_s, m_school.directorId,
              first + u"-08-20T10:00:00.000Z"_s });
        m_school.sessionIds.append(id);
        // The terms are built before they are inserted so that the same values go into the
        // database and into m_school.
        const QList<DemoSchool::Term> terms = {
            { m_random.recordId(), id, u"1st"_s, first + u"-09-08"_s, first + u"-12-12"_s },
            { m_random.recordId(), id, u"2nd"_s, next + u"-01-05"_s, next + u"-04-02"_s },
            { m_random.recordId(), id, u"3rd"_s, next + u"-04-27"_s, next + u"-07-24"_s },
        };
        for (const DemoSchool::Term &term : terms) {
            // The second term of the current session is under way: its first term's results are out.
            const bool active = current && term.term == u"2nd"_s;
            m_database.execute(
                "INSERT INTO terms (id, school_id, session_id, term, open_date, close_date, status, "
                "created_by, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                { term.id, m_school.id, id, term.term, term.openDate, term.closeDate,
                  active ? u"active"_s : u"inactive"_s, m_school.directorId,
                  first + u"-08-20T10:05:00.000Z"_s });
            // True for one term out of the six, so currentTermId is set once. Classes, subject
            // allocations and scores all hang on it.
            if (active)
                m_school.currentTermId = term.id;
            m_school.terms.append(term);
        }
    }
}

// Creates the four sections and 17 classes: two nursery, six primary, three junior secondary
// levels with arms A and B, and three senior secondary.
void DemoStructureSeeder::addClasses()
{
    for (const QString &name : SectionNames) {
        const QString id = m_random.recordId();
        m_database.execute("INSERT INTO sections (id, school_id, name, status, created_by, created_at) "
                           "VALUES (?, ?, ?, 'active', ?, ?)",
                           { id, m_school.id, name, m_school.directorId, CreatedAt });
        m_school.sectionIds.append(id);
    }
    // Ids and form masters stay blank in this list and are filled in by the insert loop below,
    // which also uses the list order as the display position.
    QList<DemoSchool::SchoolClass> classes;
    for (int level = 1; level <= 2; ++level)
        classes.append({ QString(), 0, u"Nursery %1"_s.arg(level), QString(), QString() });
    for (int level = 1; level <= 6; ++level)
        classes.append({ QString(), 1, u"Primary %1"_s.arg(level), QString(), QString() });
    for (int level = 1; level <= 3; ++level) {
        for (const QString &arm : { u"A"_s, u"B"_s })
            classes.append({ QString(), 2, u"JSS %1"_s.arg(level), arm, QString() });
    }
    for (int level = 1; level <= 3; ++level)
        classes.append({ QString(), 3, u"SSS %1"_s.arg(level), QString(), QString() });

    const QString currentSession = m_school.sessionIds.last();
    for (int i = 0; i < classes.size(); ++i) {
        DemoSchool::SchoolClass &schoolClass = classes[i];
        schoolClass.id = m_random.recordId();
        // The demo teacher is form master of the first JSS arm, so a teacher sees a register.
        const bool firstJssArm = schoolClass.code == u"JSS 1"_s && schoolClass.subclass == u"A"_s;
        // Entry 0, the demo teacher, is left out for the other classes: i = 0 takes teacher 1 and
        // i = 16 takes teacher 17. With 19 teachers to choose from and 17 classes, nobody gets
        // two.
        schoolClass.formMasterId
            = firstJssArm ? m_school.teacherId : m_teachers.at(1 + i % (m_teachers.size() - 1));
        // A class without arms stores NULL, not an empty string, as its subclass.
        m_database.execute(
            "INSERT INTO classes (id, school_id, section_id, code, subclass, status, position, "
            "created_by, created_at) VALUES (?, ?, ?, ?, ?, 'active', ?, ?, ?)",
            { schoolClass.id, m_school.id, m_school.sectionIds.at(schoolClass.section), schoolClass.code,
              schoolClass.subclass.isEmpty() ? SqlValue(nullptr) : SqlValue(schoolClass.subclass), qint64(i),
              m_school.directorId, CreatedAt });
        // Form masters are assigned for the current session and term alone.
        m_database.execute(
            "INSERT INTO form_masters (id, school_id, class_id, teacher_id, session_id, term_id, "
            "is_current, created_at) VALUES (?, ?, ?, ?, ?, ?, 1, ?)",
            { m_random.recordId(), m_school.id, schoolClass.id, schoolClass.formMasterId, currentSession,
              m_school.currentTermId, u"2025-09-01T08:00:00.000Z"_s });
    }
    // Copied only now that the loop has filled in the ids and form masters, which addSubjects and
    // addStudents read.
    m_school.classes = classes;
}

// First creates the subjects of each section, then allocates them to the classes of that section
// with a teacher for the current term.
void DemoStructureSeeder::addSubjects()
{
    // A subject taught in several sections, such as Mathematics, gets a separate row and id in
    // each. subjectIds and subjectNames grow together, so the same pair of indexes finds a
    // subject's id and its name.
    for (int section = 0; section < SubjectsBySection.size(); ++section) {
        QList<QString> ids;
        for (const QString &name : SubjectsBySection.at(section)) {
            const QString id = m_random.recordId();
            m_database.execute(
                "INSERT INTO subjects (id, school_id, section_id, name, code, status, created_by, "
                "created_at) VALUES (?, ?, ?, ?, ?, 'active', ?, ?)",
                { id, m_school.id, m_school.sectionIds.at(section), name, subjectCode(name),
                  m_school.principalId, CreatedAt });
            ids.append(id);
        }
        m_school.subjectIds.append(ids);
        m_school.subjectNames.append(SubjectsBySection.at(section));
    }
    // Secondary subjects have specialist teachers (the demo teacher takes JSS Mathematics);
    // in nursery and primary the form master teaches everything.
    for (const DemoSchool::SchoolClass &schoolClass : m_school.classes) {
        const QList<QString> &subjects = m_school.subjectIds.at(schoolClass.section);
        for (int s = 0; s < subjects.size(); ++s) {
            QString teacher = schoolClass.formMasterId;
            // The index depends on subject and section but not on the class, so one teacher takes
            // a subject in all classes of a section. Junior English (s = 1, section 2) gives 1 + 4
            // % 19 = 5 and senior Mathematics (s = 0, section 3) gives 1 + 3 % 19 = 4. Doubling s
            // keeps the two sections apart: with 20 teachers, each one after the demo teacher gets
            // exactly one secondary subject.
            if (schoolClass.section >= 2)
                teacher = s == 0 && schoolClass.section == 2
                    ? m_school.teacherId
                    : m_teachers.at(1 + (s * 2 + schoolClass.section) % (m_teachers.size() - 1));
            // DemoScoreSeeder reads these rows back by class and term and writes a score for each.
            m_database.execute(
                "INSERT INTO subject_classes (id, school_id, subject_id, class_id, teacher_id, "
                "session_id, term_id, status, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, 'active', ?)",
                { m_random.recordId(), m_school.id, subjects.at(s), schoolClass.id, teacher,
                  m_school.sessionIds.last(), m_school.currentTermId, u"2026-01-05T08:00:00.000Z"_s });
        }
    }
}

// Fills each class with 10 to 14 pupils in nursery and 15 to 22 elsewhere, each with a next of kin
// and an enrolment in the current session.
void DemoStructureSeeder::addStudents()
{
    const DemoNames::Town &town = DemoNames::Towns.at(m_schoolNumber % DemoNames::Towns.size());
    // Runs on across classes instead of restarting, which keeps registration numbers unique
    // whatever the admission year.
    int serial = 0;
    for (int c = 0; c < m_school.classes.size(); ++c) {
        const DemoSchool::SchoolClass &schoolClass = m_school.classes.at(c);
        const int size = schoolClass.section == 0 ? m_random.between(10, 14) : m_random.between(15, 22);
        for (int n = 0; n < size; ++n) {
            const bool female = m_random.chance(0.5);
            const QString firstName
                = m_random.pick(female ? DemoNames::FemaleFirstNames : DemoNames::MaleFirstNames);
            // About half the pupils have a middle name; an empty one is stored as NULL.
            const QString middleName = m_random.chance(0.5)
                ? m_random.pick(female ? DemoNames::FemaleFirstNames : DemoNames::MaleFirstNames)
                : QString();
            const QString lastName = m_random.pick(DemoNames::Surnames);
            const QString relationship = m_random.pick(DemoNames::Relationships);
            // Decides which first-name list the relative is drawn from. The relative shares the
            // pupil's surname.
            const bool kinFemale = relationship == u"Mother"_s || relationship == u"Aunt"_s;
            const QString kinName
                = m_random.pick(kinFemale ? DemoNames::FemaleFirstNames : DemoNames::MaleFirstNames) + u' '
                + lastName;
            // Roughly 1.5 percent are inactive. They keep their class and their place in the
            // student list, but DemoScoreSeeder passes over them.
            const bool active = !m_random.chance(0.015);
            const QString id = m_random.recordId();
            // Gives 2020 to 2025, and appears in both the registration number and the creation
            // date. The seventh pupil, admitted in 2023 to a school with initials GHA, is
            // GHA/2023/0007.
            const int admissionYear = 2025 - m_random.between(0, 5);
            // Senior secondary pupils alone get an email address; kin_email is NULL throughout.
            m_database.execute(
                "INSERT INTO students (id, school_id, first_name, middle_name, last_name, "
                "registration_number, email, "
                "gender, status, class_id, section_id, kin_name, kin_phone, kin_relationship, kin_email, "
                "address, "
                "city, state, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                { id, m_school.id, firstName, middleName.isEmpty() ? SqlValue(nullptr) : SqlValue(middleName),
                  lastName,
                  u"%1/%2/%3"_s.arg(m_school.initials)
                      .arg(admissionYear)
                      .arg(++serial, 4, 10, QLatin1Char('0')),
                  schoolClass.section == 3 ? SqlValue(personEmail(firstName, lastName)) : SqlValue(nullptr),
                  female ? u"female"_s : u"male"_s, active ? u"active"_s : u"inactive"_s, schoolClass.id,
                  m_school.sectionIds.at(schoolClass.section), kinName,
                  u"081%1"_s.arg(m_random.between(10000000, 99999999)), relationship, SqlValue(nullptr),
                  u"%1 %2"_s.arg(m_random.between(1, 80)).arg(m_random.pick(DemoNames::Streets)),
                  QString::fromLatin1(town.city), QString::fromLatin1(town.state),
                  u"%1-09-01T09:00:00.000Z"_s.arg(admissionYear) });
            m_database.execute(
                "INSERT INTO enrollments (id, school_id, student_id, class_id, session_id, status, "
                "created_at) VALUES (?, ?, ?, ?, ?, 'active', ?)",
                { m_random.recordId(), m_school.id, id, schoolClass.id, m_school.sessionIds.last(),
                  u"2025-09-08T08:00:00.000Z"_s });
            // Stores the class as its index c, not its id, so m_school.classes must not be
            // reordered after this point.
            m_school.students.append({ id, c, active });
        }
    }
}

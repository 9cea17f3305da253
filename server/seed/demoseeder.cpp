/*
 * Builds a complete demo school in a database and, for a fresh data directory, lists its accounts
 * in a JSON file beside it. The directory path prepares the schema, refuses a database that
 * already holds a school, and then hands over to the same seeding that an open database can use
 * directly. That seeding creates the school's frame first and passes it to the other seeders,
 * which attach their records to it.
 */
#include "seed/demoseeder.h"

#include "auth/temporarypassword.h"
#include "http/apiserver.h"
#include "seed/demoactivityseeder.h"
#include "seed/demoadminseeder.h"
#include "seed/demoadmissionseeder.h"
#include "seed/demoattendanceseeder.h"
#include "seed/demofinanceseeder.h"
#include "seed/demopaymentseeder.h"
#include "seed/demoscoreseeder.h"
#include "seed/demosettlementseeder.h"
#include "seed/demostructureseeder.h"
#include "seed/demotimetableseeder.h"
#include "seed/seedrandom.h"
#include "storage/database.h"
#include "storage/migrations.h"
#include "storage/storageerror.h"
#include "storage/transaction.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

using namespace Qt::Literals::StringLiterals;

namespace DemoSeeder {

QList<DemoAccount> seedSchool(Database &database, int schoolNumber, const QString &password,
                              const DemoVolume &volume)
{
    // The generator depends on the school number alone and is shared by reference, so the order of
    // the seeders below is part of what makes a school repeatable.
    SeedRandom random(0x5EED0000u + quint64(schoolNumber));
    // An exception from a seeder skips the commit, so no partly filled school is kept.
    Transaction transaction(database);
    const DemoSchool school = DemoStructureSeeder(database, random, schoolNumber).seed(password);
    DemoActivitySeeder(database, random, school).seed();
    DemoFinanceSeeder(database, random, school, volume.extraPayments).seed();
    DemoTimetableSeeder(database, random, school).seed();
    DemoAdminSeeder(database, random, school).seed();
    DemoSettlementSeeder::seed(database, random, school);
    DemoAttendanceSeeder::seed(database, random, school);
    DemoScoreSeeder::seed(database, random, school);
    DemoAdmissionSeeder::seed(database, school);
    // Runs after the finance seeder because it adds the gateway's side of the fee payments written
    // there.
    DemoPaymentSeeder::seed(database, random, school);
    transaction.commit();
    return school.accounts;
}

QString accountsFilePath(const QString &dataDir)
{
    return QDir(dataDir).filePath(u"demo-accounts.json"_s);
}

std::optional<QString> seedDirectory(const QString &dataDir, const QString &password,
                                     const DemoVolume &volume)
{
    if (!QDir().mkpath(dataDir))
        return u"Cannot create the data directory %1."_s.arg(dataDir);
    QList<DemoAccount> accounts;
    try {
        Database database(ApiServer::databasePath(dataDir));
        Migrations::apply(database);
        // The migrations must run first, since in a new database they create the table counted
        // here.
        if (database.scalar("SELECT COUNT(*) FROM schools") > 0)
            return u"%1 already holds a school; seed an empty data directory instead."_s.arg(dataDir);
        accounts = seedSchool(database, DefaultSchoolNumber, password, volume);
    } catch (const StorageError &error) {
        return u"Cannot write the database: %1"_s.arg(QString::fromStdString(error.what()));
    }
    QJsonArray list;
    for (const DemoAccount &account : accounts) {
        list.append(QJsonObject { { u"email"_s, account.email },
                                  { u"staffType"_s, account.staffType },
                                  { u"passwordUpdateRequired"_s, account.passwordUpdateRequired } });
    }
    // QSaveFile puts the file in place only on commit, so a failed write leaves no half-written
    // list. The school is already committed by now, and stays in the database if this step fails.
    QSaveFile file(accountsFilePath(dataDir));
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(list).toJson()) < 0 || !file.commit())
        return u"Cannot write %1."_s.arg(accountsFilePath(dataDir));
    return std::nullopt;
}

QString generatePassword()
{
    return TemporaryPassword::make();
}

} // namespace DemoSeeder

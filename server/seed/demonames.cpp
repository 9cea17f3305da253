/*
 * Holds the constant word lists from which the demo school's people, addresses and title are
 * drawn. DemoStructureSeeder picks at random from the names, mottos, streets and relationships,
 * but indexes SchoolNames and Towns by the school number, so in those two the order decides which
 * school a number gives. The lists are globals built at program start, so another global's
 * initialiser must not read them.
 */
#include "seed/demonames.h"

using namespace Qt::Literals::StringLiterals;

namespace DemoNames {

const QStringList MaleFirstNames = {
    u"Chinedu"_s,   u"Oluwaseun"_s, u"Emeka"_s,   u"Tunde"_s,     u"Ibrahim"_s, u"Musa"_s,    u"Obinna"_s,
    u"Babatunde"_s, u"Uche"_s,      u"Segun"_s,   u"Abdullahi"_s, u"Ikenna"_s,  u"Kelechi"_s, u"Femi"_s,
    u"Damilola"_s,  u"Chukwuma"_s,  u"Yusuf"_s,   u"Adebayo"_s,   u"Nnamdi"_s,  u"Olumide"_s, u"Sani"_s,
    u"Efosa"_s,     u"Tobi"_s,      u"Ifeanyi"_s, u"Kunle"_s,     u"Ahmed"_s,   u"Osagie"_s,  u"Chidi"_s,
};

const QStringList FemaleFirstNames = {
    u"Ngozi"_s,  u"Aisha"_s,    u"Funmilayo"_s, u"Chiamaka"_s, u"Adaeze"_s, u"Folake"_s,   u"Zainab"_s,
    u"Amaka"_s,  u"Titilayo"_s, u"Blessing"_s,  u"Halima"_s,   u"Nkechi"_s, u"Yetunde"_s,  u"Ifeoma"_s,
    u"Bukola"_s, u"Hauwa"_s,    u"Chioma"_s,    u"Temitope"_s, u"Ebere"_s,  u"Kemi"_s,     u"Fatima"_s,
    u"Osas"_s,   u"Adanna"_s,   u"Modupe"_s,    u"Ronke"_s,    u"Ijeoma"_s, u"Simisola"_s, u"Amina"_s,
};

const QStringList Surnames = {
    u"Okafor"_s,  u"Adeyemi"_s,  u"Bello"_s,    u"Okonkwo"_s,  u"Balogun"_s, u"Eze"_s,     u"Ibrahim"_s,
    u"Adeleke"_s, u"Nwosu"_s,    u"Ogunleye"_s, u"Usman"_s,    u"Obi"_s,     u"Afolabi"_s, u"Okoro"_s,
    u"Adebayo"_s, u"Chukwu"_s,   u"Danjuma"_s,  u"Olawale"_s,  u"Nnaji"_s,   u"Osagie"_s,  u"Akinola"_s,
    u"Ugwu"_s,    u"Lawal"_s,    u"Oyelaran"_s, u"Mohammed"_s, u"Ekwueme"_s, u"Igwe"_s,    u"Fashola"_s,
    u"Ogbonna"_s, u"Abubakar"_s, u"Ajayi"_s,    u"Onyeka"_s,   u"Edet"_s,    u"Bassey"_s,  u"Agbaje"_s,
};

// The index is the school number modulo the list size: number 1 gives Greenfield Heritage Academy.
// Keep single spaces between words, because the initials take the first letter of each piece
// between spaces.
const QStringList SchoolNames = {
    u"Crestview Model College"_s,         u"Greenfield Heritage Academy"_s,       u"Unity Crown Schools"_s,
    u"Royal Palm International School"_s, u"Bright Star Comprehensive College"_s,
};

const QStringList Mottos = {
    u"Knowledge, Discipline and Service"_s,
    u"Excellence in Character and Learning"_s,
    u"Light, Truth and Integrity"_s,
};

const QStringList Streets = {
    u"Adeola Odeku Street"_s,  u"Awolowo Road"_s, u"Ring Road"_s, u"Zik Avenue"_s,
    u"Ahmadu Bello Way"_s,     u"Allen Avenue"_s, u"Aba Road"_s,  u"Okigwe Road"_s,
    u"Murtala Mohammed Way"_s,
};

// DemoStructureSeeder compares these with Mother and Aunt to choose a female first name for the
// next of kin; other words lead to a male one.
const QStringList Relationships = { u"Father"_s, u"Mother"_s, u"Guardian"_s, u"Uncle"_s, u"Aunt"_s };

// Read with fromLatin1, so entries must stay within Latin-1. School number 1 takes Ibadan; number
// 5 wraps round to Ikeja.
const QList<Town> Towns = {
    { "Ikeja", "Lagos", "Ikeja" },
    { "Ibadan", "Oyo", "Ibadan North" },
    { "Enugu", "Enugu", "Enugu North" },
    { "Abuja", "Federal Capital Territory", "Municipal Area Council" },
    { "Port Harcourt", "Rivers", "Port Harcourt" },
};

} // namespace DemoNames
